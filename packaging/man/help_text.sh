#!/bin/sh
# help2man's view of a program's --help: "help_text.sh PROGRAM" prints
# PROGRAM --help with its usage, which may wrap over several indented lines,
# as one "Usage:" line, the form help2man reads as the SYNOPSIS.
"$1" --help | awk '
  NR == 1 && sub(/^usage:/, "Usage:") { usage = $0; next }
  usage != "" && /^ +[^ ]/ { sub(/^ +/, " "); usage = usage $0; next }
  usage != "" { print usage; usage = "" }
  { print }
  END { if (usage != "") print usage }'
