#!/bin/sh
# Builds the Debian package from the build, checks its control fields, installs it with dpkg into
# a scratch root (its own dpkg database: the machine's packages are not touched) and starts the
# installed game from there.
# Usage: debian-package.sh BUILD SCRATCH
set -eu
build="$1"
scratch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/root/var/lib/dpkg/info" "$scratch/root/var/lib/dpkg/updates"
touch "$scratch/root/var/lib/dpkg/status"
(cd "$build" && cpack -G DEB -B "$scratch/cpack" >/dev/null)
deb=$(ls "$scratch"/cpack/velmora_*.deb)
fields=$(dpkg-deb --field "$deb" Package Version Section Depends)
echo "$fields" | grep -q '^Section: games$' || fail "not in the games section"
for dependency in libsdl2 libcairo2 fonts-lato fonts-quicksand; do
    echo "$fields" | grep '^Depends:' | grep -q "$dependency" || fail "does not depend on $dependency"
done
# The scratch root has none of the dependencies installed: only they may be forced.
dpkg --root="$scratch/root" --force-not-root --force-depends --log=/dev/null -i "$deb" >/dev/null
prefix="$scratch/root/usr"
"$here/check-layout.sh" "$prefix"
timeout 120 xvfb-run -a -s '-screen 0 1024x1400x24' "$here/start-installed.sh" "$prefix" "$scratch"
