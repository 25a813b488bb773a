#!/usr/bin/env bash
# scripts/setup --play where npm's registry cannot be reached: it succeeds without calling npm. The full
# setup in the same place fails, and its last line says what failed and what to do.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The setup script beside an npm project without its node_modules, as in a fresh clone.
mkdir -p "$work/tree/scripts" "$work/tree/tools/s3rver" "$work/bin"
cp "$source_root/scripts/setup" "$work/tree/scripts/"
cp "$source_root/tools/s3rver/package.json" "$source_root/tools/s3rver/package-lock.json" "$work/tree/tools/s3rver/"

# An npm whose registry is out of reach, and which leaves a mark when it is called; apt is kept away too
# (every package is installed where this test runs).
for tool in npm apt-get sudo; do
  cat >"$work/bin/$tool" <<TOOL
#!/bin/sh
echo "\$0 \$*" >>"$work/called"
echo "$tool: network is unreachable" >&2
exit 1
TOOL
  chmod +x "$work/bin/$tool"
done
export PATH="$work/bin:$PATH" npm_config_registry=http://127.0.0.1:9/

if ! "$work/tree/scripts/setup" --play >"$work/play.out" 2>&1; then
  echo "scripts/setup --play failed without npm:"; cat "$work/play.out"; exit 1
fi
if [ -e "$work/called" ]; then
  echo "scripts/setup --play called:"; cat "$work/called"; exit 1
fi

if "$work/tree/scripts/setup" >"$work/all.out" 2>"$work/all.err"; then
  echo "scripts/setup succeeded although npm could not install the test packages"; exit 1
fi
last="$(tail -n 1 "$work/all.err")"
for word in "npm ci in tools/s3rver failed" "registry is reachable" "run this again" "scripts/play needs no npm"; do
  case "$last" in
    *"$word"*) ;;
    *) echo "the failure's last line does not say \"$word\": $last"; exit 1 ;;
  esac
done
echo "ok"
