#!/usr/bin/env bash
# Unpacks the newest ditmark_*.deb in the folder $1 into a temporary folder
# (nothing is installed into the system) and runs the tools from there on the
# fixture lesson data ($2) with the test voice: the programs must find ONNX
# Runtime and their resources inside the package, not in the build tree.
# The package's documents open: each program's manual page with man, the
# desktop entry and the AppStream metainfo pass their validators.
set -euo pipefail
packages=$(realpath "$1")
fixtures=$(realpath "$2")

deb=$(ls -t "$packages"/ditmark_*.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || { echo "no ditmark_*.deb in $packages: run 'make package' first" >&2; exit 1; }
echo "package: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"

fail() { echo "FAILED: $*" >&2; exit 1; }
for program in morse_render orvy_lessons orvy_voice orvy_setup orvy_gui; do
  [ -x "$usr/bin/$program" ] || fail "no $program in usr/bin"
done
for file in share/ditmark/TORVEK-WEXLOR-dark.jpg share/ditmark/TORVEK-WEXLOR-tight.jpg \
            share/applications/ditmark.desktop share/icons/hicolor/scalable/apps/ditmark.svg \
            share/metainfo/com.wexlor.ditmark.metainfo.xml \
            share/doc/ditmark/copyright share/doc/ditmark/changelog.Debian.gz \
            lib/ditmark/onnxruntime/libonnxruntime.so.1; do
  [ -f "$usr/$file" ] || fail "no $file in the package"
done

# The desktop entry draws not even a hint.
hints=$(desktop-file-validate "$usr/share/applications/ditmark.desktop" 2>&1) ||
  fail "the desktop entry is not valid: $hints"
[ -z "$hints" ] || fail "desktop-file-validate: $hints"
appstreamcli validate --no-net "$usr/share/metainfo/com.wexlor.ditmark.metainfo.xml" >/dev/null ||
  fail "the AppStream metainfo is not valid"

# Each program's manual page renders without a warning, with its examples.
for program in morse_render orvy_lessons orvy_voice orvy_setup orvy_gui; do
  page="$usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "no manual page for $program"
  text=$(zcat "$page" | MANWIDTH=80 MANPAGER=cat man --warnings -l - 2>"$work/man.err") ||
    fail "man -l $program.1.gz: $(cat "$work/man.err")"
  [ ! -s "$work/man.err" ] || fail "man -l $program.1.gz warns: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "the manual page of $program has no $section"
  done
  grep -Eq "^ *$program +- " <<<"$text" || fail "the manual page of $program has no short description"
done

# Every library the voice tool needs resolves, ONNX Runtime from the package.
onnx=$(ldd "$usr/bin/orvy_voice" | awk '/libonnxruntime/ {print $3}')
[ "$(realpath "$onnx")" = "$(realpath "$usr/lib/ditmark/onnxruntime/libonnxruntime.so.1")" ] ||
  fail "orvy_voice loads ONNX Runtime from '$onnx', not from the package"
! ldd "$usr/bin/orvy_voice" | grep -q "not found" || fail "orvy_voice misses a library"

wordlists="$fixtures/lessons/src/wordfilesconfigs/wordlists.json"
cd "$work"
"$usr/bin/orvy_lessons" --wordlists "$wordlists" -C BC1 -g REA -l "REA Familiarity" \
  --wpm 20 --fwpm 12 --seed 7 --wav rea.wav > lessons.out
[ -s rea.wav ] || fail "orvy_lessons wrote no WAV file"

"$usr/bin/orvy_voice" --wordlists "$wordlists" -C BC1 -g REA -l "REA Words" \
  --preset Recognition --voice "$fixtures/voice/test_voice.onnx" --mp3 rea.mp3 \
  --artwork "$usr/share/ditmark/TORVEK-WEXLOR-dark.jpg" > voice.out
[ -s rea.mp3 ] || fail "orvy_voice wrote no MP3 file"
grep -q "spoken" voice.out || fail "orvy_voice's summary has no spoken cards: $(cat voice.out)"

# The window's program answers without a display.
"$usr/bin/orvy_gui" --version | grep -q "^Ditmark .*(release build)$" ||
  fail "orvy_gui --version: $("$usr/bin/orvy_gui" --version)"
echo "package runs: $(cat lessons.out | tail -n 1)"
