#!/usr/bin/env bash
# Run by check-deb.sh as root inside a throwaway copy of the Debian 13 root,
# from the folder that holds kestrabin.deb, atspi_notice.py and hello.swf:
# installs the package, then drops a movie onto its desktop entry in an
# unprivileged user's session, once writable and once not, and reads and
# presses the one dialog through the accessibility tree.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# What the package needs, and the dialog it recommends, are there already:
# apt-get brings in nothing else.
packages() { dpkg-query -W -f='${Package} ${Status}\n' | sed -n 's/ install ok installed$//p'; }
before=$(packages)
apt-get -q -y -o Dpkg::Use-Pty=0 install ./kestrabin.deb
status=$(dpkg-query -W -f='${Status}' kestrabin) || fail "dpkg knows no kestrabin"
[ "$status" = "install ok installed" ] || fail "kestrabin is \"$status\" after apt-get install"
added=$(comm -13 <(sort <<<"$before") <(packages | sort))
[ "$added" = kestrabin ] || fail "apt-get install brought in more than kestrabin: ${added//$'\n'/ }"

# Runs a command every 0.1 s until it succeeds, for up to 10 s.
wait_until() {
  local tries=0
  until "$@"; do
    [ $((tries += 1)) -le 100 ] || return 1
    sleep 0.1
  done
}
has_text() { [ -s "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# The session of an unprivileged user, nobody (root may write any file): a
# private X server, a home, a private runtime folder and a session bus.
nobody=65534
session=/run/kestrabin-session
mkdir -p "$session/home" "$session/runtime" "$session/movies"
chown "$nobody:$nobody" "$session/home" "$session/runtime"
chmod 0700 "$session/runtime"
pids=()
# The rest of the copy's processes end with it (a process namespace of its own).
trap 'kill "${pids[@]}" 2>/dev/null || true; wait "${pids[@]}" 2>/dev/null || true' EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset 3>"$session/display" 2>"$session/xvfb.log" &
pids+=($!)
wait_until has_text "$session/display" || fail "Xvfb did not start: $(cat "$session/xvfb.log")"
display=:$(cat "$session/display")
bus=unix:path=$session/runtime/bus
as_user() {
  setpriv --reuid=$nobody --regid=$nobody --clear-groups env -i PATH=/usr/bin:/bin LC_ALL=C \
    HOME="$session/home" XDG_RUNTIME_DIR="$session/runtime" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS="$bus" "$@"
}
as_user dbus-daemon --session --nofork --address="$bus" --print-address=1 >"$session/bus" &
pids+=($!)
wait_until has_text "$session/bus" || fail "dbus-daemon did not start"
# As a screen reader does when it starts.
as_user python3 ./atspi_notice.py enable || fail "cannot turn the accessibility bus on"

version_byte() { od -An -tx1 -j3 -N1 "$1" | tr -d ' '; }

# One movie dropped onto the entry in a desktop: the case's name, the desktop
# (XDG_CURRENT_DESKTOP) and the dialog tool it gets, the movie's owner (nobody
# may write only its own), the dialog's text as atspi_notice.py prints a label
# (MOVIE stands for the movie's path) and the version byte afterwards.
drop() {
  local name=$1 desktop=$2 tool=$3 owner=$4 text=$5 version=$6
  local movie=$session/movies/$name.swf out=$session/$name
  cp hello.swf "$movie"
  chown "$owner" "$movie"
  chmod 0644 "$movie"
  text=${text//MOVIE/$movie}

  # gio returns once the program has started; the pipe of its output stays
  # open until the program ends.
  { local status=0
    as_user env XDG_CURRENT_DESKTOP="$desktop" \
      gio launch /usr/share/applications/kestrabin.desktop "$movie" 2>"$out.err" || status=$?
    echo $status >"$out.status"; } | cat >"$out.out" &
  local run=$!
  local shown windows
  shown=$(as_user python3 ./atspi_notice.py show Kestrabin) ||
    fail "$name: no window titled Kestrabin in the accessibility tree"
  echo "$name: the dialog as a screen reader reads it:"
  sed 's/^/  /' <<<"$shown"
  windows=$(as_user python3 ./atspi_notice.py count Kestrabin) || fail "$name: cannot count windows"
  [ "$windows" = 1 ] || fail "$name: $windows windows titled Kestrabin, not one"
  [ "$(sed -n 's/^application\t//p' <<<"$shown")" = "$tool" ] || fail "$name: not $tool's dialog"
  grep -qx "window	dialog	Kestrabin" <<<"$shown" || fail "$name: not a dialog titled Kestrabin"
  [ "$(grep '^button' <<<"$shown")" = "button	OK" ] || fail "$name: not one button, OK"
  grep -qxF "label	$text" <<<"$shown" || fail "$name: no label says: $text"

  as_user python3 ./atspi_notice.py press Kestrabin OK || fail "$name: cannot press OK"
  wait_until ended "$run" || fail "$name: the run did not end once OK was pressed"
  wait "$run"
  [ "$(cat "$out.status")" = 0 ] || fail "$name: gio launch failed: $(cat "$out.err")"
  [ "$(version_byte "$movie")" = "$version" ] ||
    fail "$name: the version byte is $(version_byte "$movie"), not $version"
  cmp -s <(tail -c +5 hello.swf) <(tail -c +5 "$movie") || fail "$name: other bytes changed"
}

while IFS='|' read -r name desktop tool owner text version; do
  drop "$name" "$desktop" "$tool" "$owner" "$text" "$version"
done <<'CASES'
gnome-patched|GNOME|zenity|65534|swf file version updated to 9\n\nMOVIE (original swf version=5) update version 9|09
gnome-refused|GNOME|zenity|0|File open error\n\nPermission denied|05
kde-patched|KDE|kdialog|65534|swf file version updated to 9\n\nMOVIE (original swf version=5) update version 9|09
kde-refused|KDE|kdialog|0|File open error\n\nPermission denied|05
CASES
