#!/usr/bin/env bash
# An installed copy without the package: `cmake --install` into a staging
# folder, the desktop entry and metainfo checked by their validators, and
# the game started from the staged desktop entry and launcher by players
# with fresh homes, under Xvfb: each gets a folder of their own with the
# delivered files, which later starts never overwrite.
#
#   bash tests/install_test.sh <game folder> [<kaperwind program>]
set -euo pipefail

GAME_DIR=$(cd "${1:?usage: install_test.sh <game folder> [<kaperwind program>]}" && pwd)
BUILD=$(dirname "$GAME_DIR")
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
# The version of CMake's project, which the program and the package carry.
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
SHOTS=""
FIELD_W=1680 FIELD_H=1050
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-install.XXXXXX")
ROW="start"
PIDS=()
DISP=""
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

STAGE=$WORK/stage
SHARE=$STAGE/share/games/kaperwind
ICON_SIZES="16 22 24 32 48 64 128 256"

# start_player <home> <XDG_DATA_HOME or ""> <command...>: the game as a
# player's desktop starts it, with nothing of this shell's environment but
# the sanitizer settings; sets GAME_PID.
start_player() {
  local home=$1 xdg=$2 asan=${ASAN_OPTIONS:-}
  shift 2
  # As in e2e_test.sh: fast stacks (Mesa's JIT), leaks left to the unit tests.
  [ -z "$asan" ] || asan="$asan:fast_unwind_on_malloc=1:detect_leaks=0"
  env -i HOME="$home" ${xdg:+XDG_DATA_HOME="$xdg"} PATH=/usr/local/bin:/usr/bin:/bin \
    DISPLAY="$DISP" SDL_AUDIODRIVER=dummy ${asan:+ASAN_OPTIONS="$asan"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@" >"$WORK/game.${#PIDS[@]}.log" 2>&1 &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
}

# play_once <home> <xdg> <command...>: start, wait for the main menu, quit.
play_once() {
  start_player "$@"
  wait_window "$MENU_TITLE" 30 >/dev/null
  quit "$GAME_PID"
}

same_file() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }

check_player_folder() { # <folder>: the delivered files and the link to Data
  local name
  for name in Kaperwind-SchiffDaten.ini Kaperwind-Highscore.prefs; do
    [ -f "$1/$name" ] && [ ! -L "$1/$name" ] || fail "no file $name in $1"
    [ -w "$1/$name" ] || fail "$1/$name is not writable"
  done
  [ "$(readlink "$1/Data")" = "$SHARE/Data" ] || fail "$1/Data does not point at $SHARE/Data"
}

install_staged() {
  row "1 cmake --install into a staging folder"
  local size
  cmake --install "$BUILD" --prefix "$STAGE" >"$WORK/install.log" 2>&1 || fail "cmake --install failed (install.log)"
  [ -x "$STAGE/games/kaperwind" ] || fail "no launcher games/kaperwind"
  [ -x "$STAGE/lib/games/kaperwind/kaperwind" ] || fail "no program lib/games/kaperwind/kaperwind"
  # As delivered, not the build's game folder that tests play in.
  same_file "$BUILD/delivery/Kaperwind-SchiffDaten.ini" "$SHARE/Kaperwind-SchiffDaten.ini"
  [ -f "$SHARE/Kaperwind-Highscore.prefs" ] && [ ! -s "$SHARE/Kaperwind-Highscore.prefs" ] ||
    fail "the delivered highscore file is missing or not empty"
  [ "$(find "$SHARE/Data/Wasser1" -name 'Water_058_c_*.jpg' | wc -l)" -eq 250 ] || fail "not 250 sea frames"
  [ -f "$SHARE/Data/Fregatte.bmp" ] || fail "no ship pictures"
  [ ! -e "$SHARE/Data/.generated" ] || fail "the build's stamp file was installed"
  for size in $ICON_SIZES; do
    [ "$(identify -format '%m %wx%h' "$STAGE/share/icons/hicolor/${size}x$size/apps/kaperwind.png")" = "PNG ${size}x$size" ] ||
      fail "no ${size}x$size PNG icon"
  done
  say "   launcher, program, delivered files, 250 sea frames, icons at $ICON_SIZES"
}

check_icon() {
  row "2 the icon: a ship on the sea"
  local icon="$STAGE/share/icons/hicolor/256x256/apps/kaperwind.png" r g b
  # Clear corners, an opaque tile.
  [ "$(convert "$icon" -crop 4x4+0+0 +repage -format '%[fx:int(255*maxima.a)]' info:)" -eq 0 ] || fail "the icon's corner is not clear"
  [ "$(convert "$icon" -crop 200x200+28+28 +repage -format '%[fx:int(255*minima.a)]' info:)" -eq 255 ] ||
    fail "the icon's tile is not opaque"
  # Sea below: blue; the sails over the hull: light.
  read -r r g b < <(mean_rgb "$icon" 180x30+38+200)
  [ "$b" -gt $((r + 60)) ] || fail "no blue sea at the bottom of the icon ($r $g $b)"
  read -r r g b < <(mean_rgb "$icon" 12x24+112+70)
  [ "$r" -gt 180 ] && [ "$g" -gt 160 ] && [ "$b" -gt 150 ] || fail "no light sails in the icon ($r $g $b)"
  read -r r g b < <(mean_rgb "$icon" 60x6+100+164)
  [ $((r + g + b)) -lt 360 ] || fail "no dark hull in the icon ($r $g $b)"
  say "   clear corners, blue sea, light sails, dark hull"
}

validate() {
  row "3 desktop-file-validate, appstreamcli validate"
  local entry="$STAGE/share/applications/kaperwind.desktop" metainfo
  desktop-file-validate "$entry" >"$WORK/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/validate.log")"
  metainfo=$(echo "$STAGE"/share/metainfo/*.metainfo.xml)
  appstreamcli validate --no-net "$metainfo" >"$WORK/validate.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/validate.log")"
  grep -qx 'Categories=Game;ActionGame;' "$entry" || fail "not in Game;ActionGame;"
  grep -q '^Name\[de\]=' "$entry" && grep -q '^Comment\[de\]=' "$entry" && grep -q '^Comment=' "$entry" ||
    fail "no German and English name and comment"
  grep -qx 'Icon=kaperwind' "$entry" || fail "the entry names no kaperwind icon"
  grep -qx "Exec=$STAGE/games/kaperwind" "$entry" || fail "the entry does not start the staged launcher"
  grep -q '<image>https://.*/match.png</image>' "$metainfo" || fail "no match screenshot in the metainfo"
  say "   both valid; Exec is the staged launcher"
}

first_start() {
  row "4 a player's first start, from the desktop entry"
  local home=$WORK/anna folder exec
  folder=$home/.local/share/kaperwind
  mkdir -p "$home"
  exec=$(sed -n 's/^Exec=//p' "$STAGE/share/applications/kaperwind.desktop")
  start_player "$home" "" "$exec"
  wait_window "$MENU_TITLE" 30 >/dev/null
  check_player_folder "$folder"
  same_file "$SHARE/Kaperwind-SchiffDaten.ini" "$folder/Kaperwind-SchiffDaten.ini"
  # The game plays in that folder: "Speichern" rewrites the player's file.
  open_settings
  save_loud_volume
  [ "$(volume_in "$folder/$DATA_FILE")" -ge 90 ] || fail "\"Speichern\" did not reach $folder/$DATA_FILE"
  same_file "$BUILD/delivery/Kaperwind-SchiffDaten.ini" "$SHARE/Kaperwind-SchiffDaten.ini"
  quit "$GAME_PID"
  say "   $folder: the two files and Data; \"Lautstärke\" saved there as $(volume_in "$folder/$DATA_FILE")"
}

later_starts() {
  row "5 later starts keep the player's files"
  local home=$WORK/anna folder
  folder=$home/.local/share/kaperwind
  cp "$folder/$DATA_FILE" "$WORK/saved.ini"
  printf '[Anna]\r\nAnzahlGegner = 7\r\n' >"$folder/Kaperwind-Highscore.prefs"
  cp "$folder/Kaperwind-Highscore.prefs" "$WORK/scores.prefs"
  ln -sfn "$WORK/gone/Data" "$folder/Data" # left by an install that has moved
  # A relative XDG_DATA_HOME is not a valid one: the default folder counts.
  pushd "$WORK" >/dev/null
  play_once "$home" relative "$STAGE/games/kaperwind"
  popd >/dev/null
  same_file "$WORK/saved.ini" "$folder/$DATA_FILE"
  same_file "$WORK/scores.prefs" "$folder/Kaperwind-Highscore.prefs"
  check_player_folder "$folder"
  [ ! -e "$WORK/relative" ] || fail "a folder was made for the relative XDG_DATA_HOME"
  say "   data and highscore files untouched, Data pointed at the installed pictures again"
}

other_player() {
  row "6 XDG_DATA_HOME, and a Data folder of the player's own"
  local home=$WORK/ben xdg=$WORK/ben-data folder
  folder=$xdg/kaperwind
  mkdir -p "$home" "$folder/Data"
  cp -r "$SHARE/Data/." "$folder/Data/"
  touch "$folder/Data/mine"
  play_once "$home" "$xdg" "$STAGE/games/kaperwind"
  [ -f "$folder/Data/mine" ] && [ ! -L "$folder/Data" ] || fail "the player's own Data folder was replaced"
  same_file "$SHARE/Kaperwind-SchiffDaten.ini" "$folder/Kaperwind-SchiffDaten.ini"
  [ ! -e "$home/.local" ] || fail "files went to HOME despite XDG_DATA_HOME"
  say "   files in \$XDG_DATA_HOME/kaperwind, the player's Data kept"
}

incomplete_install() {
  row "7 a launcher without its installation"
  local home=$WORK/carl code=0
  mkdir -p "$WORK/lonely/games" "$home"
  cp "$STAGE/games/kaperwind" "$WORK/lonely/games/"
  env -i HOME="$home" PATH=/usr/bin:/bin "$WORK/lonely/games/kaperwind" 2>"$WORK/lonely.log" || code=$?
  [ "$code" -ne 0 ] || fail "the launcher succeeded without the game"
  grep -q "incomplete installation" "$WORK/lonely.log" || fail "no message: $(cat "$WORK/lonely.log")"
  [ ! -e "$home/.local" ] || fail "a player folder was made for a missing game"
  say "   exit code $code: $(cat "$WORK/lonely.log")"
}

licence_changelog_manual() {
  row "8 licence, changelog and manual page"
  local doc=$STAGE/share/doc/kaperwind manual=$STAGE/share/man/man6/kaperwind.6.gz words
  cmp -s "$SOURCE/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the full GPL-3 text"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$STAGE"/share/metainfo/*.metainfo.xml ||
    fail "no project_license GPL-3.0-or-later in the metainfo"
  # Debian's machine-readable format, read by Debian's own parser: every
  # installed file is under GPL-3+, whose text lies beside Debian's.
  (cd "$STAGE" && find . -type f -printf '%P\n') | /usr/bin/python3 -c '
import sys
from debian.copyright import Copyright
copyright = Copyright(open(sys.argv[1]), strict=True)
assert copyright.header.upstream_name == "Kaperwind", copyright.header.upstream_name
for path in sys.stdin.read().split():
    files = copyright.find_files_paragraph(path)
    assert files is not None and files.license.synopsis == "GPL-3+", path
texts = [p.license for p in copyright.all_license_paragraphs() if p.license.synopsis == "GPL-3+"]
assert texts and "/usr/share/common-licenses/GPL-3" in texts[0].text, "no GPL-3+ text"
' "$doc/copyright" 2>"$WORK/copyright.log" || fail "copyright: $(tail -n1 "$WORK/copyright.log")"
  [ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$VERSION" ] ||
    fail "the changelog's latest entry is not $VERSION"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$manual" >"$WORK/manual.txt" 2>"$WORK/manual.log" ||
    fail "man cannot show the manual page"
  [ ! -s "$WORK/manual.log" ] || fail "man warns: $(head -n3 "$WORK/manual.log")"
  for words in "Kaperwind $VERSION" "KAPERWIND(6)" OPTIONS --help --version FILES Kaperwind-SchiffDaten.ini \
    Kaperwind-Highscore.prefs gamecontrollerdb.txt ENVIRONMENT KAPERWIND_SCALE SDL_GAMECONTROLLERCONFIG \
    XDG_DATA_HOME SDL_VIDEODRIVER "EXIT STATUS" "GNU General Public License"; do
    # Lines joined: a name may be broken over two.
    col -bx <"$WORK/manual.txt" | tr -s ' \n' '  ' | grep -qF -- "$words" || fail "the manual page does not mention $words"
  done
  say "   DEP-5 copyright (GPL-3+ for every installed file), changelog of $VERSION, kaperwind(6) without warnings"
}

options() {
  row "9 options through the launcher: no display, no player folder"
  local home=$WORK/dora code version
  mkdir -p "$home"
  launch() { env -i HOME="$home" PATH=/usr/bin:/bin "$STAGE/games/kaperwind" "$@" >"$WORK/out" 2>"$WORK/err"; }
  code=0; launch --version || code=$?
  [ "$code" -eq 0 ] && [ "$(cat "$WORK/out")" = "Kaperwind $VERSION" ] && [ ! -s "$WORK/err" ] ||
    fail "--version: exit code $code, \"$(cat "$WORK/out" "$WORK/err")\""
  version=$(cat "$WORK/out")
  code=0; launch --help || code=$?
  [ "$code" -eq 0 ] && head -n1 "$WORK/out" | grep -q '^Usage: kaperwind' || fail "--help: exit code $code"
  code=0; launch --fullscreen || code=$?
  [ "$code" -eq 2 ] && [ "$(wc -l <"$WORK/err")" -eq 1 ] && [ ! -s "$WORK/out" ] ||
    fail "--fullscreen: exit code $code, \"$(cat "$WORK/err")\""
  [ ! -e "$home/.local" ] || fail "an option made a player folder"
  say "   --version: $version; an unknown option: exit code 2, one line"
}

main() {
  local started=$SECONDS
  start_xvfb
  DISP=$XVFB
  install_staged
  check_icon
  validate
  first_start
  later_starts
  other_player
  incomplete_install
  licence_changelog_manual
  options
  say "PASS: all 9 rows in $((SECONDS - started)) s"
}

main
