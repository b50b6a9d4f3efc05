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
# saves pictures there: the README's menu.png and broadside.png (a first
# broadside; the README's match picture is tools/match_picture.sh's).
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
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# ---------------------------------------------------------------- the game

copy_game() { # <folder> [<data file>]: a fresh working folder with the program
  mkdir -p "$1"
  cp -r "$GAME_DIR/Data" "$GAME_DIR/Kaperwind-SchiffDaten.ini" "$GAME_DIR/Kaperwind-Highscore.prefs" "$1/"
  [ -z "${2:-}" ] || cp "$2" "$1/Kaperwind-SchiffDaten.ini"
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

# ask_question <what>: Escape in the match brings up the box.
ask_question() {
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  press Escape
  poll 15 question_open || fail "no question box \"$1\" after Escape"
  BOX_KIND="SDL's box"
  DISPLAY=$DISP xprop -id "$(question_box)" WM_CLASS 2>/dev/null | grep -q FLTK && BOX_KIND="FLTK's box"
  return 0
}

# answer_question <Escape|Return>: Escape means "Nein", Return "Ja".
answer_question() {
  xdo windowfocus --sync "$(question_box)" 2>/dev/null || true
  sleep 0.2
  press "$1"
  poll 15 question_closed || fail "the question box did not close on $1"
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
  STARTED=$(now_ms) # nothing of the match runs before this click
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_gone Deathmatch
  match_window
  read -r sw sh < <(xdo getdisplaygeometry)
  [ "$MX" -eq 0 ] && [ "$MY" -eq 0 ] && [ "$MW" -eq "$sw" ] && [ "$MH" -eq "$sh" ] ||
    fail "match window ${MW}x${MH}+$MX+$MY does not cover the ${sw}x${sh} screen"
  say "   the match window covers the screen"
  check_countdown
  check_match_picture
}


# The digits 3, 2 and 1 stand a second each, then the countdown is gone:
# it ends no sooner than 3 s after "Spiel Starten" was clicked (a loaded
# machine only sees the digits later, never earlier).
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
  [ $((gone - STARTED)) -ge 3000 ] || fail "the countdown was over $((gone - STARTED)) ms after the click"
  say "   countdown seen for $((gone - first)) ms, $((changes + 1)) different digits, gone $((gone - STARTED)) ms after the click"
}

check_match_picture() { # on the picture taken during the countdown
  local img="$WORK/countdown.miff" r g b
  read -r r g b < <(mean_rgb "$img" "$(field_crop 0 0 $FIELD_W $FIELD_H)")
  poll 10 sea_moves || fail "the sea does not move"
  # Enemy 1 at its start place (1525, 895): "CPU 1 - Leicht" and its bars.
  ship_hud_shown "$img" 1525 895 || fail "no label and health bar over CPU 1"
  CPU_LABEL_WIDTH=$(label_box "$img" 1562 860 130 16 | cut -d' ' -f3)
  hud_of_player1 "$img" >/dev/null || fail "no reload bars over player 1"
  say "   sea blue ($r $g $b) and moving; CPU 1 labelled, player 1 has its bars"
}

