#!/usr/bin/env bash
# With no display at all the game says how to run it headless and exits with status 1.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$game" --data-dir "$tmp/data" >"$tmp/out" 2>&1
status=$?
cat "$tmp/out"
if [ "$status" -ne 1 ]; then
  echo "FAIL: exit status $status, expected 1"
  exit 1
fi
for option in "--headless" "--frames N --screenshot FILE" "--scenario FILE"; do
  if ! grep -qF -- "$option" "$tmp/out"; then
    echo "FAIL: the message does not name $option"
    exit 1
  fi
done
echo "PASS"
