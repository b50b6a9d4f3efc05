# Helpers for the scripts that play the real program under Xvfb with
# xdotool and read its screens (no OCR: window titles, sizes, places,
# colours and regions that change). Sourced by *_test.sh scripts, which
# set WORK (a scratch folder), PIDS=() (programs ended by id at exit),
# ROW, DISP (the display the helpers talk to), SHOTS, FIELD_W and FIELD_H.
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

# start_screen <WxH>: an Xvfb of that size without GLX (our own frame),
# which keeps its RandR monitors when clients leave; sets DISP and XVFB_PID.
start_screen() {
  local fd_file="$WORK/xvfb.${#PIDS[@]}"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -dpi 96 -nolisten tcp -noreset -extension GLX \
    3>"$fd_file" >"$fd_file.log" 2>&1 &
  XVFB_PID=$!
  PIDS+=("$XVFB_PID")
  poll 10 test -s "$fd_file" || fail "Xvfb did not start"
  DISP=":$(head -n1 "$fd_file")"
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
  # F: the menus' scale where a script sets one.
  grab -crop "1x1+$((WX + ${F:-1} * PAGE_PROBE_X))+$((WY + ${F:-1} * PAGE_PROBE_Y))" "$WORK/probe.miff"
  convert "$WORK/probe.miff" +repage -colorspace Gray -format '%[fx:int(255*p{0,0})]\n' info:
}
on_main_page() { local grey; grey=$(page_probe) && [ "$grey" -gt 150 ]; }
on_other_page() { local grey; grey=$(page_probe) && [ "$grey" -lt 40 ]; }

# The other window titled "Kaperwind" beside the match window $MATCH is
# the question box: SDL's own box, or ours when SDL cannot show one.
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
menu_button() { # <what> <y of the button> <condition...>
  local menu what=$1 y
  y=$(button_y "$2")
  shift 2
  menu=$(find_window "$MENU_TITLE")
  [ -n "$menu" ] || fail "the main menu is gone"
  click_until "$what" "$menu" "$BUTTON_X" "$y" 3 "$@"
}
centred_on_menu() { # <x> <y> <w> <h> of a dialog
  local ox oy
  geometry "$(find_window "$MENU_TITLE")"
  ox=$((WX + (405 - $3) / 2)) oy=$((WY + (180 - $4) / 2))
  [ $(($1 - ox)) -le 1 ] && [ $((ox - $1)) -le 1 ] && [ $(($2 - oy)) -le 1 ] && [ $((oy - $2)) -le 1 ]
}
DATA_FILE=Kaperwind-SchiffDaten.ini
VOLUME_KEY=$(printf 'Lautst\xe4rke') # the data file is Windows-1252

volume_in() { LC_ALL=C grep -a "^$VOLUME_KEY *=" "$1" | LC_ALL=C sed 's/.*= *//; s/\r$//'; }
other_lines() { LC_ALL=C grep -av "^$VOLUME_KEY *=" "$1"; }
volume_bar_moved() {
  grab "$WORK/settings-after.miff"
  [ "$(differ "$WORK/settings-before.miff" "$WORK/settings-after.miff" "$(crop_of 10 20 200 25)")" -gt 50 ]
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
    poll 5 program_ended "$1" && break
  done
  poll 20 program_ended "$1" || fail "the program did not end after \"Beenden\""
  wait "$1" || code=$?
  took=$(($(now_ms) - clicked))
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
  QUIT_MS=$took
}
# ---------------------------------------------------------------- settings

settings_painted() { # the settings window shows FLTK's grey, not what lay under it
  local window r g b
  window=$(find_window Einstellungen)
  [ -n "$window" ] || return 1
  geometry "$window"
  grab "$WORK/settings-before.miff"
  read -r r g b < <(mean_rgb "$WORK/settings-before.miff" "$(crop_of 213 60 5 120)")
  [ "$r" -gt 150 ] && [ "$g" -gt 150 ] && [ "$b" -gt 150 ]
}
# open_settings: "Einstellungen" on the main page; sets SETTINGS (its window)
# and keeps its first picture in $WORK/settings-before.miff.
open_settings() {
  menu_button "Einstellungen" $EINSTELLUNGEN window_shown Einstellungen
  poll 10 settings_painted || fail "the settings window is not painted"
  SETTINGS=$(find_window Einstellungen)
}
# save_loud_volume: a click at the right end of the volume bar (10, 20,
# 200 x 25), then "Speichern", which closes the window.
save_loud_volume() {
  click_until "the volume bar" "$SETTINGS" 207 32 2 volume_bar_moved
  cp "$WORK/settings-after.miff" "$WORK/settings-saved.miff"
  click_until "Speichern" "$SETTINGS" $((115 + 50)) $((190 + 12)) 3 window_gone Einstellungen
}
