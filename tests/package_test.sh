#!/usr/bin/env bash
# The Debian package as a player meets it: built by tools/package.sh,
# installed with apt (which also proves that its dependencies resolve),
# started as `kaperwind` from the PATH by an ordinary user with a fresh
# home under Xvfb; the volume changed in "Einstellungen" survives
# reinstalling the package. The package is removed at the end, also on
# failure. Needs root (it installs into the system); skipped otherwise.
#
#   bash tests/package_test.sh <game folder> [<kaperwind program>]
set -euo pipefail

GAME_DIR=$(cd "${1:?usage: package_test.sh <game folder> [<kaperwind program>]}" && pwd)
BUILD=$(dirname "$GAME_DIR")
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
SKIP=77
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: installing the package needs root and apt-get"
  exit $SKIP
fi
# One package test on the machine at a time: they share the system's package.
exec 9>/tmp/kaperwind-package.lock
flock -w 900 9 || { echo "another package test holds /tmp/kaperwind-package.lock" >&2; exit 1; }

SHOTS=""
FIELD_W=1680 FIELD_H=1050
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kaperwind-package.XXXXXX")
chmod 711 "$WORK" # the player reaches its home inside
ROW="start"
PIDS=()
DISP=""
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

PLAYER=nobody
HOME_DIR=$WORK/home
FOLDER=$HOME_DIR/.local/share/kaperwind
SHARE=/usr/share/games/kaperwind
# The PATH of a user's login on Debian, which holds /usr/games.
PLAYER_PATH=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null)
PLAYER_PATH=${PLAYER_PATH:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}

apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$WORK/apt.log" 2>&1
}
installed() { dpkg-query -W -f='${Status}' kaperwind 2>/dev/null | grep -q "install ok installed"; }

finish() {
  local code=$?
  if installed; then
    apt remove kaperwind || echo "could not remove the kaperwind package (see apt.log)" >&2
  fi
  cleanup
  exit $code
}
trap finish EXIT

start_player() { # kaperwind from the PATH, as the player, with a clean environment
  setpriv --reuid="$PLAYER" --regid="$(id -g "$PLAYER")" --clear-groups \
    env -i HOME="$HOME_DIR" PATH="$PLAYER_PATH" DISPLAY="$DISP" SDL_AUDIODRIVER=dummy kaperwind \
    >"$WORK/game.${#PIDS[@]}.log" 2>&1 &
  GAME_PID=$!
  PIDS+=("$GAME_PID")
}

build_package() {
  row "1 bash tools/package.sh"
  local depends
  installed && say "   a kaperwind package was installed before; it is replaced and removed at the end"
  DEB=$(bash "$SOURCE/tools/package.sh" "$BUILD" 2>"$WORK/package.log" | tail -n1) || fail "tools/package.sh failed (package.log)"
  [ -f "$DEB" ] || fail "no package: $DEB"
  depends=$(dpkg-deb -f "$DEB" Depends)
  for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libfltk1.3 libjpeg62-turbo; do
    [[ $depends == *"$library "* ]] || fail "the package does not depend on $library: $depends"
  done
  say "   $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB; Depends: $depends"
}

install_package() {
  row "2 apt-get install ./kaperwind_*.deb"
  apt install "$DEB" || fail "apt-get install failed (apt.log)"
  installed || fail "the package is not installed"
  [ -x /usr/games/kaperwind ] && [ -x /usr/lib/games/kaperwind/kaperwind ] && [ -d $SHARE/Data ] ||
    fail "launcher, program or pictures missing"
  desktop-file-validate /usr/share/applications/kaperwind.desktop >"$WORK/validate.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$WORK/validate.log")"
  grep -qx 'Exec=/usr/games/kaperwind' /usr/share/applications/kaperwind.desktop || fail "the desktop entry starts something else"
  appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml >"$WORK/validate.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/validate.log")"
  say "   installed; desktop entry and metainfo valid"
}

first_start() {
  row "3 kaperwind from the PATH, as $PLAYER with a fresh home"
  local found
  mkdir -p "$HOME_DIR"
  chown "$PLAYER" "$HOME_DIR"
  found=$(env -i PATH="$PLAYER_PATH" sh -c 'command -v kaperwind') || fail "kaperwind is not on the PATH $PLAYER_PATH"
  [ "$found" = /usr/games/kaperwind ] || fail "kaperwind on the PATH is $found"
  start_player
  wait_window "$MENU_TITLE" 30 >/dev/null
  [ -f "$FOLDER/$DATA_FILE" ] && [ -f "$FOLDER/Kaperwind-Highscore.prefs" ] || fail "the player folder lacks the two files"
  [ "$(readlink "$FOLDER/Data")" = $SHARE/Data ] || fail "Data in the player folder does not point at $SHARE/Data"
  [ "$(stat -c %U "$FOLDER/$DATA_FILE")" = "$PLAYER" ] || fail "the data file does not belong to the player"
  cmp -s $SHARE/$DATA_FILE "$FOLDER/$DATA_FILE" || fail "the player's data file is not the delivered one"
  open_settings
  save_loud_volume
  VOLUME=$(volume_in "$FOLDER/$DATA_FILE")
  [ "$VOLUME" -ge 90 ] || fail "\"Speichern\" wrote \"Lautstärke\" $VOLUME into the player's file"
  cp "$FOLDER/$DATA_FILE" "$WORK/saved.ini"
  quit "$GAME_PID"
  say "   menu shown; the two files and Data in ~/.local/share/kaperwind; \"Lautstärke\" saved as $VOLUME"
}

reinstall() {
  row "4 apt-get install --reinstall"
  apt install --reinstall "$DEB" || fail "apt-get install --reinstall failed (apt.log)"
  cmp -s "$WORK/saved.ini" "$FOLDER/$DATA_FILE" || fail "reinstalling changed the player's data file"
  say "   reinstalled; the player's file untouched"
}

second_start() {
  row "5 start again: the volume is kept"
  start_player
  wait_window "$MENU_TITLE" 30 >/dev/null
  cmp -s "$WORK/saved.ini" "$FOLDER/$DATA_FILE" || fail "starting again changed the player's data file"
  open_settings
  # The bar stands where the player left it before the reinstall.
  [ "$(differ "$WORK/settings-saved.miff" "$WORK/settings-before.miff" "$(crop_of 10 20 200 25)")" -le 50 ] ||
    fail "the volume bar does not show the saved volume"
  click_until "Speichern" "$SETTINGS" $((115 + 50)) $((190 + 12)) 3 window_gone Einstellungen
  [ "$(volume_in "$FOLDER/$DATA_FILE")" = "$VOLUME" ] || fail "\"Lautstärke\" is $(volume_in "$FOLDER/$DATA_FILE"), not $VOLUME"
  quit "$GAME_PID"
  say "   the bar shows the saved volume; \"Lautstärke\" still $VOLUME"
}

remove_package() {
  row "6 apt-get remove kaperwind"
  apt remove kaperwind || fail "apt-get remove failed (apt.log)"
  ! installed && [ ! -e /usr/games/kaperwind ] && [ ! -e $SHARE ] || fail "the package left files behind"
  [ "$(volume_in "$FOLDER/$DATA_FILE")" = "$VOLUME" ] || fail "removing the package touched the player's files"
  say "   removed; the player's folder stays"
}

main() {
  local started=$SECONDS
  build_package
  start_xvfb
  DISP=$XVFB
  install_package
  first_start
  reinstall
  second_start
  remove_package
  say "PASS: all 6 rows in $((SECONDS - started)) s"
}

main
