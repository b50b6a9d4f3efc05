#!/usr/bin/env bash
# The Debian package as a player meets it: built by tools/package.sh (the
# Maintainer from the packager's DEBFULLNAME and DEBEMAIL, or the project's
# role address), accepted by lintian without errors or warnings, installed
# with apt (which also proves that its dependencies resolve), its program
# hardened as hardening-check sees it, `kaperwind --version` and the manual
# page from the PATH, started as `kaperwind` by an ordinary user with a
# fresh home under Xvfb; the volume changed in "Einstellungen" survives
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
PROGRAM=/usr/lib/games/kaperwind/kaperwind
# The project's role address, the Maintainer unless the packager names one.
CONTACT=$(sed -n 's/^KAPERWIND_CONTACT:STRING=//p' "$BUILD/CMakeCache.txt")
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

package() { # [VARIABLE=value...]: tools/package.sh with only these of the packager's variables
  env -u DEBFULLNAME -u DEBEMAIL "$@" bash "$SOURCE/tools/package.sh" "$BUILD" 2>"$WORK/package.log" | tail -n1
}

maintainers() {
  row "1 the Maintainer from DEBFULLNAME and DEBEMAIL, as Debian's tools take it"
  local deb case given expected
  local cases=(
    "DEBFULLNAME=Anna Beispiel|DEBEMAIL=anna@beispiel.example|Anna Beispiel <anna@beispiel.example>"
    "DEBFULLNAME=|DEBEMAIL=Bernd Beispiel <bernd@beispiel.example>|Bernd Beispiel <bernd@beispiel.example>"
    "DEBFULLNAME=Carla Beispiel|DEBEMAIL=|$CONTACT"
  )
  for case in "${cases[@]}"; do
    IFS='|' read -r -a given <<<"$case"
    expected=${given[2]}
    deb=$(package "${given[0]}" "${given[1]}") || fail "tools/package.sh failed with ${given[*]:0:2} (package.log)"
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$expected" ] ||
      fail "${given[*]:0:2}: Maintainer $(dpkg-deb -f "$deb" Maintainer), not $expected"
    say "   ${given[0]}, ${given[1]}: $expected"
  done
}

build_package() {
  row "2 bash tools/package.sh"
  local depends
  installed && say "   a kaperwind package was installed before; it is replaced and removed at the end"
  DEB=$(package) || fail "tools/package.sh failed (package.log)"
  [ -f "$DEB" ] || fail "no package: $DEB"
  depends=$(dpkg-deb -f "$DEB" Depends)
  for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libfltk1.3 libjpeg62-turbo; do
    [[ $depends == *"$library "* ]] || fail "the package does not depend on $library: $depends"
  done
  [ "$(dpkg-deb -f "$DEB" Maintainer)" = "$CONTACT" ] || fail "Maintainer $(dpkg-deb -f "$DEB" Maintainer), not $CONTACT"
  grep -qF "$CONTACT" "$SOURCE/README.md" || fail "the README does not name the Maintainer $CONTACT"
  say "   $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB; Maintainer: $CONTACT; Depends: $depends"
}

check_lintian() {
  row "3 lintian: no error, no warning"
  local code=0
  lintian --fail-on error,warning --display-info "$DEB" >"$WORK/lintian.log" 2>&1 || code=$?
  [ "$code" -eq 0 ] || fail "lintian (exit code $code): $(grep -E '^[EW]: ' "$WORK/lintian.log" | head -n5)"
  say "   accepted; left: $(grep -E '^[IPX]: ' "$WORK/lintian.log" | sed 's/^\(.\): kaperwind: /\1: /' | paste -sd ';' || true)"
}

