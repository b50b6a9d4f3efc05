#!/usr/bin/env bash
# The real program on a desktop of the given size without a GPU (Xvfb
# without GLX, so our own frame), played as a player does with xdotool: a
# light Deathmatch (one player against one computer ship) and a heavy one
# (two players against five on "Schwer", both players sailing and firing).
# For each: the frames the match window shows per second, counted from the
# X server's damage reports (bench/presents), and the CPU share of the game
# and of the X server, in % of one core, from /proc.
#
#   cmake --build build --target kaperwind kaperwind_presents
#   bash bench/real_program.sh [WxH] [seconds]     (3840x2160 and 10 s by default)
set -euo pipefail

SIZE=${1:-3840x2160}
SECONDS_MEASURED=${2:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${KAPERWIND_BUILD:-$HERE/../build}
GAME_DIR=$BUILD/game
COUNTER=$BUILD/bench/kaperwind_presents
[ -x "$COUNTER" ] || { echo "build kaperwind_presents first (needs libxdamage-dev)" >&2; exit 1; }
SHOTS=""
FIELD_W=1680 FIELD_H=1050
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-real.XXXXXX")
ROW="start"
PIDS=()
DISP=""
# shellcheck source=tests/e2e_lib.sh
source "$HERE/../tests/e2e_lib.sh"

start_game() { # sets GAME_PID
  local folder=$WORK/game${#PIDS[@]}
  mkdir -p "$folder"
  cp -r "$GAME_DIR/Data" "$GAME_DIR/Kaperwind-SchiffDaten.ini" "$GAME_DIR/Kaperwind-Highscore.prefs" \
    "$GAME_DIR/kaperwind" "$folder/"
  (cd "$folder" && DISPLAY=$DISP SDL_AUDIODRIVER=dummy exec ./kaperwind) >"$folder.log" 2>&1 &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
  wait_window "$MENU_TITLE" 30 >/dev/null
}

stop_game() {
  kill -KILL "$GAME_PID" 2>/dev/null || true
  { wait "$GAME_PID"; } 2>/dev/null || true
}

cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; } # utime + stime

# open_setup: Schnelles Spiel > Deathmatch; sets SETUP.
open_setup() {
  menu_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  menu_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
  SETUP=$(find_window Deathmatch)
}

start_match() { # "Spiel Starten", then the countdown's 3 s and a second more
  click_until "Spiel Starten" "$SETUP" $((370 + 72)) $((295 + 15)) 5 window_gone Deathmatch
  MATCH=$(wait_window Kaperwind 30)
  sleep 5
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
}

# measure <what>: frames per second and CPU shares over the measured time.
measure() {
  local tick game0 server0 game1 server1 frames seconds rate
  tick=$(getconf CLK_TCK)
  game0=$(cpu_ticks "$GAME_PID") server0=$(cpu_ticks "$XVFB_PID")
  read -r frames seconds rate < <(DISPLAY=$DISP "$COUNTER" "$MATCH" "$SECONDS_MEASURED")
  game1=$(cpu_ticks "$GAME_PID") server1=$(cpu_ticks "$XVFB_PID")
  awk -v what="$1" -v size="$SIZE" -v rate="$rate" -v g=$((game1 - game0)) -v s=$((server1 - server0)) \
    -v t="$tick" -v secs="$seconds" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
      printf "| %s | %s | %.1f | %.1f %% | %.1f %% | %s |\n", size, what, rate, 100 * g / t / secs, 100 * s / t / secs, load }'
}

# Both players sail and fire: forward held, the broadsides pressed and let
# go in turn (a side reloads only while its key is up).
fire_loop() {
  xdo keydown w Up
  while :; do
    xdo keydown v b KP_1 KP_2
    sleep 0.4
    xdo keyup v b KP_1 KP_2
    sleep 0.4
  done
}

main() {
  start_screen "$SIZE"
  say "| desktop | match | frames/s | CPU game | CPU X server | load |"
  say "|---|---|---|---|---|---|"
  start_game
  open_setup
  start_match
  measure "light (1 against 1)"
  stop_game

  start_game
  open_setup
  click "$SETUP" $((10 + 80 - 8)) $((255 + 6))   # Spieleranzahl 2
  sleep 0.3
  local i
  for i in 1 2 3 4; do click "$SETUP" $((105 + 80 - 8)) $((255 + 6)); done   # Gegneranzahl 5
  click "$SETUP" $((205 + 55)) $((255 + 12))     # Schwierigkeit: open the list, pick "Schwer"
  xdo key Down Down Return
  sleep 0.3
  start_match
  fire_loop &
  local firing=$!
  sleep 3 # the first broadsides in the air
  measure "heavy (2 against 5, firing)"
  kill "$firing"
  xdo keyup w Up v b KP_1 KP_2 2>/dev/null || true
  stop_game
}

main
