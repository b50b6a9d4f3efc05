#!/usr/bin/env bash
# Kaperwind end to end: starts the real program in a copy of its working
# folder and plays it as a player does, with xdotool clicks and keys on the
# real windows, checking screenshots (no OCR: window titles, sizes, places,
# colours and regions that change).
#
#   bash tests/e2e_test.sh <game folder> [<kaperwind program>]
#
# By default everything runs on private Xvfb displays. To show the game on
# your own screen:  KAPERWIND_E2E_DISPLAY=$DISPLAY bash tests/e2e_test.sh build/game
# (the LAN client still runs on a private display). KAPERWIND_SHOTS=<dir>
# saves the README's pictures there (menu.png, match.png).
set -euo pipefail

GAME_DIR=$(cd "${1:?usage: e2e_test.sh <game folder> [<kaperwind program>]}" && pwd)
PROGRAM=$(realpath "${2:-$GAME_DIR/kaperwind}")
TEST_DATA=$(cd "$(dirname "$0")/data" && pwd)
SHOTS=${KAPERWIND_SHOTS:-}
FIELD_W=1680 FIELD_H=1050 # the match's drawing surface
LAN_PORT=6700
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-e2e.XXXXXX")
ROW="start"
PIDS=()     # programs and X servers started here, ended by id at exit
DISP=""     # the display the helpers below talk to

# ---------------------------------------------------------------- basics

say() { printf '%s\n' "$*"; }