install_package() {
  row "4 apt-get install ./kaperwind_*.deb"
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

# hardening-check knows stack clash protection only by the probes of
# stack allocations of variable size, which the game has none of, and
# control-flow protection only by the program's mark, which the linker sets
# only when every object carries it.
check_hardening() {
  row "5 hardening-check $PROGRAM"
  local report line lines=0 probes entries
  report=$(hardening-check "$PROGRAM" 2>&1) || true
  while IFS= read -r line; do
    case $line in
      "$PROGRAM:") continue ;;
      *": yes"*) ;;
      " Stack clash protection: unknown, no -fstack-clash-protection instructions found")
        # The probes of fixed-size frames larger than a page.
        probes=$(objdump -d -M intel --no-show-raw-insn "$PROGRAM" | grep -A1 'sub *rsp,0x1000$' |
          grep -c 'or *QWORD PTR \[rsp\],0x0') || true
        [ "$probes" -gt 0 ] || fail "no stack clash probes in the program"
        say "   stack clash: $probes probes of large frames (no stack allocation of variable size to show)" ;;
      " Control flow integrity: no, not found!")
        readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'IBT' &&
          fail "the C start files carry the IBT mark, the program does not"
        # A build without -fcf-protection has 2, from the C library's start files.
        entries=$(objdump -d "$PROGRAM" | grep -c 'endbr64') || true
        [ "$entries" -gt 100 ] || fail "only $entries endbr64 in the program: built without -fcf-protection"
        say "   control flow: $entries branch targets marked endbr64; no mark on the program, as Debian 12's Scrt1.o has none" ;;
      *) fail "hardening-check:$line" ;;
    esac
    lines=$((lines + 1))
  done <<<"$report"
  [ "$lines" -eq 7 ] || fail "hardening-check reported $lines lines, not 7: $report"
  say "$(grep ': yes' <<<"$report")"
}

version_and_manual() {
  row "6 kaperwind --version and man kaperwind, from the PATH"
  local version code=0
  version=$(setpriv --reuid="$PLAYER" --regid="$(id -g "$PLAYER")" --clear-groups \
    env -i HOME="$HOME_DIR" PATH="$PLAYER_PATH" kaperwind --version 2>&1) || code=$?
  [ "$code" -eq 0 ] && [ "$version" = "Kaperwind $(dpkg-deb -f "$DEB" Version)" ] ||
    fail "kaperwind --version: exit code $code, \"$version\", the package is $(dpkg-deb -f "$DEB" Version)"
  [ "$(man -w kaperwind)" = /usr/share/man/man6/kaperwind.6.gz ] || fail "man finds $(man -w kaperwind)"
  [ "$(zcat /usr/share/doc/kaperwind/changelog.gz | dpkg-parsechangelog -l - -S Version)" = "$(dpkg-deb -f "$DEB" Version)" ] ||
    fail "the installed changelog's latest entry is not the package's version"
  [ ! -e "$HOME_DIR" ] || fail "--version made the player's home"
  say "   $version; man kaperwind: /usr/share/man/man6/kaperwind.6.gz"
}

first_start() {
  row "7 kaperwind from the PATH, as $PLAYER with a fresh home"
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
  row "8 apt-get install --reinstall"
  apt install --reinstall "$DEB" || fail "apt-get install --reinstall failed (apt.log)"
  cmp -s "$WORK/saved.ini" "$FOLDER/$DATA_FILE" || fail "reinstalling changed the player's data file"
  say "   reinstalled; the player's file untouched"
}

second_start() {
  row "9 start again: the volume is kept"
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
  row "10 apt-get remove kaperwind"
  apt remove kaperwind || fail "apt-get remove failed (apt.log)"
  ! installed && [ ! -e /usr/games/kaperwind ] && [ ! -e $SHARE ] || fail "the package left files behind"
  [ "$(volume_in "$FOLDER/$DATA_FILE")" = "$VOLUME" ] || fail "removing the package touched the player's files"
  say "   removed; the player's folder stays"
}

main() {
  local started=$SECONDS
  maintainers
  build_package
  check_lintian
  start_xvfb
  DISP=$XVFB
  install_package
  check_hardening
  version_and_manual
  first_start
  reinstall
  second_start
  remove_package
  say "PASS: all 10 rows in $((SECONDS - started)) s"
}

main
