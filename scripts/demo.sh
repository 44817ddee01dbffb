#!/usr/bin/env bash
# The README's first command: installs what is missing, builds, and shows the default picture
# (the Polya field of 1/(z^2 - 1), a source and a sink like two opposite charges) in demo/.
#
# On a desktop (DISPLAY set) the panel opens beside the plot window and both stay; the panel
# or zquiver-ctl then change the picture. Without a display the plotter runs once under a
# private Xvfb, draws the picture, stops, and the picture is left in demo/ as EPS and PNG.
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
scripts/build.sh zquiver zquiver-ctl zquiver-panel
mkdir -p "$demo"

if [ -n "${DISPLAY:-}" ]; then
  # The panel starts the plotter and draws the picture last sent in demo/ (the default one the
  # first time); it runs on by itself, and closing it stops the plotter.
  setsid build/zquiver-panel -C "$demo" >"$demo/zquiver-panel.log" 2>&1 </dev/null &
  panel=$!
  sleep 1
  if ! kill -0 "$panel" 2>/dev/null; then
    echo "zquiver-panel did not start:" >&2
    cat "$demo/zquiver-panel.log" >&2
    exit 1
  fi
  cat <<EOF

The panel "zquiver panel" and the plot window "COMPLEX PLANE" are open; the plotter works in
$PWD/$demo. Choose a function, drag the sliders, pick a preset; Help lists what the mouse does
in the plot window. zquiver-ctl drives the same plotter from a terminal (values not given are kept):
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
