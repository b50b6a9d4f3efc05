#!/usr/bin/env bash
# The menus on the desktops players have, in the real program under Xvfb
# driven by xdotool: two monitors side by side (the primary left, then
# right), a desktop scaled by Xft.dpi (96 and 192) or by KAPERWIND_SCALE
# (absurd values too), a window manager that died and left its
# _NET_SUPPORTING_WM_CHECK behind, and an X server that goes away.
#
#   bash tests/menu_desktops_test.sh <game folder> [<kaperwind program>]
#
# KAPERWIND_SHOTS=<dir> saves the main menu at 2x there (menu-2x.png);
# MAIN=<row function> (two_monitors, scaled_desktop, scale_settings,
# dead_window_manager, lost_x_server) runs that row alone.
set -euo pipefail

GAME_DIR=$(cd "${1:?usage: menu_desktops_test.sh <game folder> [<kaperwind program>]}" && pwd)
PROGRAM=$(realpath "${2:-$GAME_DIR/kaperwind}")
SHOTS=${KAPERWIND_SHOTS:-}
FIELD_W=1680 FIELD_H=1050 # the match's drawing surface
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-desktops.XXXXXX")
ROW="start"
PIDS=() # programs and X servers started here, ended by id at exit
DISP=""
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# ---------------------------------------------------------------- set-up

monitors() { # <primary: LEFT or RIGHT>: two 1920 x 1080 monitors side by side
  local name
  for name in LEFT RIGHT; do DISPLAY=$DISP xrandr --delmonitor $name >/dev/null 2>&1 || true; done
  for name in LEFT RIGHT; do
    local at=0 mark=""
    [ $name = RIGHT ] && at=1920
    [ $name = "$1" ] && mark="*"
    DISPLAY=$DISP xrandr --setmonitor "$mark$name" "1920/508x1080/286+$at+0" none ||
      fail "xrandr could not set up the monitor $name"
  done
}

desktop_dpi() { # <dpi>: as GNOME or KDE publish it
  echo "Xft.dpi: $1" | DISPLAY=$DISP xrdb -merge || fail "xrdb could not set Xft.dpi"
}

folder() { # <name> [<data file>]: a fresh working folder with the program
  FOLDER=$WORK/$1
  mkdir -p "$FOLDER"
  cp -r "$GAME_DIR/Data" "$GAME_DIR/Kaperwind-SchiffDaten.ini" "$GAME_DIR/Kaperwind-Highscore.prefs" "$FOLDER/"
  [ -z "${2:-}" ] || cp "$2" "$FOLDER/Kaperwind-SchiffDaten.ini"
  cp "$PROGRAM" "$FOLDER/kaperwind"
}

