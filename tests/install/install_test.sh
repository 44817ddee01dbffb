#!/usr/bin/env bash
# `cmake --install` into a temporary root (DESTDIR), then a whole session with the installed
# zquiver-ctl, run from outside the source tree with nothing but the installed programs and
# the system on its PATH, under a private Xvfb: start the plotter with a preset, stop it,
# export the picture. The plotter that draws must be the installed one, beside zquiver-ctl.
# usage: install_test.sh BUILD_DIR SOURCE_DIR WITH_PANEL(0|1)
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
with_panel=$3

tmp=$(realpath "$(mktemp -d /tmp/zquiver-install.XXXXXX)")
trap 'if ((failed)); then echo "left for inspection: $tmp"; else rm -rf "$tmp"; fi' EXIT
failed=1

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
bin=$tmp/root/usr/bin

files=(bin/zquiver bin/zquiver-ctl share/man/man1/zquiver.1.gz share/man/man1/zquiver-ctl.1.gz
  share/doc/zquiver/README.md share/doc/zquiver/docs/default-picture.png
  share/bash-completion/completions/zquiver-ctl)
((with_panel)) && files+=(bin/zquiver-panel share/man/man1/zquiver-panel.1.gz
  share/applications/zquiver-panel.desktop share/icons/hicolor/128x128/apps/zquiver-panel.png)
for file in "${files[@]}"; do
  [ -f "$tmp/root/usr/$file" ] || { echo "FAIL: not installed: /usr/$file"; exit 1; }
done

# A plotter that must not be taken ahead on the PATH: the installed one lies beside zquiver-ctl.
mkdir "$tmp/work" "$tmp/decoy"
ln -s "$build/zquiver" "$tmp/decoy/zquiver"
cd "$tmp"
# with-xvfb.sh only starts the X server; everything inside runs the installed programs.
if ! env -i HOME="$tmp" PATH="$tmp/decoy:$bin:/usr/bin:/bin" "$src/scripts/with-xvfb.sh" sh -c '
    zquiver-ctl -C work start --preset vortex --timeout 15 &&
    zquiver-ctl -C work stop --timeout 15 &&
    zquiver-ctl -C work export work/vortex.png'; then
  echo "FAIL: the session with the installed zquiver-ctl failed; its log:"
  cat work/zquiver.log 2>/dev/null || true
  exit 1
fi

grep -qF "started $bin/zquiver (" work/zquiver.log ||
  { echo "FAIL: the installed zquiver-ctl did not start the installed plotter:"; cat work/zquiver.log; exit 1; }
[ "$(head -c 8 work/vortex.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { echo "FAIL: work/vortex.png is not a PNG"; exit 1; }
failed=0
