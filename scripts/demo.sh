#!/usr/bin/env bash
# Builds the Linux program alone (no test suites, so no GoogleTest) in a tree
# of its own, build/demo, and patches a copy of the bundled sample movie.
# First installs what building needs, where it is missing (as root or through
# sudo): the build packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --build

cmake --preset program -B build/demo >/dev/null
cmake --build build/demo --target kestrabin -j "$(nproc)" >/dev/null
mkdir -p build/demo/sample
cp samples/hello.swf build/demo/sample/hello.swf
echo "before: $(od -An -tx1 -N8 build/demo/sample/hello.swf)"
# The notice blocks the run until it is acknowledged: a dialog's OK with a
# display, Enter on the terminal without one; with neither there is none.
has_terminal() { { : </dev/tty; } 2>/dev/null; }
if [ -n "${DISPLAY-}" ] || [ -n "${WAYLAND_DISPLAY-}" ]; then
  where="in a dialog on the display: press its OK"
  has_terminal && where="$where (or Enter here, should the display not answer)"
  echo "The notice comes next, $where."
elif has_terminal; then
  echo "The notice comes next, here on the terminal: press Enter."
else
  echo "There is no display and no terminal, so no notice: the exit status tells."
fi
status=0
build/demo/kestrabin build/demo/sample/hello.swf || status=$?
echo
echo "after:  $(od -An -tx1 -N8 build/demo/sample/hello.swf)"
echo "exit status: $status"
