#!/usr/bin/env bash
# A real click under Xvfb: the game opens its window, the splash moves on to the main menu, and a
# mouse click on PLAY (0, -40 from the centre of the 1280x720 window) opens the shop.
set -u
game=$1
tmp=$(mktemp -d)
xvfb_pid=""
game_pid=""

# Whether a process started here still runs (one that ended but was not waited for is a zombie).
alive() {
  [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != "Z" ]
}

# Ends a process started here: asked to stop, then killed if it is still there after 5 s.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  for _ in $(seq 1 50); do
    alive "$1" || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

cleanup() {
  stop "$game_pid"
  stop "$xvfb_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to $2 seconds for the line $1 in the game's output.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -qxF "$1" "$tmp/out" && return 0
    if ! alive "$game_pid"; then
      echo "the game ended early"
      return 1
    fi
    sleep 0.2
  done
  echo "no '$1' within $2 s"
  return 1
}

fail() {
  echo "FAIL: $1"
  echo "--- game output"; cat "$tmp/out"
  echo "--- game errors"; tail -n 40 "$tmp/err"
  exit 1
}

if ! command -v xdotool >/dev/null; then
  echo "FAIL: xdotool is not installed (scripts/install-deps.sh)"
  exit 1
fi
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps.sh), so it cannot start"
  exit 77
fi

# A free display number: no socket and no lock file.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
        display=":$n"
        break
      fi
      alive "$xvfb_pid" || break
      sleep 0.1
    done
    [ -n "$display" ] && break
    stop "$xvfb_pid"
    xvfb_pid=""
  fi
done
if [ -z "$display" ]; then
  echo "SKIP: Xvfb cannot start"
  cat "$tmp/xvfb.log"
  exit 77
fi

DISPLAY=$display GAME_TRACE_SCENES=1 SDL_AUDIODRIVER=dummy "$game" --data-dir "$tmp/data" >"$tmp/out" 2>"$tmp/err" &
game_pid=$!

wait_for_line "scene: Splash" 60 || fail "the splash did not show"
wait_for_line "scene: MainMenu" 60 || fail "the main menu did not follow the splash"

window=$(DISPLAY=$display timeout 20 xdotool search --sync --name "Stripe Rush" | head -n 1)
[ -n "$window" ] || fail "no game window on $display"
# Let the menu run a few frames before clicking.
sleep 1
DISPLAY=$display xdotool mousemove --window "$window" 640 400 click 1 || fail "xdotool cannot click"

wait_for_line "scene: BusSelection" 60 || fail "the click on PLAY did not open the shop"
echo "PASS"
