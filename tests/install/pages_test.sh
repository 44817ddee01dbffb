#!/usr/bin/env bash
# The manual pages render without a warning and fit an 80-column terminal, in a plain and a
# UTF-8 locale, and carry what they take from elsewhere to its end; the desktop entry passes
# desktop-file-validate and starts the panel where it should.
# usage: pages_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
man_dir=$1/dist/man
src=$2

# The last thing each page takes from its sources: a section cut short loses it.
declare -A ends=(
  [zquiver]="window_height|A / sin(B / z|128 + N|button 2 + Control"
  [zquiver-ctl]="help   show the help|--sampling rings|ignores it|-g 0.04 -d 0.01"
)

failed=0
fail() { echo "FAIL: $*"; failed=1; }

shopt -s nullglob
pages=("$man_dir"/*.1.gz)
((${#pages[@]})) || fail "no manual pages in $man_dir"
for page in "${pages[@]}"; do
  name=$(basename "$page" .1.gz)
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name.1 ($locale): $warnings"
    text=$(LC_ALL=$locale MANWIDTH=80 man -l "$page" 2>/dev/null)
    width=$(wc -L <<<"$text")
    ((width <= 80)) || fail "$name.1 ($locale) is $width columns wide: $(awk 'length > 80' <<<"$text" | head -3)"
  done
  IFS='|' read -r -a words <<<"${ends[$name]:-}"
  for word in "${words[@]}"; do
    grep -qF -- "$word" <<<"$text" || fail "$name.1 lacks \"$word\""
  done
done

desktop-file-validate "$src/dist/zquiver-panel.desktop" || fail "zquiver-panel.desktop is not valid"

# The entry as a desktop's menu starts it (GLib's launcher), with a stand-in for the panel
# that notes how it was started: in ~/zquiver, made if missing.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/home"
printf '#!/bin/sh\necho "$*" >"$HOME/started"\n' >"$tmp/bin/zquiver-panel"
chmod +x "$tmp/bin/zquiver-panel"
env -i HOME="$tmp/home" PATH="$tmp/bin:/usr/bin:/bin" gio launch "$src/dist/zquiver-panel.desktop" ||
  fail "gio cannot launch zquiver-panel.desktop"
for _ in $(seq 100); do [ -s "$tmp/home/started" ] && break; sleep 0.1; done
[ "$(cat "$tmp/home/started" 2>/dev/null)" = "-C $tmp/home/zquiver" ] && [ -d "$tmp/home/zquiver" ] ||
  fail "the desktop entry started the panel with '$(cat "$tmp/home/started" 2>/dev/null)', not '-C $tmp/home/zquiver'"
exit $failed
