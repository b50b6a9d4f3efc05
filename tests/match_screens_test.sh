#!/usr/bin/env bash
# The match on the screens players have: the real program under Xvfb
# (without GLX, so our own frame), driven with xdotool into a Deathmatch on
# each screen. The match window covers the primary monitor alone, at its
# place; the 1680 x 1050 field keeps its shape, centred, black around; on
# 4K every frame pixel is a 2 x 2 square.
#
#   bash tests/match_screens_test.sh <game folder> [<kaperwind program>]
#
# KAPERWIND_SHOTS=<dir> saves the README's picture of a 16:9 match there
# (match-16x9.jpg).
set -euo pipefail

GAME_DIR=$(cd "${1:?usage: match_screens_test.sh <game folder> [<kaperwind program>]}" && pwd)
PROGRAM=$(realpath "${2:-$GAME_DIR/kaperwind}")
SHOTS=${KAPERWIND_SHOTS:-}
FIELD_W=1680 FIELD_H=1050
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-screens.XXXXXX")
ROW="start"
PIDS=()
DISP=""
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# monitor <xrandr --setmonitor arguments>: a RandR monitor on the screen.
monitor() { DISPLAY=$DISP xrandr --setmonitor "$@" || fail "xrandr --setmonitor $*"; }

# start_game: the program in a fresh copy of the game folder; sets GAME_PID.
start_game() {
  local folder=$WORK/game${#PIDS[@]} asan=${ASAN_OPTIONS:-}
  mkdir -p "$folder"
  cp -r "$GAME_DIR/Data" "$GAME_DIR/Kaperwind-SchiffDaten.ini" "$GAME_DIR/Kaperwind-Highscore.prefs" "$folder/"
  cp "$PROGRAM" "$folder/kaperwind"
  # As in e2e_test.sh: fast stacks, leaks left to the unit tests.
  [ -z "$asan" ] || asan="$asan:fast_unwind_on_malloc=1:detect_leaks=0"
  (cd "$folder" && DISPLAY=$DISP SDL_AUDIODRIVER=dummy ASAN_OPTIONS=$asan exec ./kaperwind) >"$folder.log" 2>&1 &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
}

stop_screen() { # the game and its Xvfb, by their ids
  local pid
  for pid in "$GAME_PID" "$XVFB_PID"; do
    kill -KILL "$pid" 2>/dev/null || true
    { wait "$pid"; } 2>/dev/null || true
  done
}

# Where the field must stand in the match window: "x y w h".
FIELD_AREA=""

in_area() { # <x> <y> <w> <h> of the field: the crop on the screen
  local ax ay aw ah
  read -r ax ay aw ah <<<"$FIELD_AREA"
  echo "$(($3 * aw / FIELD_W))x$(($4 * ah / FIELD_H))+$((MX + ax + $1 * aw / FIELD_W))+$((MY + ay + $2 * ah / FIELD_H))"
}

sea_in_the_middle() { # the middle of the field is sea blue on average
  local r g b
  grab "$WORK/screen.miff"
  read -r r g b < <(mean_rgb "$WORK/screen.miff" "$(in_area 440 275 800 500)")
  [ "$b" -gt 180 ] && [ "$b" -gt $((r + 100)) ] && [ "$b" -gt $((g + 40)) ]
}

# deathmatch: Schnelles Spiel > Deathmatch > Spiel Starten; waits for the
# match window and sets MATCH MX MY MW MH.
deathmatch() {
  local setup
  wait_window "$MENU_TITLE" 30 >/dev/null
  menu_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  menu_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
  setup=$(find_window Deathmatch)
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_gone Deathmatch
  MATCH=$(wait_window Kaperwind 30)
  geometry "$MATCH"
  MX=$WX MY=$WY MW=$WW MH=$WH
}

# black <crop>: every pixel there is black (an empty crop is too).
black() {
  local lit
  [ "${1%%x*}" != 0 ] && [ "$(cut -dx -f2 <<<"${1%%+*}")" != 0 ] || return 0
  lit=$(convert "$WORK/screen.miff" -crop "$1" +repage -fill white +opaque black -fill black -opaque black \
    -format '%[fx:mean*w*h]' info: | awk '{ printf "%d\n", $1 + 0.5 }')
  [ "$lit" -eq 0 ] || fail "$lit pixels not black in $1"
}

# check_match <window x y w h> <field area x y w h>: the match window where
# it belongs, the sea in the middle of the field, black around it.
check_match() {
  local wx=$1 wy=$2 ww=$3 wh=$4 ax ay aw ah
  FIELD_AREA="$5 $6 $7 $8"
  read -r ax ay aw ah <<<"$FIELD_AREA"
  deathmatch
  [ "$MX $MY $MW $MH" = "$wx $wy $ww $wh" ] ||
    fail "the match window is ${MW}x${MH}+$MX+$MY, not ${ww}x${wh}+$wx+$wy"
  poll 60 sea_in_the_middle || fail "no sea in the middle of the field"
  black "${ax}x${wh}+$MX+$MY"                                   # left
  black "$((ww - ax - aw))x${wh}+$((MX + ax + aw))+$MY"         # right
  black "${ww}x${ay}+$MX+$MY"                                   # above
  black "${ww}x$((wh - ay - ah))+$MX+$((MY + ay + ah))"         # below
  say "   the match window ${MW}x${MH}+$MX+$MY; the field ${aw}x${ah} at $ax,$ay in it, black around, the sea in the middle"
}

# field_edges_shown: the field's outermost columns and rows are not black.
field_edges_shown() {
  local ax ay aw ah crop r g b
  read -r ax ay aw ah <<<"$FIELD_AREA"
  for crop in "1x${ah}+$((MX + ax))+$((MY + ay))" "1x${ah}+$((MX + ax + aw - 1))+$((MY + ay))" \
    "${aw}x1+$((MX + ax))+$((MY + ay))" "${aw}x1+$((MX + ax))+$((MY + ay + ah - 1))"; do
    read -r r g b < <(mean_rgb "$WORK/screen.miff" "$crop")
    [ $((r + g + b)) -gt 150 ] || fail "the field's edge $crop is dark ($r $g $b): not where it belongs"
  done
}

two_monitors() { # <primary: LEFT or RIGHT>
  row "two monitors on a 3840 x 1080 screen, the $1 one primary"
  start_screen 3840x1080
  if [ "$1" = LEFT ]; then
    monitor '*LEFT' 1920/508x1080/286+0+0 none
    monitor RIGHT 1920/508x1080/286+1920+0 none
    start_game
    check_match 0 0 1920 1080 96 0 1728 1080
  else
    monitor LEFT 1920/508x1080/286+0+0 none
    monitor '*RIGHT' 1920/508x1080/286+1920+0 none
    start_game
    check_match 1920 0 1920 1080 96 0 1728 1080
  fi
  field_edges_shown
  stop_screen
}

one_screen() { # <WxH> <field area x y w h> <what>
  row "one $6 screen, $1"
  start_screen "$1"
  start_game
  check_match 0 0 "${1%x*}" "${1#*x}" "$2" "$3" "$4" "$5"
  field_edges_shown
}

sixteen_by_nine() {
  one_screen 1920x1080 96 0 1728 1080 "16:9"
  if [ -n "$SHOTS" ]; then # after the countdown, ships and bars on the sea
    poll 20 countdown_gone || true
    grab "$WORK/match-16x9.miff"
    mkdir -p "$SHOTS"
    convert "$WORK/match-16x9.miff" -crop "${MW}x${MH}+$MX+$MY" +repage -resize 960x540 -strip \
      -quality 80 "$SHOTS/match-16x9.jpg"
  fi
  stop_screen
}

countdown_gone() { # no countdown blue left in the middle of the field
  grab "$WORK/screen.miff"
  [ "$(count "$WORK/screen.miff" "$(in_area 640 325 400 400)" 'rgb(0,0,135)' 8)" -lt 30 ]
}

# On 4K every frame pixel is a 2 x 2 square: the field equals itself
# sampled down to every other pixel and back up.
four_k() {
  local crop differing
  one_screen 3840x2160 240 30 3360 2100 "4K"
  crop="3360x2100+$((MX + 240))+$((MY + 30))"
  convert "$WORK/screen.miff" -crop "$crop" +repage "$WORK/field.png"
  convert "$WORK/field.png" -sample 50% -sample 200% "$WORK/resampled.png"
  # compare exits 1 when the pictures differ: the count is what matters.
  differing=$({ compare -metric AE "$WORK/field.png" "$WORK/resampled.png" null: 2>&1 || true; } |
    awk '{ printf "%d\n", $1 }')
  [ "$differing" -eq 0 ] || fail "$differing pixels of the 4K field are not part of a 2 x 2 square"
  [ "$(spread "$WORK/screen.miff" "$(in_area 0 0 $FIELD_W $FIELD_H)")" -gt 5 ] || fail "the 4K field is flat"
  say "   every pixel of the 3360x2100 field is one of a 2 x 2 square"
  stop_screen
}

main() {
  local started=$SECONDS
  two_monitors LEFT
  two_monitors RIGHT
  sixteen_by_nine
  one_screen 2560x1080 416 0 1728 1080 "21:9"
  stop_screen
  one_screen 1680x1050 0 0 1680 1050 "16:10"
  stop_screen
  four_k
  say "PASS: all 6 rows in $((SECONDS - started)) s"
}

main
