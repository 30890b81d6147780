# The two set-up commands (make run, make test), and the rest of the work.
# Every target installs what is missing first, then builds. Each preset keeps
# its programs apart: release in build/bin, the test builds in build/<preset>/bin.
.PHONY: run test tsan bench package bootstrap release debug clean format format-check

SOURCES = find base morse_render orvy_lessons orvy_voice orvy_setup orvy_gui tests bench \
          \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/fixtures/*'

bootstrap:
	@scripts/bootstrap

release: bootstrap
	@cmake --preset release >/dev/null
	cmake --build --preset release

debug: bootstrap
	@cmake --preset debug >/dev/null
	cmake --build --preset debug

# The window, as users run it.
run: release
	build/bin/orvy_gui

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# release programs and benchmarks are built (a warning at -O3 fails too) and
# packaged, and the package is run from an unpacked copy: its tools, and the
# window as a user runs installed software.
test: debug
	ctest --preset debug
	$(MAKE) --no-print-directory package
	ctest --preset package
	ctest --preset installed

# The tests of code that runs threads, under ThreadSanitizer.
tsan: bootstrap
	@cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	ctest --preset tsan

bench: release
	@scripts/bench

# build/ditmark_<version>-<release>_<arch>.deb, checked by lintian: any
# warning or error fails (packaging/README.md lists the informational tags).
package: release
	cd build/release && cpack --config CPackConfig.cmake
	lintian --fail-on warning --info "$$(ls -t build/ditmark_*.deb | head -n 1)"

format:
	$(SOURCES) | xargs clang-format -i

format-check: bootstrap
	$(SOURCES) | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
