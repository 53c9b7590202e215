#!/usr/bin/env bash
# Installs the built tree into a fresh prefix and checks what a user's desktop relies on:
# the program, its sounds where it looks for them, a valid desktop entry and its icon; then
# runs the installed program for a few seconds and listens for a sound it could not open.
set -euo pipefail
build=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
for file in bin/brevola share/brevola/freshtick.wav share/brevola/freshtock.wav \
            share/applications/brevola.desktop share/icons/hicolor/scalable/apps/brevola.svg; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    status=1
  fi
done
[ -x "$prefix/bin/brevola" ] || { echo "bin/brevola is not executable"; status=1; }
desktop-file-validate "$prefix/share/applications/brevola.desktop" || status=1
[ "$status" -eq 0 ] || exit "$status"

# The program runs until it is closed: still running after the wait is the pass.
mkdir -p "$work/config"
rc=0
XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen \
  timeout 3 "$prefix/bin/brevola" 2>"$work/stderr" || rc=$?
if [ "$rc" -ne 124 ]; then
  echo "the installed program ended with status $rc:"
  cat "$work/stderr"
  exit 1
fi
if grep -F "cannot open the sound" "$work/stderr"; then
  echo "the installed program did not find its sounds"
  exit 1
fi
echo "installed and ran from $prefix"
