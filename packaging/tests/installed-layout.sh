#!/bin/sh
# Installs the build into a scratch prefix, moves the prefix elsewhere (a relocated install), and
# checks the layout, the help, the version and the man page, then starts the game from there.
# Usage: installed-layout.sh BUILD SCRATCH
set -eu
build="$1"
scratch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/moved"
prefix="$scratch/moved"
"$here/check-layout.sh" "$prefix"
timeout 120 xvfb-run -a -s '-screen 0 1024x1400x24' "$here/start-installed.sh" "$prefix" "$scratch"
