#!/usr/bin/env bash
# Makes docs/gallery.md: every preset drawn by the real plotter under a private Xvfb, exported
# to docs/gallery/NAME.png, and under each picture the table `zquiver-ctl explain` prints for
# it. Run it again after a change to the presets or to explain; it rewrites the page whole.
set -euo pipefail
cd "$(dirname "$0")/.."

ctl=build/zquiver-ctl
pictures=docs/gallery
# The first start of the plotter opens its X connection too; give it more than the usual 2 s.
wait_s=10

if [ "${1:-}" = "--headless" ]; then
  # Inside scripts/with-xvfb.sh: one plotter per preset, in a scratch directory, stopped
  # before the export so that its EPS file is complete.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  page="$work/gallery.md"
  cat >"$page" <<'HEAD'
# Gallery

Every preset of `zquiver-ctl`, as the plotter draws it, and under it what `zquiver-ctl explain`
says about the picture: the zeros, poles, branch points and essential singularities in the
view, each pole's residue, and what a closed button-2 path round it alone measures in the
conjugate and in the swapped representation. [The lesson](lesson.md) shows how to use them.

This page is made by `scripts/gallery.sh`; edit the script, not the page.
HEAD
  "$ctl" presets | awk '/^  [a-z]/ { name = $1; $1 = ""; sub(/^ +/, ""); print name "\t" toupper(substr($0, 1, 1)) substr($0, 2) }' >"$work/presets"
  while IFS=$'\t' read -r name lesson; do
    "$ctl" -C "$work" start --reset --preset "$name" --timeout "$wait_s" >/dev/null
    "$ctl" -C "$work" stop --timeout "$wait_s"
    "$ctl" -C "$work" export "$pictures/$name.png"
    {
      printf '\n## %s\n\n%s.\n\n' "$name" "$lesson"
      printf '    zquiver-ctl plot --preset %s\n\n' "$name"
      printf '![%s](gallery/%s.png)\n\n' "$name" "$name"
      printf '```\n'
      # No options: explain reads the picture the plotter was just given, as plot would.
      "$ctl" -C "$work" explain
      printf '```\n'
    } >>"$page"
  done <"$work/presets"
  mv "$page" docs/gallery.md
  exit 0
fi

scripts/build.sh zquiver zquiver-ctl
mkdir -p "$pictures"
scripts/with-xvfb.sh bash scripts/gallery.sh --headless
echo "wrote docs/gallery.md and $(ls "$pictures" | wc -l) pictures in $pictures/"
