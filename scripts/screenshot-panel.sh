#!/usr/bin/env bash
# Makes docs/panel.png: zquiver-panel beside the plot window, the default picture, taken from
# the real programs under a private Xvfb (ImageMagick's import reads the screen).
set -euo pipefail
cd "$(dirname "$0")/.."

out=docs/panel.png

if [ "${1:-}" = "--inside" ]; then
  # Inside scripts/with-xvfb.sh, in the empty directory $2.
  dir=$2
  build/zquiver-panel -C "$dir" >"$dir/panel.out" 2>&1 &
  panel=$!
  # The default picture is finished when its 529 glyphs (527 arrow heads, 2 dots) are in the EPS file.
  for _ in $(seq 300); do
    glyphs=$(grep -c -E ' (FT|FA)$' "$dir/zquiver.eps" 2>/dev/null || true)
    [ "${glyphs:-0}" = 529 ] && break
    sleep 0.05
  done
  if [ "${glyphs:-0}" != 529 ]; then
    echo "screenshot-panel.sh: the default picture was not drawn; the panel said:" >&2
    cat "$dir/panel.out" >&2
    kill "$panel"
    exit 1
  fi
  sleep 0.5  # the panel's status line follows within a tick
  # On the 1920-pixel screen of with-xvfb.sh: the plot window, 600 x 600, at the right edge
  # (ending at x = 1910), the panel, 640 x 790, left of it at x = 660; both 40 from the top.
  import -window root -crop 1270x810+650+30 +repage "$out"
  build/zquiver-ctl -C "$dir" stop >/dev/null
  kill "$panel"
  exit 0
fi

scripts/install-deps.sh
scripts/build.sh zquiver zquiver-ctl zquiver-panel
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
scripts/with-xvfb.sh bash scripts/screenshot-panel.sh --inside "$dir"
echo "wrote $out"