# sail_player1: W and A held together for a moment, then W alone, until
# player 1's bars have moved 60 pixels and its label is clear of the top
# edge. The ship starts facing down and right; at 60 frames a second the
# short turn leaves it heading between right-and-down and its start
# course, so its wake trails away from its label.
# Sets FROM ("x y" of the bars on the field before).
sail_player1() {
  local bx by nx ny start moved=0
  grab "$WORK/before.miff"
  read -r bx by < <(hud_of_player1 "$WORK/before.miff") || fail "player 1 not found"
  nx=$bx ny=$by
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  xdo keydown w a
  sleep 0.3
  xdo keyup a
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

# player1_label_narrower: on a fresh picture, "Spieler 1" over player 1's
# bars, clearly narrower than "CPU 1 - Leicht". Sets SEEN ("x y width").
player1_label_narrower() {
  local nx ny width
  grab "$WORK/sailing.miff"
  read -r nx ny < <(hud_of_player1 "$WORK/sailing.miff") || return 1
  width=$(label_box "$WORK/sailing.miff" $((nx - 2)) $((ny - 36)) 100 16 | cut -d' ' -f3)
  SEEN="$nx $ny $width"
  [ "$(label_pixels "$WORK/sailing.miff" $((nx - 2)) $((ny - 36)) 100 16)" -gt 40 ] &&
    [ "$CPU_LABEL_WIDTH" -gt $((width + 15)) ]
}

sail_player() {
  row "3 hold W and A"
  local nx ny width
  sail_player1
  # Clear of the top edge now. Foam of a wake that crosses the label for a
  # moment is not the label: look again.
  SEEN="? ? ?"
  poll 20 player1_label_narrower ||
    fail "no label over player 1 narrower than \"CPU 1 - Leicht\" ($CPU_LABEL_WIDTH px): last seen at x y width $SEEN"
  read -r nx ny width <<<"$SEEN"
  say "   player 1's bars moved from ${FROM/ /,} to $nx,$ny; its label ($width px) shows"
  if [ -n "$SHOTS" ]; then # a broadside, for a picture
    xdo keydown v b
    sleep 0.4
    xdo keyup v b
    grab "$WORK/broadside.miff"
    keep_shot "$WORK/broadside.miff" broadside.png "$(action_crop "$WORK/broadside.miff")"
  fi
}

leave_match() {
  row "4 Escape > Zum Hauptmenu? > No, then Yes"
  ask_question "Zum Hauptmenu?"
  answer_question Escape
  window_shown Kaperwind || fail "the match window went away after No"
  poll 10 sea_moves || fail "the match stands still after No"
  say "   No ($BOX_KIND): the match goes on"
  ask_question "Zum Hauptmenu?"
  answer_question Return
  poll 15 no_match_window || fail "the match window stayed after Yes"
  window_shown "$MENU_TITLE" || fail "no main menu after Yes"
  poll 10 on_other_page || fail "the main menu lost its quick-game page"
  say "   Yes: back in the main menu"
}

# highscore_table_shows <entries>: the list at (5, 5), 570 x 260, shows a
# title line and that many entries. Counted in the columns of digits,
# "Anzahl Gegner" (100 wide, from 255) and "Datum" (136 wide, from 435),
# whose text begins at their left edge: accents and descenders of names
# can touch the next row. Sets TABLE_SEEN.
highscore_table_shows() {
  local want=$(($1 + 1)) left lines
  geometry "$(find_window "Überlebenskampf Highscores")"
  grab "$WORK/highscores.miff"
  for left in 255 435; do
    lines=$(text_lines "$WORK/highscores.miff" "$(crop_of $((5 + left + 1)) 8 94 254)")
    TABLE_SEEN="$lines lines of text in the column at $left"
    [ "$lines" -eq "$want" ] || return 1
  done
}

# open_highscores <entries>: "Überlebenskampf Highscores" from the quick-game
# page shows the table, and "Ok" closes it.
open_highscores() {
  local title="Überlebenskampf Highscores" window
  menu_button "$title" $HIGHSCORES window_shown "$title"
  window=$(find_window "$title")
  geometry "$window"
  [ "$WW" -eq 580 ] && [ "$WH" -eq 300 ] || fail "highscore window is ${WW}x${WH}"
  centred_on_menu "$WX" "$WY" 580 300 || fail "the highscore window is not centred on the main menu"
  poll 10 highscore_table_shows "$1" || fail "the list shows $TABLE_SEEN, not a title line and $1 entries"
  click_until "Ok" "$window" $((500 + 37)) $((270 + 12)) 3 window_gone "$title"
}

check_highscores() {
  row "5 Überlebenskampf Highscores"
  open_highscores 3
  say "   580x300, centred; a title and the file's 3 entries; Ok closes it"
}



change_volume() {
  row "6 Einstellungen: volume, Speichern"
  local file="$FOLDER/$DATA_FILE" old new
  cp "$file" "$WORK/data-before.ini"
  old=$(volume_in "$file")
  menu_button "Zurück" $ZURUECK on_main_page
  open_settings
  geometry "$SETTINGS"
  [ "$WW" -eq 220 ] && [ "$WH" -eq 220 ] || fail "settings window is ${WW}x${WH}"
  centred_on_menu "$WX" "$WY" 220 220 || fail "the settings window is not centred on the main menu"
  geometry "$SETTINGS"
  save_loud_volume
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

# ---------------------------------------------------------------- survival

UEBERLEBENSKAMPF=59 # its button on the quick-game page
# The name panel: a dark blue box at (690, 700), 300 x 120, around the
# white name field at (710, 740), 260 x 30.
name_panel_shown() {
  grab "$WORK/panel.miff"
  [ "$(count "$WORK/panel.miff" "$(field_crop 690 700 300 120)" 'rgb(0,0,135)' 8)" -gt 20000 ]
}
name_panel_gone() { ! name_panel_shown; }
typed_name_shown() { # <dark pixels>: more than that many in the name field
  local dark
  grab "$WORK/panel.miff"
  dark=$(convert "$WORK/panel.miff" -crop "$(field_crop 716 743 248 24)" +repage -colorspace Gray \
    -threshold 40% -negate -format '%[fx:mean*w*h]' info: | awk '{ printf "%d\n", $1 + 0.5 }')
  [ "$dark" -gt "$1" ]
}

# highscore_entry <file> <name>: the entry's lines "key = value", one each.
highscore_entry() {
  LC_ALL=C tr -d '\r' <"$1" | LC_ALL=C awk -v group="[$2]" '
    /^\[/ { inside = ($0 == group); next }
    inside { print }'
}

# A survival match lost at once (every ship sinks at its first hit, the
# enemy is fast and deadly), a name typed on the match screen, Return: the
# entry lands in the file after the delivered ones and shows in the table.
lose_survival() {
  row "8 Überlebenskampf: lose, type a name, Return"
  local folder=$WORK/survivor file setup entry datum now groups
  file=$folder/Kaperwind-Highscore.prefs
  copy_game "$folder" "$TEST_DATA/e2e_survival.ini"
  cp "$TEST_DATA/e2e_highscores.prefs" "$file"
  start_game "$folder" "$DISP"
  wait_window "$MENU_TITLE" 20 >/dev/null
  menu_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  menu_button "Überlebenskampf" $UEBERLEBENSKAMPF window_shown "Überlebenskampf"
  setup=$(find_window "Überlebenskampf")
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_gone "Überlebenskampf"
  match_window
  poll 120 name_panel_shown || fail "no name panel: the player's sloop was not sunk"
  say "   the sloop sank; \"Spielernamen eingeben:\" shows"
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  typed_name_shown 0 && fail "the name field is not empty at first"
  xdo type --delay 150 'Lotse]' # "]" cannot be part of a name
  poll 10 typed_name_shown 40 || fail "the typed name does not show in the panel"
  press Return
  poll 10 name_panel_gone || fail "the panel stayed after Return"
  groups=$(LC_ALL=C grep -a '^\[' "$file" | LC_ALL=C tr -d '\r' | tr '\n' ' ')
  [ "$(LC_ALL=C grep -ac '^\[' "$file")" -eq 4 ] && [[ "$groups" == *" [Lotse] " ]] ||
    fail "the highscore file holds the groups $groups, not the three delivered ones and [Lotse]"
  entry=$(highscore_entry "$file" Lotse | tr '\n' ' ')
  [[ "$entry" == "Schiff = 1 AnzahlGegner = 0 Schwierigkeit = 1 Datum = "* ]] ||
    fail "the entry holds: $entry"
  datum=${entry##*Datum = } datum=${datum%% *} now=$(date +%s)
  [ $((datum - now)) -lt 86400 ] && [ $((now - datum)) -lt 86400 ] ||
    fail "the entry is dated $datum, far from now ($now)"
  say "   typed \"Lotse]\", Return: [Lotse] $entry"
  ask_question "Zum Hauptmenu?"
  answer_question Return
  poll 10 no_match_window || fail "the match window stayed after Yes"
  poll 10 on_other_page || fail "the main menu lost its quick-game page"
  open_highscores 4
  say "   the table shows 4 entries"
  menu_button "Zurück" $ZURUECK on_main_page
  quit "$GAME_PID"
}

# ---------------------------------------------------------------- LAN

port_free() { ! ss -Hltn "sport = :$LAN_PORT" 2>/dev/null | grep -q .; }
port_held_by() { # without ss (iproute2) there is no telling
  ! command -v ss >/dev/null || ss -Hltnp "sport = :$LAN_PORT" 2>/dev/null | grep -q "pid=$1,"
}
udp_port_held_by() { # the waiting host listens for players looking for it
  ! command -v ss >/dev/null || ss -Hlunp "sport = :$LAN_PORT" 2>/dev/null | grep -q "pid=$1,"
}
waiting_text_shown() {
  grab "$WORK/waiting.miff"
  [ "$(label_pixels "$WORK/waiting.miff" 540 475 600 100)" -gt 300 ]
}

# Both LAN players sail sloops; the enemy is configured to be a galleon
# that neither sails nor harms (tests/data/e2e_lan.ini), so that it keeps
# out of the way of the ships whose places are compared.
popup_shown() { # the list of the enemy's class choice is open under it
  grab "$WORK/popup.miff"
  [ "$(differ "$WORK/config.miff" "$WORK/popup.miff" "$(crop_of 20 27 95 12)")" -gt 100 ]
}

configure_galleon() { # <set-up window>: "Gegner konfigurieren", enemy 1 a galleon, "Ok"
  local config
  click_until "Gegner konfigurieren" "$1" $((5 + 60)) $((295 + 15)) 5 window_shown "Gegner Konfiguration"
  config=$(find_window "Gegner Konfiguration")
  geometry "$config"
  grab "$WORK/config.miff"
  click_until "the enemy's class" "$config" 67 15 3 popup_shown
  xdo key Down Return # the second class of the file
  click_until "Ok" "$config" $((90 + 12)) $((30 + 12)) 5 window_gone "Gegner Konfiguration"
}

host_lan_game() { # on DISP: sets HOST_PID HOST_MATCH
  local setup
  copy_game "$WORK/host" "$TEST_DATA/e2e_lan.ini"
  start_game "$WORK/host" "$DISP"
  HOST_PID=$GAME_PID
  wait_window "$MENU_TITLE" 20 >/dev/null
  menu_button " Lan Game" $LAN_GAME on_other_page
  menu_button "Server Erstellen" $SERVER_ERSTELLEN window_shown "Lan Server Erstellen"
  setup=$(find_window "Lan Server Erstellen")
  configure_galleon "$setup"
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_gone "Lan Server Erstellen"
  match_window
  HOST_MATCH=$MATCH
  port_held_by "$HOST_PID" || fail "another program took port $LAN_PORT first"
  poll 20 waiting_text_shown || fail "the host shows no \"Warten auf Spieler\""
  poll 10 udp_port_held_by "$HOST_PID" || fail "the waiting host does not listen on UDP $LAN_PORT"
  ! sea_moves || fail "the host's match runs on without a client"
  say "   the host waits for its player, the match stands still"
}

join_lan_game() { # on DISP: sets CLIENT_PID CLIENT_MATCH
  local join
  copy_game "$WORK/client" "$TEST_DATA/e2e_lan.ini"
  start_game "$WORK/client" "$DISP"
  CLIENT_PID=$GAME_PID
  wait_window "$MENU_TITLE" 20 >/dev/null
  menu_button " Lan Game" $LAN_GAME on_other_page
  menu_button "Server Beitreten" $SERVER_BEITRETEN window_shown "Server Beitreten"
  join=$(find_window "Server Beitreten")
  # Nothing is typed: the window finds the waiting host by itself.
  poll 20 host_field_filled "$join" || fail "\"Servername\" was not filled with the waiting host"
  click_until "Beitreten" "$join" $((70 + 37)) $((105 + 12)) 5 window_gone "Server Beitreten"
  match_window
  CLIENT_MATCH=$MATCH
  say "   the client's \"Servername\" filled by itself; one click on \"Beitreten\" joined"
}

host_field_filled() { # <join window>: text stands in the "Servername" field (15, 20, 120 x 20)
  geometry "$1"
  grab "$WORK/join.miff"
  [ "$(text_lines "$WORK/join.miff" "$(crop_of 18 23 114 14)")" -ge 1 ]
}

# Where the players' ships are looked for: parts of the field that hold no
# other ship. The host's sails right and down from the top left, the
# client's up and left from the bottom right; the galleon lies at the
# bottom left.
SHIP0_AREA="0 0 1680 560" SHIP1_AREA="900 560 780 490"

bars_in() { # <image> <x> <y> <w> <h>: "x y" on the field of the reload bars there
  local x y w h
  read -r x y w h < <(reload_bars "$1" "$2" "$3" "$4" "$5")
  [ "$w" -gt 40 ] || return 1
  echo "$(($2 + x * FIELD_W / MW)) $(($3 + y * FIELD_H / MH))"
}

near() { # <x y> <x y> <pixels>: the two places lie within that many pixels on each axis
  local ax ay bx by
  read -r ax ay <<<"$1"
  read -r bx by <<<"$2"
  [ $((ax - bx)) -le "$3" ] && [ $((bx - ax)) -le "$3" ] && [ $((ay - by)) -le "$3" ] && [ $((by - ay)) -le "$3" ]
}

# settled <area>: the ship there rests (two pictures a moment apart show
# its bars within a pixel); sets AT ("x y").
settled() {
  local before
  grab "$WORK/rest.miff"
  before=$(bars_in "$WORK/rest.miff" $1) || return 1
  sleep 0.5
  grab "$WORK/rest.miff"
  AT=$(bars_in "$WORK/rest.miff" $1) || return 1
  near "$before" "$AT" 1
}

ship_moved() { # <area> <x y>: the bars there lie 15 pixels from that place
  local nx ny x y
  read -r x y <<<"$2"
  grab "$WORK/moving.miff"
  read -r nx ny < <(bars_in "$WORK/moving.miff" $1) || return 1
  [ $(((nx - x) * (nx - x) + (ny - y) * (ny - y))) -ge 225 ]
}

brake() { # <area>: S held on the current side until the ship there rests; sets AT
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  xdo keydown s
  poll 60 settled "$1" || fail "the ship in the area $1 did not come to rest"
  xdo keyup s
}

sail_and_stop() { # <area>: W until the ship there has moved 15 pixels, then brake; sets AT
  local from
  grab "$WORK/moving.miff"
  from=$(bars_in "$WORK/moving.miff" $1) || fail "no ship in the area $1"
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  xdo keydown w
  poll 30 ship_moved "$1" "$from" || fail "the ship in the area $1 did not sail"
  xdo keyup w
  brake "$1"
}

held_for() { [ $(($(now_ms) - $1)) -ge "$2" ]; } # <since> <ms>

# no_lag_after_box <holder> <sailor> <area> <ship>: the holder keeps
# "Zum Hauptmenu?" open for 3 s while the sailor sails its ship and brings
# it to rest. After "No" the holder shows the ship where the sailor's
# machine has it at once: what piled up meanwhile is not replayed.
no_lag_after_box() {
  local holder=$1 sailor=$2 area=$3 ship=$4 opened there seen
  "on_$holder"
  ask_question "Zum Hauptmenu?"
  opened=$(now_ms)
  "on_$sailor"
  sail_and_stop "$area"
  there=$AT
  poll 20 held_for "$opened" 3000
  "on_$holder"
  answer_question Escape
  poll 10 sea_moves || fail "the $holder's match stands still after No"
  grab "$WORK/after-box.miff"
  seen=$(bars_in "$WORK/after-box.miff" $area) || fail "the $holder does not show $ship"
  near "$seen" "$there" 3 ||
    fail "after its box the $holder shows $ship at ${seen/ /,}, the $sailor at ${there/ /,}"
  say "   the $holder held its box $(($(now_ms) - opened)) ms; then it shows $ship at ${seen/ /,}, the $sailor at ${there/ /,}"
}

on_host() { DISP=$HOST_DISPLAY && use_match "$HOST_MATCH"; }
on_client() { DISP=$CLIENT_DISPLAY && use_match "$CLIENT_MATCH"; }

play_lan() {
  row "9 LAN: host and client"
  local side hx cx cy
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
  poll 10 sea_moves || fail "the host's match stands still after the client joined"
  for side in host client; do
    "on_$side"
    ship_hud_shown "$WORK/lan-$side.miff" 1525 895 || fail "the $side shows no \"Spieler 2\" over ship 1"
    [ "$(health_pixels "$WORK/lan-$side.miff" 0 525 840 525)" -gt 400 ] || fail "the $side shows no computer ship"
    hud_of_player1 "$WORK/lan-$side.miff" >/dev/null || fail "the $side does not show the host's ship"
  done
  say "   the client counts down; both show the host's ship, \"Spieler 2\" and the enemy"
  # The host's ship sails and comes to rest; the client shows it where the
  # host has it.
  on_host
  poll 10 countdown_over || fail "the host's countdown did not end"
  sail_player1
  brake "$SHIP0_AREA"
  hx=$AT
  on_client
  poll 10 sea_moves || fail "the client's match stands still"
  grab "$WORK/lan-client-sailed.miff"
  cx=$(bars_in "$WORK/lan-client-sailed.miff" $SHIP0_AREA) || fail "the client lost the host's ship"
  near "$hx" "$cx" 3 || fail "the client shows the host's ship at ${cx/ /,}, the host at ${hx/ /,}"
  read -r cx cy <<<"$cx"
  [ "$(label_pixels "$WORK/lan-client-sailed.miff" $((cx - 2)) $((cy - 36)) 100 16)" -gt 40 ] ||
    fail "the client shows no label over the host's ship"
  say "   the host's ship sailed to ${hx/ /,}; the client shows it at $cx,$cy"
  # Messages that pile up behind a question box are not replayed late.
  no_lag_after_box client host "$SHIP0_AREA" "the host's ship"
  no_lag_after_box host client "$SHIP1_AREA" "the client's ship"
  grab "$WORK/lan-host-end.miff"
  ship_hud_shown "$WORK/lan-host-end.miff" 5 895 || fail "the galleon left its start place"
  # Both leave their match and quit.
  for side in client host; do
    "on_$side"
    ask_question "Zum Hauptmenu?"
    answer_question Return
    poll 15 no_match_window || fail "the $side's match window stayed after Yes"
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
  lose_survival
  play_lan
  say "PASS: all 9 rows in $((SECONDS - started)) s"
}

main