launch() { # [<KAPERWIND_SCALE>]: the game in FOLDER on DISP; sets GAME_PID
  local asan=${ASAN_OPTIONS:-}
  [ -z "$asan" ] || asan="$asan:fast_unwind_on_malloc=1:detect_leaks=0" # see e2e_test.sh
  if [ $# -gt 0 ]; then
    (cd "$FOLDER" && DISPLAY=$DISP SDL_AUDIODRIVER=dummy ASAN_OPTIONS=$asan KAPERWIND_SCALE=$1 \
      exec ./kaperwind) >"$FOLDER.log" 2>&1 &
  else
    (cd "$FOLDER" && DISPLAY=$DISP SDL_AUDIODRIVER=dummy ASAN_OPTIONS=$asan exec ./kaperwind) \
      >"$FOLDER.log" 2>&1 &
  fi
  GAME_PID=$!
  PIDS+=("$GAME_PID")
}

MENU_TITLE="Kaperwind 2 - Build 18"
F=1 # the menus' scale the checks below expect

# The menu's points, scaled: the middle of a button on its page (x 250 +
# 4, 145 wide; y from its top, 30 high).
button_x() { echo $((F * (250 + 4 + 72))); }
button_y() { echo $((F * ($1 + 15))); }
SCHNELLES_SPIEL=4 DEATHMATCH=24 EINSTELLUNGEN=109 BEENDEN=144 ZURUECK=144

menu_window() { # waits for the main menu; sets MENU and WX WY WW WH
  MENU=$(wait_window "$MENU_TITLE" 30)
  geometry "$MENU"
}


# still_running <condition...>: the condition, but a game that ended
# (Xlib's own handler ends it at an X error) fails the row at once.
still_running() {
  program_ended "$GAME_PID" && fail "the game ended: $(tail -n 5 "$FOLDER.log" | tr '\n' '|')"
  "$@"
}

press_button() { # <what> <y on its page> <condition...>
  local what=$1 y menu
  y=$(button_y "$2")
  shift 2
  menu=$(find_window "$MENU_TITLE")
  [ -n "$menu" ] || still_running fail "the main menu is gone"
  click_until "$what" "$menu" "$(button_x)" "$y" 3 still_running "$@"
}

centred_in() { # <x> <y> <w> <h> <area x> <area y> <area w> <area h>: within a pixel
  local cx=$(($5 + ($7 - $3) / 2)) cy=$(($6 + ($8 - $4) / 2))
  [ $(($1 - cx)) -le 1 ] && [ $((cx - $1)) -le 1 ] && [ $(($2 - cy)) -le 1 ] && [ $((cy - $2)) -le 1 ]
}

# quit_game: back to the main page if needed, "Beenden"; exit code 0.
quit_game() {
  local code=0 menu
  on_main_page || press_button "Zurück" $ZURUECK on_main_page
  menu=$(find_window "$MENU_TITLE")
  for _ in 1 2 3; do
    click "$menu" "$(button_x)" "$(button_y $BEENDEN)"
    poll 5 program_ended "$GAME_PID" && break
  done
  poll 20 program_ended "$GAME_PID" || fail "the program did not end after \"Beenden\""
  wait "$GAME_PID" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

# The layout at scale F: the window, five light buttons with black gaps,
# the picture.
check_layout() {
  local r g b y
  menu_window
  [ "$WW" -eq $((F * 405)) ] && [ "$WH" -eq $((F * 180)) ] ||
    fail "the main menu is ${WW}x${WH}, not $((F * 405))x$((F * 180))"
  poll 10 picture_drawn || fail "no picture in the main menu"
  for y in $SCHNELLES_SPIEL 39 74 $EINSTELLUNGEN $BEENDEN; do
    read -r r g b < <(mean_rgb "$WORK/menu.miff" "$(crop_of $((F * 258)) $((F * (y + 5))) $((F * 8)) $((F * 20)))")
    [ "$r" -gt 150 ] && [ "$g" -gt 150 ] && [ "$b" -gt 150 ] || fail "no button at y $((F * y)) ($r $g $b)"
    read -r r g b < <(mean_rgb "$WORK/menu.miff" "$(crop_of $((F * 258)) $((F * (y + 32))) $((F * 140)) 1)")
    [ "$r" -lt 30 ] && [ "$g" -lt 30 ] && [ "$b" -lt 30 ] || fail "no black gap under the button at y $((F * y))"
  done
}

picture_drawn() {
  grab "$WORK/menu.miff"
  [ "$(spread "$WORK/menu.miff" "$(crop_of 0 0 $((F * 250)) $((F * 180)))")" -gt 30 ]
}

# text_height: how many pixel rows the dark text of "Schnelles Spiel" spans
# inside its button.
text_height() {
  convert "$WORK/menu.miff" -crop "$(crop_of $((F * 260)) $((F * 7)) $((F * 133)) $((F * 24)))" +repage \
    -colorspace Gray -threshold 45% -negate -bordercolor black -border 1 -trim -format '%h\n' info:
}

# ---------------------------------------------------------------- rows

two_monitors() {
  local primary menu_x want_x setup
  start_screen 3840x1080
  for primary in LEFT RIGHT; do
    row "two monitors, the primary $primary"
    monitors $primary
    want_x=0
    [ $primary = RIGHT ] && want_x=1920
    folder "two-$primary"
    launch
    menu_window
    centred_in "$WX" "$WY" "$WW" "$WH" $want_x 0 1920 1080 ||
      fail "the main menu stands at $WX,$WY (${WW}x${WH}), not centred on $primary"
    menu_x=$WX
    press_button "Einstellungen" $EINSTELLUNGEN window_shown Einstellungen
    setup=$(find_window Einstellungen)
    geometry "$setup"
    centred_in "$WX" "$WY" "$WW" "$WH" "$menu_x" 450 405 180 ||
      fail "the settings window stands at $WX,$WY, not centred on the main menu"
    click_until "Abbrechen" "$setup" 45 202 3 window_gone Einstellungen
    say "   main menu at $menu_x,450 (405x180, centred on $primary); the settings window centred on it"
    quit_game
  done
  # A box: "Spiel Starten" without a ship class says "Fehler".
  row "two monitors, a message box on the primary RIGHT"
  head -n 9 "$GAME_DIR/Kaperwind-SchiffDaten.ini" >"$WORK/no-classes.ini"
  folder "box" "$WORK/no-classes.ini"
  launch
  menu_window
  press_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  press_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
  setup=$(find_window Deathmatch)
  click_until "Spiel Starten" "$setup" $((370 + 72)) $((295 + 15)) 5 window_shown Fehler
  geometry "$(find_window Fehler)"
  centred_in "$WX" "$WY" "$WW" "$WH" 1920 0 1920 1080 ||
    fail "the box \"Fehler\" stands at $WX,$WY (${WW}x${WH}), not centred on RIGHT"
  say "   \"Fehler\" at $WX,$WY (${WW}x${WH}), centred on RIGHT"
  xdo windowfocus --sync "$(find_window Fehler)" 2>/dev/null || true
  press Return
  poll 10 window_gone Fehler || fail "the box stayed after Return"
  click_until "Abbrechen" "$setup" $((255 + 52)) $((295 + 15)) 5 window_gone Deathmatch
  quit_game
  # The question over the match stands on the primary monitor too.
  row "two monitors, \"Zum Hauptmenu?\" over a match, the primary RIGHT"
  folder "box-in-match"
  launch
  menu_window
  play_and_leave
  [ "$BOX_X" -ge 1920 ] && [ $((BOX_X + BOX_W)) -le 3840 ] && [ "$BOX_Y" -ge 0 ] &&
    [ $((BOX_Y + BOX_H)) -le 1080 ] ||
    fail "the question box ($BOX_KIND ${BOX_W}x${BOX_H} at $BOX_X,$BOX_Y) is not on RIGHT"
  say "   $BOX_KIND ${BOX_W}x${BOX_H} at $BOX_X,$BOX_Y, on RIGHT (the match window ${MW}x${MH} at $MX,$MY)"
  quit_game
}

sea_shown() {
  local r g b
  grab "$WORK/field.miff"
  read -r r g b < <(mean_rgb "$WORK/field.miff" "$(crop_of $((WW / 4)) $((WH / 4)) $((WW / 2)) $((WH / 2)))")
  [ "$b" -gt 180 ] && [ "$b" -gt $((r + 100)) ]
}

# play_and_leave: from the main page, a Deathmatch, Escape, the box, "Ja";
# sets BOX_W BOX_H BOX_X BOX_Y BOX_KIND.
play_and_leave() {
  local setup
  press_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
  press_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
  setup=$(find_window Deathmatch)
  geometry "$setup"
  [ "$WW" -eq $((F * 521)) ] && [ "$WH" -eq $((F * 330)) ] ||
    fail "the set-up window is ${WW}x${WH}, not $((F * 521))x$((F * 330))"
  click_until "Spiel Starten" "$setup" $((F * (370 + 72))) $((F * (295 + 15))) 5 window_gone Deathmatch
  MATCH=$(wait_window Kaperwind 30)
  geometry "$MATCH"
  MX=$WX MY=$WY MW=$WW MH=$WH
  poll 60 sea_shown || fail "the match window shows no sea"
  xdo windowfocus --sync "$MATCH" 2>/dev/null || true
  press Escape
  poll 15 question_open || fail "no question box after Escape"
  BOX=$(question_box)
  geometry "$BOX"
  BOX_X=$WX BOX_Y=$WY BOX_W=$WW BOX_H=$WH BOX_KIND="SDL's box"
  DISPLAY=$DISP xprop -id "$BOX" WM_CLASS 2>/dev/null | grep -q FLTK && BOX_KIND="our box"
  xdo windowfocus --sync "$BOX" 2>/dev/null || true
  sleep 0.2
  press Return
  poll 15 question_closed || fail "the question box did not close on Return"
  poll 15 window_gone Kaperwind || fail "the match window stayed after Ja"
  poll 10 on_other_page || fail "the main menu lost its quick-game page"
}

scaled_desktop() {
  local dpi height1=0 height match_note
  start_screen 3840x2160
  for dpi in 96 192; do
    row "Xft.dpi $dpi on a 3840 x 2160 screen"
    F=$((dpi / 96))
    desktop_dpi $dpi
    folder "dpi-$dpi"
    launch
    check_layout
    centred_in "$WX" "$WY" "$WW" "$WH" 0 0 3840 2160 || fail "the main menu at $WX,$WY is not centred"
    height=$(text_height)
    if [ $F -eq 1 ]; then
      height1=$height
      convert "$WORK/menu.miff" -crop "$(crop_of 0 0 250 180)" +repage "$WORK/picture-1x.miff"
    else
      [ $((height - 2 * height1)) -le 2 ] && [ $((2 * height1 - height)) -le 2 ] ||
        fail "the text is $height pixels high at 2x, $height1 at 1x"
      convert "$WORK/menu.miff" -crop "$(crop_of 0 0 500 360)" +repage "$WORK/picture-2x.miff"
      check_smooth_picture
      keep_shot "$WORK/menu.miff" menu-2x.png "$(crop_of 0 0 810 360)"
    fi
    say "   main menu ${WW}x${WH} at $WX,$WY; buttons and gaps at ${F}x the layout; text $height pixels high"
    on_main_page || fail "the main page is not shown"
    play_and_leave
    match_note="$BOX_KIND ${BOX_W}x${BOX_H} at $BOX_X,$BOX_Y"
    if [ $F -eq 2 ]; then
      [ "$BOX_KIND" = "our box" ] && [ "$BOX_W" -eq 840 ] && [ "$BOX_H" -eq 210 ] ||
        fail "the question box at 2x is $match_note, not ours at 840x210"
      centred_in "$BOX_X" "$BOX_Y" "$BOX_W" "$BOX_H" 0 0 3840 2160 || fail "the question box is not centred"
    else
      # SDL's own box is centred across its match window (a third down).
      [ $((BOX_X + BOX_W / 2 - MX - MW / 2)) -le 1 ] && [ $((MX + MW / 2 - BOX_X - BOX_W / 2)) -le 1 ] ||
        fail "the question box ($match_note) is not centred on the match window"
    fi
    say "   the set-up window ${F}x, a match; \"Zum Hauptmenu?\" in $match_note"
    quit_game
  done
}

# At 2x the picture is its 1x self, scaled smoothly: not in blocks of 2 x 2.
check_smooth_picture() {
  local off blocky
  off=$(convert "$WORK/picture-2x.miff" -resize 50% "$WORK/picture-1x.miff" -compose difference \
    -composite -colorspace Gray -format '%[fx:int(255*mean)]' info:)
  [ "$off" -le 8 ] || fail "the picture at 2x is not the picture at 1x (mean difference $off)"
  convert "$WORK/picture-2x.miff" -sample 50% -sample 200% "$WORK/picture-blocks.miff"
  blocky=$(compare -metric AE -fuzz 2% "$WORK/picture-2x.miff" "$WORK/picture-blocks.miff" null: 2>&1 |
    awk '{ printf "%d\n", $1 }' || true)
  [ "$blocky" -gt 18000 ] || fail "the picture at 2x is in blocks of 2 x 2 ($blocky of 180000 pixels differ from blocks)"
  say "   the picture at 2x: mean difference $off to the 1x picture, $blocky pixels differ from 2 x 2 blocks"
}

# KAPERWIND_SCALE, and Xft.dpi, with values a player or a desktop may set:
# the window's size; the game quits normally.
scale_settings() {
  row "KAPERWIND_SCALE and Xft.dpi, absurd values too"
  local entry setting dpi want
  start_screen 3840x2160
  # <KAPERWIND_SCALE or -> <Xft.dpi> <scale x 4>
  for entry in "1 192 4" "1.5 192 6" "1,5 192 6" "abc 192 8" "nan 192 8" "0 192 4" "-3 192 4" \
    "1e300 192 16" "inf 96 16" "2 96 8" "- nan 4" "- -96 4" "- 1e300 16" "- abc 4" "- 0 4" "- 120 5"; do
    read -r setting dpi want <<<"$entry"
    desktop_dpi "$dpi"
    folder "scale"
    if [ "$setting" = - ]; then launch; else launch "$setting"; fi
    menu_window
    [ $((WW * 4)) -ge $((405 * want - 2)) ] && [ $((WW * 4)) -le $((405 * want + 2)) ] &&
      [ "$WH" -eq $((180 * want / 4)) ] ||
      fail "KAPERWIND_SCALE $setting, Xft.dpi $dpi: the main menu is ${WW}x${WH}, not at $want/4"
    centred_in "$WX" "$WY" "$WW" "$WH" 0 0 3840 2160 || fail "the main menu at $WX,$WY is not centred"
    F=$((want / 4))
    if [ $((want % 4)) -eq 0 ]; then
      quit_game
    else # quarter steps: click where "Beenden" is at that scale
      click "$MENU" $((WW * 326 / 405)) $((WH * 159 / 180))
      poll 20 program_ended "$GAME_PID" || fail "the program did not end after \"Beenden\""
      wait "$GAME_PID" || fail "the program ended with an error"
    fi
    say "   KAPERWIND_SCALE $setting, Xft.dpi $dpi: ${WW}x${WH}"
    rm -rf "$FOLDER" "$FOLDER.log"
  done
  F=1
}

# A window manager that crashed leaves _NET_SUPPORTING_WM_CHECK naming its
# window, which is gone.
dead_window_manager() {
  row "a window manager that died"
  local wm dead log
  F=1
  start_screen 1680x1050
  DISPLAY=$DISP xmessage -geometry +0+0 "window manager" >/dev/null 2>&1 &
  wm=$!
  PIDS+=("$wm")
  poll 10 window_shown xmessage || fail "no stand-in window manager window"
  dead=$(find_window xmessage)
  DISPLAY=$DISP xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$dead"
  DISPLAY=$DISP xprop -id "$dead" -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$dead"
  kill "$wm"
  wait "$wm" 2>/dev/null || true
  poll 10 window_gone xmessage || fail "the stand-in window manager's window stayed"
  folder "dead-wm"
  launch
  menu_window
  play_and_leave
  quit_game
  log=$FOLDER.log
  ! grep -q "X Error of failed request" "$log" || fail "Xlib's own handler saw an X error"
  grep -q "^X error BadWindow .* X_GetProperty .* ignored$" "$log" ||
    fail "no line about the dead window's property (log: $(tr '\n' '|' <"$log"))"
  say "   menu, match, \"Zum Hauptmenu?\" and \"Beenden\" work; the log says: $(grep -m1 '^X error' "$log")"
}

# The X server goes away under the menu, and under a match.
lost_x_server() {
  local where code lines
  for where in menu match; do
    row "the X server goes away under the $where"
    F=1
    start_screen 1680x1050
    folder "lost-$where"
    (cd "$FOLDER" && find . -type f -exec md5sum {} + | sort) >"$WORK/files-before.txt"
    launch
    menu_window
    if [ $where = match ]; then
      press_button "Schnelles Spiel" $SCHNELLES_SPIEL on_other_page
      press_button "Deathmatch" $DEATHMATCH window_shown Deathmatch
      click_until "Spiel Starten" "$(find_window Deathmatch)" 442 310 5 window_gone Deathmatch
      MATCH=$(wait_window Kaperwind 30)
      geometry "$MATCH"
      poll 60 sea_shown || fail "the match window shows no sea"
    fi
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    poll 20 program_ended "$GAME_PID" || fail "the game went on without its X server"
    code=0
    wait "$GAME_PID" || code=$?
    [ "$code" -eq 1 ] || fail "the game ended with exit code $code, not 1"
    lines=$(grep -c "^Lost the connection to the X server" "$FOLDER.log" || true)
    [ "$lines" -eq 1 ] || fail "$lines lines about the lost X server (log: $(tr '\n' '|' <"$FOLDER.log"))"
    ! grep -q "XIO\|X connection to" "$FOLDER.log" || fail "Xlib's own handler saw the lost connection"
    (cd "$FOLDER" && find . -type f -exec md5sum {} + | sort) >"$WORK/files-after.txt"
    diff "$WORK/files-before.txt" "$WORK/files-after.txt" >/dev/null || fail "the game's files changed"
    say "   exit code 1, one line: $(grep '^Lost' "$FOLDER.log"); the files are as they were"
  done
}

main() {
  local started=$SECONDS
  two_monitors
  scaled_desktop
  scale_settings
  dead_window_manager
  lost_x_server
  say "PASS: all rows in $((SECONDS - started)) s"
}

"${MAIN:-main}"
