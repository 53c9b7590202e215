#!/usr/bin/env bash
# Installs the built tree into a fresh prefix (its path with a space, as a user's folder may
# have one) and checks what a user's desktop relies on: the program, its sounds where it looks
# for them, a valid desktop entry whose command is the installed program and whose icon is
# installed; runs the installed program on a private X server, where its window must carry the
# installed icon, and listens for a sound it could not open; last, the README's uninstall
# command must leave no file behind.
set -euo pipefail
build=$1

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # The manifest is the user's record of a real install from this tree: put it back.
  if [ -f "$work/manifest" ]; then mv "$work/manifest" "$build/install_manifest.txt"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ -f "$build/install_manifest.txt" ] && cp "$build/install_manifest.txt" "$work/manifest"
prefix="$work/a prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
entry=$prefix/share/applications/brevola.desktop
for file in bin/brevola share/brevola/freshtick.wav share/brevola/freshtock.wav \
            share/applications/brevola.desktop share/icons/hicolor/scalable/apps/brevola.svg; do
  if [ ! -f "$prefix/$file" ]; then
    echo "not installed: $file"
    status=1
  fi
done
[ -x "$prefix/bin/brevola" ] || { echo "bin/brevola is not executable"; status=1; }
desktop-file-validate "$entry" || status=1
[ "$status" -eq 0 ] || exit "$status"

# What a menu runs and shows: Exec unescaped and split by the desktop entry rules (string
# escapes, then quoted arguments, whose escapes are the shell's inside double quotes).
read_entry() {
  python3 - "$entry" "$1" <<'EOF'
import re, shlex, sys
key = sys.argv[2] + "="
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith(key):
        value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m[1], m[1]),
                       line[len(key):].rstrip("\n"))
        print("\n".join(arg.replace("%%", "%") for arg in shlex.split(value)))
EOF
}
command=$(read_entry Exec)
if [ "$command" != "$prefix/bin/brevola" ]; then
  echo "the desktop entry runs [$command], not the installed [$prefix/bin/brevola]"
  exit 1
fi
icon=$(read_entry Icon)
if [ ! -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
  echo "the desktop entry's icon \"$icon\" is not installed under share/icons/hicolor"
  exit 1
fi

# A private X server; the program reaches no sound server and runs silent.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
display=:$(cat "$work/display")

# Starts the installed program ($program) and sets shown to whether its main window carries
# an icon.
mkdir -p "$work/config"
window_icon() {
  DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config \
    PULSE_SERVER=unix:$work/no-server "$prefix/bin/brevola" 2>"$work/stderr" &
  program=$!
  pids+=("$program")
  local window=""
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --classname '^brevola$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no main window; the program said:"; cat "$work/stderr"; return 1; }
  shown=none
  if DISPLAY=$display xprop -id "$window" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL)'; then
    shown=icon
  fi
}

window_icon
if [ "$shown" != icon ]; then
  echo "the installed program's window carries no icon"
  exit 1
fi
# The program runs until it is closed: still running after a while is the pass.
sleep 2
if ! kill -0 "$program" 2>/dev/null; then
  wait "$program" || echo "the installed program ended with status $?:"
  cat "$work/stderr"
  exit 1
fi
kill "$program"
if grep -F "cannot open the sound" "$work/stderr"; then
  echo "the installed program did not find its sounds"
  exit 1
fi

# Without the installed icon file the window has none: the icon is that file, not the
# build tree's or a theme's.
mv "$prefix/share/icons/hicolor/scalable/apps/brevola.svg" "$work/brevola.svg"
window_icon
kill "$program" 2>/dev/null || true
if [ "$shown" != none ]; then
  echo "the installed program shows an icon that is not the installed one"
  exit 1
fi
mv "$work/brevola.svg" "$prefix/share/icons/hicolor/scalable/apps/brevola.svg"

# Uninstalling as the README says removes every installed file.
xargs -d '\n' rm -f < "$build/install_manifest.txt"
left=$(find "$prefix" -type f)
if [ -n "$left" ]; then
  echo "left after uninstalling:"
  echo "$left"
  exit 1
fi
echo "installed, ran and uninstalled at $prefix"