fail() {
  say "FAIL [$ROW]: $*" >&2
  grab "$WORK/failure.png" 2>/dev/null || true
  local log
  for log in "$WORK"/*.log; do # what the programs printed, for the test log
    [ -s "$log" ] && say "--- $(basename "$log"):" >&2 && tail -n 30 "$log" >&2
  done
  say "screenshots and program output kept in $WORK" >&2
  touch "$WORK/.keep" # also when failing inside $(...)
  exit 1
}

cleanup() {
  local pid child
  DISPLAY=$DISP xdotool keyup w d >/dev/null 2>&1 || true
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    pid=${PIDS[i]}
    # SDL's message box runs in a child of the game; SDL turns a plain
    # kill into a close request, which a match ignores.
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do kill -KILL "$child" 2>/dev/null || true; done
    kill -KILL "$pid" 2>/dev/null || true
    { wait "$pid"; } 2>/dev/null || true
  done
  [ -e "$WORK/.keep" ] || rm -rf "$WORK"
}
trap cleanup EXIT

row() {
  [ -n "${ROW_START:-}" ] && say "   ($(($(now_ms) - ROW_START)) ms)"
  ROW=$1 ROW_START=$(now_ms)
  say "== $1"
}

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# poll <seconds> <command...>: true as soon as the command succeeds.
poll() {
  local end=$(($(now_ms) + $1 * 1000))
  shift
  while :; do
    if "$@"; then return 0; fi
    [ "$(now_ms)" -ge $end ] && return 1
    sleep 0.1
  done
}

# ---------------------------------------------------------------- X side

start_xvfb() { # sets XVFB to the new display's name
  local fd_file="$WORK/xvfb.${#PIDS[@]}"
  Xvfb -displayfd 3 -screen 0 ${FIELD_W}x${FIELD_H}x24 -dpi 96 -nolisten tcp -noreset \
    3>"$fd_file" >"$fd_file.log" 2>&1 &
  PIDS+=($!)
  poll 10 test -s "$fd_file" || fail "Xvfb did not start"
  XVFB=":$(head -n1 "$fd_file")"
}

xdo() { DISPLAY=$DISP xdotool "$@"; }
grab() { DISPLAY=$DISP import -window root "$@"; }

# find_window <exact title>: the id of a visible window with that title.
# Read from xwininfo: xdotool's search misses titles set only as UTF-8.
find_window() {
  local id
  for id in $(DISPLAY=$DISP xwininfo -root -tree 2>/dev/null |
    awk -v title=" \"$1\": " 'index($0, title) { print $1 }'); do
    if DISPLAY=$DISP xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo $((id))
      return 0
    fi
  done
}

window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }

wait_window() { # <title> <seconds>: prints its id
  poll "$2" window_shown "$1" || fail "no window \"$1\""
  find_window "$1"
}

# geometry <window>: sets WX WY WW WH.
geometry() {
  # shellcheck disable=SC2034 # all set by the eval below
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdo getwindowgeometry --shell "$1")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

# click <window> <x> <y>: a left click at a point of the window's client
# area, slowly: clicks sent too fast under bare Xvfb get lost. (No --sync
# on the move: it waits for a motion that never comes when the pointer is
# there already.)
click() {
  geometry "$1"
  xdo mousemove $((WX + $2)) $((WY + $3))
  sleep 0.1
  xdo click 1
  sleep 0.15
}

# click_until <what> <window> <x> <y> <seconds> <condition...>: clicks
# again when the click had no visible effect.
click_until() {
  local what=$1 window=$2 x=$3 y=$4 limit=$5
  shift 5
  for _ in 1 2 3; do
    click "$window" "$x" "$y"
    if poll "$limit" "$@"; then return 0; fi
  done
  fail "clicking \"$what\" had no effect"
}

press() { # a key held long enough for one frame of the game to see it
  xdo keydown "$1"
  sleep 0.15
  xdo keyup "$1"
}

# ---------------------------------------------------------------- pictures

# Regions are given in the coordinates of a window's client area (after
# geometry) or of the 1680 x 1050 match surface, stretched to the match
# window (after match_window).
crop_of() { echo "${3}x${4}+$((WX + $1))+$((WY + $2))"; }

field_crop() { # <x> <y> <w> <h> on the match surface
  echo "$(($3 * MW / FIELD_W))x$(($4 * MH / FIELD_H))+$((MX + $1 * MW / FIELD_W))+$((MY + $2 * MH / FIELD_H))"
}

# Masks: the pixels of about one colour become white, all others black.
mask() { # <image> <crop> <colour> <fuzz%> <out>
  convert "$1" -crop "$2" +repage -fuzz "$4%" -fill black +opaque "$3" -fill white -opaque "$3" "$5"
}

count() { # <image> <crop> <colour> <fuzz%>: how many pixels of about that colour
  mask "$1" "$2" "$3" "$4" miff:- | convert - -format '%[fx:mean*w*h]' info: |
    awk '{ printf "%d\n", $1 + 0.5 }'
}

# box_of <image> <crop> <colour> <fuzz%>: "x y w h" of those pixels within
# the crop, or "0 0 0 0" when there are none.
box_of() {
  local w h x y
  read -r w h x y < <(mask "$1" "$2" "$3" "$4" miff:- |
    convert - -bordercolor black -border 1 -trim -format '%w %h %X %Y\n' info: 2>/dev/null | tr -d +)
  if [ "$w" -le 1 ] && [ "$h" -le 1 ]; then echo "0 0 0 0"; else echo "$((x - 1)) $((y - 1)) $w $h"; fi
}

mean_rgb() { # <image> <crop>: the average colour as "r g b" (0-255)
  convert "$1" -crop "$2" +repage -scale '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:
}

spread() { # <image> <crop>: standard deviation of the grey values (0-255)
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:int(255*standard_deviation)]\n' info:
}

differ() { # <image> <image> [<crop>]: how many pixels differ
  local crop=${3:-}
  convert "$1" ${crop:+-crop "$crop"} +repage "$WORK/differ1.miff"
  convert "$2" ${crop:+-crop "$crop"} +repage "$WORK/differ2.miff"
  compare -metric AE -fuzz 3% "$WORK/differ1.miff" "$WORK/differ2.miff" null: 2>&1 |
    awk '{ printf "%d\n", $1 }'
}

# text_lines <image> <crop>: lines of dark text in a light area (runs of
# pixel rows that hold any dark pixel).
text_lines() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 45% -negate -scale "1x$(cut -dx -f2 <<<"${2%%+*}")!" \
    -depth 8 txt:- | awk -F'[(),]' 'NR > 1 { ink = ($4 + 0 > 0); if (ink && !was) n++; was = ink } END { print n + 0 }'
}

keep_shot() { # <image> <name> [<crop>]: a small PNG for the README
  [ -n "$SHOTS" ] || return 0
  mkdir -p "$SHOTS"
  # 128 colours keep the busy sea at a few hundred kilobytes.
  convert "$1" ${3:+-crop "$3"} +repage -resize '840x525>' -depth 8 +dither -colors 128 -strip "$SHOTS/$2"
}

# action_crop <image>: the part of the match screen that holds every ship
# (its health bar, the label over it, its picture under it), 16 : 10.
action_crop() {
  local x y w h grow
  read -r x y w h < <(box_of "$1" "${MW}x${MH}+$MX+$MY" 'rgb(0,255,0)' 6)
  x=$((x - 80)) y=$((y - 60)) w=$((w + 160)) h=$((h + 60 + 200))
  if [ $((w * 10)) -gt $((h * 16)) ]; then
    grow=$((w * 10 / 16 - h)) && y=$((y - grow / 2)) && h=$((h + grow))
  else
    grow=$((h * 16 / 10 - w)) && x=$((x - grow / 2)) && w=$((w + grow))
  fi
  w=$((w > MW ? MW : w)) h=$((h > MH ? MH : h))
  x=$((x < 0 ? 0 : x > MW - w ? MW - w : x))
  y=$((y < 0 ? 0 : y > MH - h ? MH - h : y))
  echo "${w}x${h}+$((MX + x))+$((MY + y))"
}

# ---------------------------------------------------------------- the game

copy_game() { # <folder>: a fresh working folder with the program
  mkdir -p "$1"
  cp -r "$GAME_DIR/Data" "$GAME_DIR/Kaperwind-SchiffDaten.ini" "$GAME_DIR/Kaperwind-Highscore.prefs" "$1/"
  cp "$PROGRAM" "$1/kaperwind"
}

start_game() { # <folder> <display>: sets GAME_PID
  # Under AddressSanitizer, unwinding slowly on every malloc deadlocks in the
  # JIT of Mesa's llvmpipe, which draws the real match window (libgcc's
  # unwinder lock, taken again through the malloc hook). Fast stacks are
  # too short for the leak suppressions of system libraries, so leaks are
  # left to the unit tests here; memory errors still end the program.
  local asan=${ASAN_OPTIONS:-}
  [ -z "$asan" ] || asan="$asan:fast_unwind_on_malloc=1:detect_leaks=0"
  (cd "$1" && DISPLAY=$2 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=$asan exec ./kaperwind) >"$1.log" 2>&1 &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
}

program_ended() { # <pid>: gone, or a zombie waiting to be reaped
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}

MENU_TITLE="Kaperwind 2 - Build 18"
# Centres of the buttons on the main menu's pages (the pages sit at x 250;
# the main page's buttons are 35 apart from y 4, "Beenden" and "Zurück" at 144).
BUTTON_X=$((250 + 4 + 72))
button_y() { echo $(($1 + 15)); }
SCHNELLES_SPIEL=4 LAN_GAME=39 EINSTELLUNGEN=109 BEENDEN=144
DEATHMATCH=24 HIGHSCORES=94 SERVER_ERSTELLEN=24 SERVER_BEITRETEN=59 ZURUECK=144
# A point that is grey on the main page ("Schnelles Spiel") and black on the
# two other pages (beside their titles).
PAGE_PROBE_X=262 PAGE_PROBE_Y=10

page_probe() { # prints the grey value (0-255) at the probe
  local menu
  menu=$(find_window "$MENU_TITLE")
  [ -n "$menu" ] || return 1
  geometry "$menu"
  grab -crop "1x1+$((WX + PAGE_PROBE_X))+$((WY + PAGE_PROBE_Y))" "$WORK/probe.miff"
  convert "$WORK/probe.miff" +repage -colorspace Gray -format '%[fx:int(255*p{0,0})]\n' info:
}
on_main_page() { local grey; grey=$(page_probe) && [ "$grey" -gt 150 ]; }
on_other_page() { local grey; grey=$(page_probe) && [ "$grey" -lt 40 ]; }

menu_button() { # <what> <y of the button> <condition...>
  local menu what=$1 y
  y=$(button_y "$2")
  shift 2
  menu=$(find_window "$MENU_TITLE")
  [ -n "$menu" ] || fail "the main menu is gone"
  click_until "$what" "$menu" "$BUTTON_X" "$y" 3 "$@"
}

# match_window: waits for the match window and its first frame (loading
# the sea takes a while; until then the window shows what lay under it);
# sets MATCH MX MY MW MH.
match_window() {
  MATCH=$(wait_window Kaperwind 20)
  use_match "$MATCH"
  poll 60 sea_shown || fail "the match window shows no sea"
}

sea_shown() { # the field is blue on average
  local r g b
  grab "$WORK/field.miff"
  read -r r g b < <(mean_rgb "$WORK/field.miff" "$(field_crop 0 0 $FIELD_W $FIELD_H)")
  [ "$b" -gt 180 ] && [ "$b" -gt $((r + 100)) ] && [ "$b" -gt $((g + 40)) ]
}

use_match() { # <window>: the match window the field helpers look at
  MATCH=$1
  geometry "$MATCH"
  MX=$WX MY=$WY MW=$WW MH=$WH
}

no_match_window() { window_gone Kaperwind; }

# The other window titled "Kaperwind" is the question box: SDL's own box,
# or FLTK's when SDL cannot show one.
question_box() {
  local id
  for id in $(DISPLAY=$DISP xwininfo -root -tree 2>/dev/null | awk '/ "Kaperwind": / { print $1 }'); do
    [ $((id)) -ne "$MATCH" ] || continue
    if DISPLAY=$DISP xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo $((id))
      return 0
    fi
  done
  return 1
}
question_open() { question_box >/dev/null; }
question_closed() { ! question_box >/dev/null; }

# ask_question <what>: Escape in the match brings up the box.
ask_question() {
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  press Escape
  poll 5 question_open || fail "no question box \"$1\" after Escape"
  BOX_KIND="SDL's box"
  DISPLAY=$DISP xprop -id "$(question_box)" WM_CLASS 2>/dev/null | grep -q FLTK && BOX_KIND="FLTK's box"
  return 0
}

# answer_question <Escape|Return>: Escape means "Nein", Return "Ja".
answer_question() {
  xdo windowfocus --sync "$(question_box)" 2>/dev/null || true
  sleep 0.2
  press "$1"
  poll 5 question_closed || fail "the question box did not close on $1"
}

# The digit of the start countdown, in its colour, around the centre.
COUNTDOWN_COLOUR='rgb(0,0,135)'
countdown_mask() { # <out>: grabs the middle of the field
  grab -crop "$(field_crop 640 325 400 400)" +repage "$WORK/middle.miff"
  mask "$WORK/middle.miff" "$(field_crop 0 0 400 400 | sed 's/+.*//')+0+0" "$COUNTDOWN_COLOUR" 8 "$1"
}
countdown_pixels() { # <mask>
  convert "$1" -format '%[fx:mean*w*h]' info: | awk '{ printf "%d\n", $1 + 0.5 }'
}
# A digit stands upright (the list selection of a menu window that the
# match window has not painted over yet does not).
countdown_shown() {
  local w h
  countdown_mask "$WORK/digit.miff"
  read -r _ _ w h < <(box_of "$WORK/digit.miff" "$(identify -format '%wx%h' "$WORK/digit.miff")+0+0" white 1)
  [ "$(countdown_pixels "$WORK/digit.miff")" -gt 300 ] && [ $((h * 10)) -gt $((w * 12)) ]
}
countdown_over() { countdown_mask "$WORK/digit.miff" && [ "$(countdown_pixels "$WORK/digit.miff")" -lt 30 ]; }

