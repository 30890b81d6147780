# The two set-up commands (make run, make test) and the benchmarks.
# Each target installs what is missing first, then builds.
.PHONY: run test bench bootstrap release debug clean format

bootstrap:
	@scripts/bootstrap

release: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release

debug: bootstrap
	cmake --preset debug >/dev/null
	cmake --build --preset debug

run: release
	@if [ -x build/bin/orvy_gui ]; then build/bin/orvy_gui; \
	else for t in morse_render orvy_lessons orvy_voice orvy_setup; do \
	  [ -x build/bin/$$t ] && build/bin/$$t --help && echo; done; true; fi

test: debug
	ctest --preset debug

bench: release
	@scripts/bench

format:
	find base morse_render orvy_lessons orvy_voice orvy_setup orvy_gui tests bench \
	  -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs clang-format -i

clean:
	rm -rf build
