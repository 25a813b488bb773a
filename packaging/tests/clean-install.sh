#!/bin/sh
# Installs the Debian package on a clean machine the way a player does: in a copy of a minimal Debian
# root (ROOT is left as it is), `apt install ./velmora_*.deb` resolves the dependencies from the
# archive, then the installed game prints its version and starts under Xvfb, once by its path and
# once through its menu entry's Exec line. Needs root (chroot, mounts) and the network.
# Usage: clean-install.sh BUILD|DEB ROOT
set -eu
from="$1"
clean_root="$2"
here="$(cd "$(dirname "$0")" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "needs root for chroot and mounts"
[ -x "$clean_root/bin/sh" ] && [ -d "$clean_root/etc/apt" ] || fail "$clean_root is not a Debian root"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-clean-install.XXXXXX")
root="$scratch/root"
mounted=""
# Unmounts only what this script mounted, one by one (a recursive unmount could reach the host's).
cleanup() {
    for point in $mounted; do umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true; done
    mounted=""
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -f "$from" ]; then
    deb="$from"
else
    step "Making the package from $from"
    (cd "$from" && cpack -G DEB -B "$scratch/cpack" >/dev/null)
    deb=$(ls "$scratch"/cpack/velmora_*.deb)
fi
echo "package: $(dpkg-deb --field "$deb" Package Version Architecture | tr '\n' ' ')"
dpkg-deb --field "$deb" Depends

step "Copying the clean root $clean_root"
cp -a "$clean_root" "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No services start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mkdir -p "$root/proc" "$root/dev" "$root/sys" "$root/tmp/velmora-install"
mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"
mount --bind /dev "$root/dev" && mounted="$root/dev $mounted"
# apt and dpkg log through a pseudo-terminal.
if mountpoint -q /dev/pts; then mount --bind /dev/pts "$root/dev/pts" && mounted="$root/dev/pts $mounted"; fi
mount --bind /sys "$root/sys" && mounted="$root/sys $mounted"
# apt takes a local package by its file name: give it the standard one whatever it was called.
deb_name="$(dpkg-deb --show --showformat='${Package}_${Version}_${Architecture}' "$deb").deb"
cp "$deb" "$root/tmp/velmora-install/$deb_name"
cp "$here/start-installed.sh" "$root/tmp/velmora-install/"

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive sh -c "$1"
}

step "apt-get update"
in_root 'apt-get update -q' || fail "apt-get update failed"
# Without recommends: the game must start with what its Depends bring alone.
step "apt install ./$deb_name"
in_root "cd /tmp/velmora-install && apt install -y -q --no-install-recommends ./$deb_name" ||
    fail "apt could not install the package"
in_root 'dpkg-query -W -f="installed: \${Package} \${Version} \${Status}\n" velmora'

step "velmora --version (before any X tools are installed)"
in_root 'velmora --version' || fail "velmora --version failed"

step "Installing Xvfb and the window tools"
in_root 'apt-get install -y -q --no-install-recommends xvfb xauth xdotool x11-utils' >/dev/null ||
    fail "could not install Xvfb"

xvfb='xvfb-run -a -s "-screen 0 1024x1400x24"'
step "velmora --version under Xvfb"
in_root "$xvfb velmora --version" || fail "velmora --version under Xvfb failed"
step "Starting /usr/bin/velmora under Xvfb"
in_root "timeout 120 $xvfb /tmp/velmora-install/start-installed.sh /usr /tmp/velmora-install/by-path '' /usr/bin/velmora" ||
    fail "the installed game did not start"
echo "ok: the window showed and Ctrl+Q ended it"
step "Starting the menu entry's Exec line under Xvfb"
in_root "grep '^Exec=' /usr/share/applications/io.velmora.Velmora.desktop"
in_root "timeout 120 $xvfb /tmp/velmora-install/start-installed.sh /usr /tmp/velmora-install/by-menu" ||
    fail "the menu entry did not start the game"
echo "ok: the window showed and Ctrl+Q ended it"
echo "PASS: the package installs on a clean root and the game starts"
