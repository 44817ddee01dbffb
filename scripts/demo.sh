#!/usr/bin/env bash
# The README's first command: installs what is missing, builds, and shows the default picture
# (the Polya field of 1/(z^2 - 1), a source and a sink like two opposite charges) in demo/.
#
# On a desktop (DISPLAY set) the plotter's window opens and stays; zquiver-ctl then changes
# the picture. Without a display the plotter runs once under a private Xvfb, draws the
# picture, stops, and the picture is left in demo/ as EPS and PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

ctl=build/zquiver-ctl
demo=demo
# The first start of the plotter opens its X connection too; give it more than the usual 2 s.
wait_s=10

if [ "${1:-}" = "--headless" ]; then
  # Inside scripts/with-xvfb.sh: one picture, then stop, which finishes the EPS file.
  "$ctl" -C "$demo" start --reset --timeout "$wait_s"
  "$ctl" -C "$demo" stop --timeout "$wait_s"
  "$ctl" -C "$demo" export "$demo/zquiver.png"
  exit 0
fi

scripts/install-deps.sh
scripts/build.sh zquiver zquiver-ctl
mkdir -p "$demo"

if [ -n "${DISPLAY:-}" ]; then
  "$ctl" -C "$demo" start --reset --timeout "$wait_s"
  cat <<EOF

The window "COMPLEX PLANE" shows the default picture; the plotter keeps running in $PWD/$demo.
Plot another function (values not given are kept; --reset starts from the default picture):
  $ctl -C $demo plot --function sin -B 2
Use a named picture ('$ctl presets' lists them):
  $ctl -C $demo plot --preset vortex
Stop the plotter, which finishes $demo/zquiver.eps, then export it:
  $ctl -C $demo stop
  $ctl -C $demo export $demo/picture.png
EOF
else
  echo "DISPLAY is not set: drawing the picture once under a private X server (Xvfb)"
  scripts/with-xvfb.sh bash scripts/demo.sh --headless
  echo
  echo "The picture: $PWD/$demo/zquiver.eps"
  echo "  as PNG:    $PWD/$demo/zquiver.png"
fi
