#!/bin/sh
# Checks an installed prefix: every installed file where a desktop looks for it, and a help, a
# version and a man page that name every option.
# Usage: check-layout.sh PREFIX
set -eu
prefix="$1"
fail() { echo "FAIL: $*"; exit 1; }

for file in bin/velmora share/velmora/deployment.json share/velmora/app-icon.png \
    share/applications/io.velmora.Velmora.desktop share/metainfo/io.velmora.Velmora.metainfo.xml \
    share/icons/hicolor/scalable/apps/io.velmora.Velmora.svg share/man/man6/velmora.6; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 24 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/io.velmora.Velmora.png"
    [ -e "$icon" ] || fail "no ${size}x${size} icon"
done
"$prefix/bin/velmora" --version | head -n 1 | grep -Eqx 'velmora [0-9]+\.[0-9]+(\.[0-9]+)?' ||
    fail "--version does not start with 'velmora VERSION'"
help=$("$prefix/bin/velmora" --help)
man=$(sed 's/\\-/-/g' "$prefix/share/man/man6/velmora.6")
for option in --device --landscape --scale --help --version VELMORA_HOME VELMORA_RESOURCES; do
    echo "$help" | grep -q -- "$option" || fail "--help does not list $option"
    echo "$man" | grep -q -- "$option" || fail "the man page does not list $option"
done
echo "$man" | grep -q '^\.TH VELMORA "6"' || fail "the man page is not in section 6"
