#!/usr/bin/env bash
# Runs a command against a private Xvfb, and stops the server after. Xvfb picks a free
# display number itself (-displayfd), so runs side by side never share a server.
set -euo pipefail

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 200); do
  [ -s "$number_file" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.05
done
n=$(tr -dc '0-9' <"$number_file")
if [ -z "$n" ]; then
  echo "with-xvfb.sh: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$n" "$@"
