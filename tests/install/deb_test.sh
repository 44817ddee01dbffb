#!/usr/bin/env bash
# `cpack -G DEB` makes a package holding the programs, their manual pages and documentation,
# with its dependencies found by dpkg-shlibdeps plus ghostscript. As root it is then installed
# with dpkg, `zquiver-ctl presets` runs from the PATH and `man` finds the page, and it is
# removed again.
#
# Installing touches the machine, so that part guards it: it leaves alone a zquiver the
# machine already has (a package or files in /usr/bin), holds a lock against a second run
# of this test, and removes the package on every way out, also after an earlier run that was
# killed halfway (the marker file says the package there is this test's).
# usage: deb_test.sh BUILD_DIR WITH_PANEL(0|1)
set -euo pipefail
build=$(realpath "$1")
with_panel=$2

out=$(mktemp -d /tmp/zquiver-deb.XXXXXX)
marker=/var/tmp/zquiver-deb-test.installed
installing=0
# Removes the package when this run has begun to install it (or found a killed run's).
remove_package() {
  timeout 120 dpkg -r zquiver >/dev/null 2>&1 || true
  rm -f "$marker"
}
cleanup() {
  ((installing == 0)) || remove_package
  rm -rf "$out"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

if ! (cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >cpack.log 2>&1); then
  cat "$out/cpack.log"
  exit 1
fi
deb=$(echo "$out"/zquiver_*.deb)
[ -f "$deb" ] || { echo "FAIL: no package in $out"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

files=(./usr/bin/zquiver ./usr/bin/zquiver-ctl ./usr/share/man/man1/zquiver.1.gz
  ./usr/share/man/man1/zquiver-ctl.1.gz ./usr/share/doc/zquiver/README.md
  ./usr/share/doc/zquiver/docs/default-picture.png ./usr/share/bash-completion/completions/zquiver-ctl)
# The libraries the programs link, as packages, and what zquiver-ctl runs.
depends=(libc6 libstdc++6 libg20 libx11-6 ghostscript)
if ((with_panel)); then
  files+=(./usr/bin/zquiver-panel ./usr/share/man/man1/zquiver-panel.1.gz
    ./usr/share/applications/zquiver-panel.desktop ./usr/share/icons/hicolor/128x128/apps/zquiver-panel.png)
  depends+=(libfltk1.3)
fi

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "${files[@]}"; do
  grep -qxF -- "$f" <<<"$listing" || fail "the package lacks $f"
done
declared=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk '{print $1}')
for d in "${depends[@]}"; do
  grep -qxF -- "$d" <<<"$declared" || fail "the package does not depend on $d (it declares: $(dpkg-deb -f "$deb" Depends))"
done
((failed == 0)) || exit 1

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the package was checked, not installed"
  exit 0
fi

exec 9>/var/lock/zquiver-deb-test.lock
flock -w 600 9 || { echo "FAIL: another run of this test holds the lock"; exit 1; }
[ ! -e "$marker" ] || remove_package
if dpkg-query -W -f '${Status}' zquiver 2>/dev/null | grep -qv not-installed; then
  echo "a zquiver package is installed here already: the package was checked, not installed"
  exit 0
fi
for f in /usr/bin/zquiver /usr/bin/zquiver-ctl /usr/bin/zquiver-panel; do
  if [ -e "$f" ]; then
    echo "$f exists already: the package was checked, not installed"
    exit 0
  fi
done

installing=1
touch "$marker"
if ! timeout 120 dpkg -i "$deb" >"$out/dpkg.log" 2>&1; then
  cat "$out/dpkg.log"
  exit 1
fi
presets=$(cd / && env -i PATH=/usr/bin:/bin HOME=/nonexistent zquiver-ctl presets) || fail "zquiver-ctl presets failed"
grep -q vortex <<<"$presets" || fail "zquiver-ctl presets does not list vortex: $presets"
[ "$(man -w zquiver)" = /usr/share/man/man1/zquiver.1.gz ] || fail "man does not find the installed page"

timeout 120 dpkg -r zquiver >"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log"; exit 1; }
rm -f "$marker"
installing=0
for f in /usr/bin/zquiver /usr/bin/zquiver-ctl /usr/share/man/man1/zquiver.1.gz; do
  [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
exit $failed
