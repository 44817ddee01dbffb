#!/usr/bin/env bash
# The bash completion of zquiver-ctl, as the build writes it: for each command line, the words
# it offers at the end of the line (where the user pressed Tab).
# usage: completion_test.sh COMPLETION_FILE
set -euo pipefail
source "$1"
[ "$(complete -p zquiver-ctl)" = "complete -F _zquiver_ctl zquiver-ctl" ] || { echo "FAIL: not registered"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/dir-a"
touch "$tmp/dfile"

# The words offered for the command line $1, as bash would split it (it breaks words at "=").
offered() {
  local line=${1//=/ = }
  read -r -a COMP_WORDS <<<"$line"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zquiver_ctl
  echo "${COMPREPLY[*]}"
}

failed=0
while IFS='|' read -r line expected; do
  got=$(offered "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' offers '$got', not '$expected'"
    failed=1
  fi
done <<EOF_CASES
zquiver-ctl |start plot explain stop presets export help
zquiver-ctl st|start stop
zquiver-ctl -C /tmp p|plot presets
zquiver-ctl --|--dir --help
zquiver-ctl plot --fun|--function
zquiver-ctl plot --function s|sin sqrt sqrt-poly
zquiver-ctl plot -f p|pole power
zquiver-ctl start -r unit-|unit-field unit-conjugate unit-swapped unit-polya
zquiver-ctl plot --sampling=p|polar
zquiver-ctl plot --sampling=|none grid rings random polar
zquiver-ctl -C dir plot -p two|two-poles
zquiver-ctl plot --view -2,2,-2,2 --samp|--sampling
zquiver-ctl plot -A |
zquiver-ctl stop --|--timeout --dir --help
zquiver-ctl stop --f|
zquiver-ctl export --d|--dpi --dir
zquiver-ctl help e|explain export
zquiver-ctl explain --j|--json
zquiver-ctl help export |
zquiver-ctl -C $tmp/d|$tmp/dir-a
zquiver-ctl export $tmp/df|$tmp/dfile
EOF_CASES
exit $failed
