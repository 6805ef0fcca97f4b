#!/usr/bin/env bash
# Makes the Debian 13 root the desktop suites run the program in: today's
# dialog tools (zenity 4 on GTK 4, kdialog on Qt 6), an X server without font
# packages, a headless Wayland compositor and what reads the accessibility
# tree. Kept between runs: made again only when its package list changes.
# With --path, prints where it is and does nothing else. Needs root.
set -euo pipefail

root=${KESTRABIN_DEBIAN13_ROOT:-/var/cache/kestrabin/debian13}
case ${1-} in
  --path) echo "$root"; exit 0 ;;
  "") ;;
  *) echo "usage: debian13-root.sh [--path]" >&2; exit 2 ;;
esac

packages=(
  # the dialog tools; Qt 6 finds its X platform plugin only with xcb-cursor,
  # and its Wayland one in qt6-wayland
  zenity kdialog libxcb-cursor0 qt6-wayland
  # the desktop a person has: icons and a font
  adwaita-icon-theme fonts-dejavu-core
  # displays: X without font packages, and a headless Wayland compositor
  xvfb xauth weston
  # the session: its bus, the accessibility bus and a reader of it, gio launch
  dbus at-spi2-core python3-pyatspi libglib2.0-bin desktop-file-utils
)
stamp=$root/.kestrabin-packages
wanted=$(printf '%s\n' "${packages[@]}")
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

echo "making the Debian 13 root in $root"
rm -rf "$root"
mkdir -p "$(dirname "$root")"
debootstrap --variant=minbase trixie "$root" http://deb.debian.org/debian >"$root.log" 2>&1 || {
  tail -20 "$root.log" >&2
  exit 1
}
# Installed in a mount namespace of its own, so nothing stays mounted.
unshare --mount --propagation private sh -c '
  root=$1; shift
  mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
    chroot "$root" env DEBIAN_FRONTEND=noninteractive sh -c "
      apt-get update -q && apt-get install -y -q --no-install-recommends $*"
' sh "$root" "${packages[@]}" >>"$root.log" 2>&1 || {
  tail -20 "$root.log" >&2
  exit 1
}
echo "$wanted" >"$stamp"