# The head-up display: red reload bars under a green health bar under a
# white label, at (x + 37, y - 33) and below for a ship at (x, y).
reload_bars() { box_of "$1" "$(field_crop "$2" "$3" "$4" "$5")" 'rgb(255,0,0)' 6; } # <image> <x y w h>
label_box() { box_of "$1" "$(field_crop "$2" "$3" "$4" "$5")" white 5; }
label_pixels() { count "$1" "$(field_crop "$2" "$3" "$4" "$5")" white 5; }
health_pixels() { count "$1" "$(field_crop "$2" "$3" "$4" "$5")" 'rgb(0,255,0)' 6; }

ship_hud_shown() { # <image> <x> <y>: label and health bar of a ship at its start place
  [ "$(label_pixels "$1" $(($2 + 37)) $(($3 - 35)) 130 16)" -gt 40 ] &&
    [ "$(health_pixels "$1" $(($2 + 37)) $(($3 - 18)) 76 16)" -gt 400 ]
}

# Player 1 starts at (5, 5): its label is above the screen's edge, its
# reload bars show. hud_of_player1 <image>: "x y" of its bars on the field.
hud_of_player1() {
  local x y w h
  read -r x y w h < <(reload_bars "$1" 0 0 700 500)
  [ "$w" -gt 40 ] || return 1
  echo "$((x * FIELD_W / MW)) $((y * FIELD_H / MH))"
}

sea_moves() { # two pictures a moment apart differ away from the ships
  grab "$WORK/sea1.miff"
  sleep 0.3
  grab "$WORK/sea2.miff"
  [ "$(differ "$WORK/sea1.miff" "$WORK/sea2.miff" "$(field_crop 200 200 600 250)")" -gt 5000 ]
}

# ---------------------------------------------------------------- rows

check_menu_appears() {
  row "1 main menu"
  local menu sw sh tolerance=1 r g b y
  menu=$(wait_window "$MENU_TITLE" 20)
  geometry "$menu"
  [ "$WW" -eq 405 ] && [ "$WH" -eq 180 ] || fail "main menu is ${WW}x${WH}, not 405x180"
  read -r sw sh < <(xdo getdisplaygeometry)
  [ -n "${KAPERWIND_E2E_DISPLAY:-}" ] && tolerance=40 # a window manager may move it a little
  local cx=$(((sw - 405) / 2)) cy=$(((sh - 180) / 2))
  [ ${WX#-} -le $((cx + tolerance)) ] && [ $WX -ge $((cx - tolerance)) ] &&
    [ $WY -le $((cy + tolerance)) ] && [ $WY -ge $((cy - tolerance)) ] ||
    fail "main menu at $WX,$WY, not centred at $cx,$cy"
  poll 10 menu_picture_drawn || fail "no picture in the main menu"
  # A warm evening sky over the sea.
  read -r r g b < <(mean_rgb "$WORK/menu.miff" "$(crop_of 0 0 250 90)")
  [ "$r" -gt "$b" ] || fail "the picture's sky is not warm (mean $r $g $b)"
  # Five light buttons, black between them.
  for y in $SCHNELLES_SPIEL $LAN_GAME 74 $EINSTELLUNGEN $BEENDEN; do
    read -r r g b < <(mean_rgb "$WORK/menu.miff" "$(crop_of 258 $((y + 5)) 8 20)")
    [ "$r" -gt 150 ] && [ "$g" -gt 150 ] && [ "$b" -gt 150 ] || fail "no button at y $y ($r $g $b)"
    read -r r g b < <(mean_rgb "$WORK/menu.miff" "$(crop_of 258 $((y + 32)) 140 1)")
    [ "$r" -lt 30 ] && [ "$g" -lt 30 ] && [ "$b" -lt 30 ] || fail "no black gap under the button at y $y"
  done
  on_main_page || fail "the main page is not shown"
  keep_shot "$WORK/menu.miff" menu.png "$(crop_of 0 0 405 180)"
  say "   405x180 at $WX,$WY (centred), picture and five buttons"
}

menu_picture_drawn() {
  grab "$WORK/menu.miff"
  [ "$(spread "$WORK/menu.miff" "$(crop_of 0 0 250 180)")" -gt 30 ]
}

start_deathmatch() {
  row "2 Schnelles Spiel > Deathmatch > Spiel Starten"
  local setup sw sh sx sy
  menu_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  menu_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
  setup=$(find_window Deathmatch)
  geometry "$setup"
  sx=$WX sy=$WY
  [ "$WW" -eq 521 ] && [ "$WH" -eq 330 ] || fail "set-up window is ${WW}x${WH}"
  centred_on_menu "$sx" "$sy" 521 330 || fail "the set-up window is not centred on the main menu"
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_gone Deathmatch
  match_window
  read -r sw sh < <(xdo getdisplaygeometry)
  [ "$MX" -eq 0 ] && [ "$MY" -eq 0 ] && [ "$MW" -eq "$sw" ] && [ "$MH" -eq "$sh" ] ||
    fail "match window ${MW}x${MH}+$MX+$MY does not cover the ${sw}x${sh} screen"
  say "   the match window covers the screen"
  check_countdown
  check_match_picture
}

centred_on_menu() { # <x> <y> <w> <h> of a dialog
  local ox oy
  geometry "$(find_window "$MENU_TITLE")"
  ox=$((WX + (405 - $3) / 2)) oy=$((WY + (180 - $4) / 2))
  [ $(($1 - ox)) -le 1 ] && [ $((ox - $1)) -le 1 ] && [ $(($2 - oy)) -le 1 ] && [ $((oy - $2)) -le 1 ]
}

# The digits 3, 2 and 1 stand a second each, then the countdown is gone.
check_countdown() {
  local first now gone=0 changes=0 previous
  poll 20 countdown_shown || fail "no countdown digit in the middle"
  first=$(now_ms)
  grab "$WORK/countdown.miff"
  previous="$WORK/digit0.miff"
  cp "$WORK/digit.miff" "$previous"
  while now=$(now_ms) && [ $((now - first)) -lt 6000 ]; do
    countdown_mask "$WORK/digit.miff"
    if [ "$(countdown_pixels "$WORK/digit.miff")" -lt 30 ]; then
      gone=$now
      break
    fi
    if [ "$(differ "$previous" "$WORK/digit.miff")" -gt 400 ]; then # another digit
      changes=$((changes + 1))
      previous="$WORK/digit$changes.miff"
      cp "$WORK/digit.miff" "$previous"
    fi
    sleep 0.1
  done
  [ "$gone" -gt 0 ] || fail "the countdown digit did not go away"
  [ "$changes" -ge 1 ] || fail "the countdown digit never changed"
  [ $((gone - first)) -ge 1500 ] || fail "the countdown lasted only $((gone - first)) ms"
  say "   countdown seen for $((gone - first)) ms, $((changes + 1)) different digits, then gone"
}

check_match_picture() { # on the picture taken during the countdown
  local img="$WORK/countdown.miff" r g b
  read -r r g b < <(mean_rgb "$img" "$(field_crop 0 0 $FIELD_W $FIELD_H)")
  poll 3 sea_moves || fail "the sea does not move"
  # Enemy 1 at its start place (1525, 895): "CPU 1 - Leicht" and its bars.
  ship_hud_shown "$img" 1525 895 || fail "no label and health bar over CPU 1"
  CPU_LABEL_WIDTH=$(label_box "$img" 1562 860 130 16 | cut -d' ' -f3)
  hud_of_player1 "$img" >/dev/null || fail "no reload bars over player 1"
  say "   sea blue ($r $g $b) and moving; CPU 1 labelled, player 1 has its bars"
}

# sail_player1: W and D held together for a moment, then W alone (turning
# all the time would circle the ship off the left edge), until player 1's
# bars have moved 60 pixels and its label is clear of the top edge. Sets
# FROM ("x y" of the bars on the field before).
sail_player1() {
  local bx by nx ny start moved=0
  grab "$WORK/before.miff"
  read -r bx by < <(hud_of_player1 "$WORK/before.miff") || fail "player 1 not found"
  nx=$bx ny=$by
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  xdo keydown w d
  sleep 0.6
  xdo keyup d
  start=$(now_ms)
  while [ $(($(now_ms) - start)) -lt 60000 ]; do
    sleep 0.3
    grab "$WORK/after.miff"
    read -r nx ny < <(hud_of_player1 "$WORK/after.miff" || echo "$bx $by")
    if [ $(((nx - bx) * (nx - bx) + (ny - by) * (ny - by))) -ge 3600 ] && [ "$ny" -ge 45 ]; then
      moved=1
      break
    fi
  done
  xdo keyup w
  [ "$moved" -eq 1 ] || fail "player 1 did not move (bars at $bx,$by, then $nx,$ny)"
  FROM="$bx $by"
}

sail_player() {
  row "3 hold W and D"
  local nx ny
  sail_player1
  # Clear of the top edge now: "Spieler 1" over its bars, narrower than
  # "CPU 1 - Leicht".
  grab "$WORK/sailing.miff"
  read -r nx ny < <(hud_of_player1 "$WORK/sailing.miff") || fail "player 1 lost after sailing"
  [ "$(label_pixels "$WORK/sailing.miff" $((nx - 2)) $((ny - 36)) 100 16)" -gt 40 ] ||
    fail "no label over player 1 after sailing"
  local width
  width=$(label_box "$WORK/sailing.miff" $((nx - 2)) $((ny - 36)) 100 16 | cut -d' ' -f3)
  [ "$CPU_LABEL_WIDTH" -gt $((width + 15)) ] ||
    fail "\"CPU 1 - Leicht\" ($CPU_LABEL_WIDTH px) is not wider than \"Spieler 1\" ($width px)"
  say "   player 1's bars moved from ${FROM/ /,} to $nx,$ny; its label shows"
  if [ -n "$SHOTS" ]; then # a broadside for the README's picture
    xdo keydown v b
    sleep 0.4
    xdo keyup v b
    grab "$WORK/broadside.miff"
    keep_shot "$WORK/broadside.miff" match.png "$(action_crop "$WORK/broadside.miff")"
  fi
}

leave_match() {
  row "4 Escape > Zum Hauptmenu? > No, then Yes"
  ask_question "Zum Hauptmenu?"
  answer_question Escape
  window_shown Kaperwind || fail "the match window went away after No"
  poll 3 sea_moves || fail "the match stands still after No"
  say "   No ($BOX_KIND): the match goes on"
  ask_question "Zum Hauptmenu?"
  answer_question Return
  poll 5 no_match_window || fail "the match window stayed after Yes"
  window_shown "$MENU_TITLE" || fail "no main menu after Yes"
  poll 5 on_other_page || fail "the main menu lost its quick-game page"
  say "   Yes: back in the main menu"
}

check_highscores() {
  row "5 Überlebenskampf Highscores"
  local title="Überlebenskampf Highscores" window hx hy lines left=0 width column=0
  menu_button "$title" $HIGHSCORES window_shown "$title"
  window=$(find_window "$title")
  geometry "$window"
  hx=$WX hy=$WY
  [ "$WW" -eq 580 ] && [ "$WH" -eq 300 ] || fail "highscore window is ${WW}x${WH}"
  centred_on_menu "$hx" "$hy" 580 300 || fail "the highscore window is not centred on the main menu"
  geometry "$window"
  sleep 0.3
  grab "$WORK/highscores.miff"
  # The list at (5, 5), 570 x 260: a title line and the example file's 3
  # entries, in each of the 5 columns (100, 150, 100, 80, 136 wide).
  lines=$(text_lines "$WORK/highscores.miff" "$(crop_of 8 8 564 254)")
  [ "$lines" -eq 4 ] || fail "the list shows $lines lines of text, not a title line and 3 entries"
  for width in 100 150 100 80 134; do
    column=$((column + 1))
    lines=$(text_lines "$WORK/highscores.miff" "$(crop_of $((5 + left + 4)) 8 $((width - 8)) 254)")
    [ "$lines" -eq 4 ] || fail "column $column shows $lines lines of text, not a title and 3 cells"
    left=$((left + width))
  done
  click_until "Ok" "$window" $((500 + 37)) $((270 + 12)) 3 window_gone "$title"
  say "   580x300, centred; 5 columns with a title and 3 entries each; Ok closes it"
}

DATA_FILE=Kaperwind-SchiffDaten.ini
VOLUME_KEY=$(printf 'Lautst\xe4rke') # the data file is Windows-1252

volume_in() { LC_ALL=C grep -a "^$VOLUME_KEY *=" "$1" | LC_ALL=C sed 's/.*= *//; s/\r$//'; }
other_lines() { LC_ALL=C grep -av "^$VOLUME_KEY *=" "$1"; }

volume_bar_moved() {
  grab "$WORK/settings-after.miff"
  [ "$(differ "$WORK/settings-before.miff" "$WORK/settings-after.miff" "$(crop_of 10 20 200 25)")" -gt 50 ]
}

change_volume() {
  row "6 Einstellungen: volume, Speichern"
  local file="$FOLDER/$DATA_FILE" old new window
  cp "$file" "$WORK/data-before.ini"
  old=$(volume_in "$file")
  menu_button "Zurück" $ZURUECK on_main_page
  menu_button "Einstellungen" $EINSTELLUNGEN window_shown Einstellungen
  window=$(find_window Einstellungen)
  geometry "$window"
  [ "$WW" -eq 220 ] && [ "$WH" -eq 220 ] || fail "settings window is ${WW}x${WH}"
  centred_on_menu "$WX" "$WY" 220 220 || fail "the settings window is not centred on the main menu"
  geometry "$window"
  sleep 0.3
  grab "$WORK/settings-before.miff"
  # The volume track bar (10, 20, 200 x 25): a click at its right end.
  click_until "the volume bar" "$window" 207 32 2 volume_bar_moved
  click_until "Speichern" "$window" $((115 + 50)) $((190 + 12)) 3 window_gone Einstellungen
  new=$(volume_in "$file")
  [ -n "$new" ] || fail "no \"Lautstärke\" in the data file after Speichern"
  [ "$new" != "$old" ] || fail "\"Lautstärke\" still $old after Speichern"
  [ "$new" -ge 90 ] && [ "$new" -le 100 ] || fail "\"Lautstärke\" is $new after a click at the bar's right end"
  diff <(other_lines "$WORK/data-before.ini") <(other_lines "$file") >"$WORK/data.diff" ||
    fail "Speichern changed other lines of the data file (see data.diff)"
  [ "$(wc -l <"$file")" -eq "$(wc -l <"$WORK/data-before.ini")" ] || fail "the data file lost or gained lines"
  cp "$file" "$WORK/data-saved.ini"
  say "   \"Lautstärke\" $old -> $new in the file, every other line kept"
}

# quit <pid>: "Beenden" on the main page; the program must end at once.
quit() {
  local menu clicked code=0 took
  menu=$(find_window "$MENU_TITLE")
  [ -n "$menu" ] || fail "no main menu to quit from"
  geometry "$menu"
  for _ in 1 2 3; do
    xdo mousemove $((WX + BUTTON_X)) $((WY + $(button_y $BEENDEN)))
    sleep 0.1
    clicked=$(now_ms)
    xdo click 1
    poll 2 program_ended "$1" && break
  done
  wait "$1" || code=$?
  took=$(($(now_ms) - clicked))
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
  [ "$took" -le 1000 ] || fail "the program took $took ms to end"
  QUIT_MS=$took
}

quit_game() {
  row "7 Beenden"
  on_main_page || fail "not on the main page"
  quit "$GAME_PID"
  (cd "$FOLDER" && find . -type f | sort) >"$WORK/files-after.txt"
  diff "$WORK/files-before.txt" "$WORK/files-after.txt" >"$WORK/files.diff" ||
    fail "files appeared or vanished: $(grep '^[<>]' "$WORK/files.diff" | tr '\n' ' ')"
  cmp -s "$FOLDER/$DATA_FILE" "$WORK/data-saved.ini" || fail "the data file changed after Speichern"
  cmp -s "$FOLDER/Kaperwind-Highscore.prefs" "$TEST_DATA/e2e_highscores.prefs" ||
    fail "the highscore file changed"
  say "   exit code 0 after $QUIT_MS ms; no stray files; data file as saved"
}

# ---------------------------------------------------------------- LAN

port_free() { ! ss -Hltn "sport = :$LAN_PORT" 2>/dev/null | grep -q .; }
port_held_by() { # without ss (iproute2) there is no telling
  ! command -v ss >/dev/null || ss -Hltnp "sport = :$LAN_PORT" 2>/dev/null | grep -q "pid=$1,"
}
waiting_text_shown() {
  grab "$WORK/waiting.miff"
  [ "$(label_pixels "$WORK/waiting.miff" 540 475 600 100)" -gt 300 ]
}

host_lan_game() { # on DISP: sets HOST_PID HOST_MATCH
  copy_game "$WORK/host"
  start_game "$WORK/host" "$DISP"
  HOST_PID=$GAME_PID
  wait_window "$MENU_TITLE" 20 >/dev/null
  menu_button " Lan Game" $LAN_GAME on_other_page
  menu_button "Server Erstellen" $SERVER_ERSTELLEN window_shown "Lan Server Erstellen"
  click_until "Spiel Starten" "$(find_window "Lan Server Erstellen")" $((370 + 72)) $((295 + 15)) 5 \
    window_gone "Lan Server Erstellen"
  match_window
  HOST_MATCH=$MATCH
  port_held_by "$HOST_PID" || fail "another program took port $LAN_PORT first"
  poll 20 waiting_text_shown || fail "the host shows no \"Warten auf Spieler\""
  ! sea_moves || fail "the host's match runs on without a client"
  say "   the host waits for its player, the match stands still"
}

join_lan_game() { # on DISP: sets CLIENT_PID CLIENT_MATCH
  local join
  copy_game "$WORK/client"
  start_game "$WORK/client" "$DISP"
  CLIENT_PID=$GAME_PID
  wait_window "$MENU_TITLE" 20 >/dev/null
  menu_button " Lan Game" $LAN_GAME on_other_page
  menu_button "Server Beitreten" $SERVER_BEITRETEN window_shown "Server Beitreten"
  join=$(find_window "Server Beitreten")
  click "$join" 75 30 # the "Servername" field
  xdo type --delay 60 127.0.0.1
  click_until "Beitreten" "$join" $((70 + 37)) $((105 + 12)) 5 window_gone "Server Beitreten"
  match_window
  CLIENT_MATCH=$MATCH
  say "   the client joined 127.0.0.1"
}

on_host() { DISP=$HOST_DISPLAY && use_match "$HOST_MATCH"; }
on_client() { DISP=$CLIENT_DISPLAY && use_match "$CLIENT_MATCH"; }

play_lan() {
  row "8 LAN: host and client"
  local side hx hy cx cy
  start_xvfb
  CLIENT_DISPLAY=$XVFB HOST_DISPLAY=$MAIN_DISPLAY
  if ! port_free; then # another test's server, for a moment
    say "   waiting for port $LAN_PORT"
    poll 120 port_free || fail "port $LAN_PORT stays busy"
  fi
  DISP=$HOST_DISPLAY
  host_lan_game
  DISP=$CLIENT_DISPLAY
  join_lan_game
  # The client's match starts with its countdown; the host's runs again.
  # Both show the ships: 0 the host's player at the top left, 1 the
  # client's ("Spieler 2") at the bottom right, 2 the computer enemy at the
  # bottom left (it may be under way already).
  on_client
  poll 10 countdown_shown || fail "no countdown on the client"
  grab "$WORK/lan-client.miff"
  on_host
  grab "$WORK/lan-host.miff"
  poll 3 sea_moves || fail "the host's match stands still after the client joined"
  for side in host client; do
    "on_$side"
    ship_hud_shown "$WORK/lan-$side.miff" 1525 895 || fail "the $side shows no \"Spieler 2\" over ship 1"
    [ "$(health_pixels "$WORK/lan-$side.miff" 0 525 840 525)" -gt 400 ] || fail "the $side shows no computer ship"
    hud_of_player1 "$WORK/lan-$side.miff" >/dev/null || fail "the $side does not show the host's ship"
  done
  say "   the client counts down; both show the host's ship, \"Spieler 2\" and the enemy"
  # The host's ship sails; the client sees it where the host has it.
  on_host
  poll 10 countdown_over || fail "the host's countdown did not end"
  sail_player1
  grab "$WORK/lan-host-sailed.miff"
  on_client
  grab "$WORK/lan-client-sailed.miff"
  on_host
  read -r hx hy < <(hud_of_player1 "$WORK/lan-host-sailed.miff") || fail "the host lost its ship"
  on_client
  read -r cx cy < <(hud_of_player1 "$WORK/lan-client-sailed.miff") || fail "the client lost the host's ship"
  [ $(((hx - cx) * (hx - cx) + (hy - cy) * (hy - cy))) -le 10000 ] ||
    fail "the client shows the host's ship at $cx,$cy, the host at $hx,$hy"
  [ "$(label_pixels "$WORK/lan-client-sailed.miff" $((cx - 2)) $((cy - 36)) 100 16)" -gt 40 ] ||
    fail "the client shows no label over the host's ship"
  say "   the host's ship sailed to $hx,$hy; the client shows it at $cx,$cy"
  # Both leave their match and quit.
  for side in client host; do
    "on_$side"
    ask_question "Zum Hauptmenu?"
    answer_question Return
    poll 5 no_match_window || fail "the $side's match window stayed after Yes"
    menu_button "Zurück" $ZURUECK on_main_page
    if [ $side = host ]; then quit "$HOST_PID"; else quit "$CLIENT_PID"; fi
  done
  say "   both left the match and quit with exit code 0"
}

# ---------------------------------------------------------------- main

main() {
  local started=$SECONDS
  if [ -n "${KAPERWIND_E2E_DISPLAY:-}" ]; then
    MAIN_DISPLAY=$KAPERWIND_E2E_DISPLAY
  else
    start_xvfb
    MAIN_DISPLAY=$XVFB
  fi
  DISP=$MAIN_DISPLAY
  FOLDER=$WORK/player
  copy_game "$FOLDER"
  cp "$TEST_DATA/e2e_highscores.prefs" "$FOLDER/Kaperwind-Highscore.prefs"
  (cd "$FOLDER" && find . -type f | sort) >"$WORK/files-before.txt"
  start_game "$FOLDER" "$MAIN_DISPLAY"

  check_menu_appears
  start_deathmatch
  sail_player
  leave_match
  check_highscores
  change_volume
  quit_game
  play_lan
  say "PASS: all 8 rows in $((SECONDS - started)) s"
}

main
