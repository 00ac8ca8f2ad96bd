#!/usr/bin/env bash
# KVSETUP as a person meets it on a new Debian machine. Runs as root inside a
# fresh Debian root (../shared/tools/fresh-check), from the project's root:
#
#   installer/tests/e2e/fresh_root.sh KVSETUP_URL [OUT] [CASES]
#
# Before anything is installed here, a copy of this root becomes the
# person's machine, which gets only the runtime packages the README lists.
# This root gets what plays the person (Xvfb, openbox, xdotool, python3);
# the person's programs reach its display through the X socket folder.
# KVSETUP is downloaded from KVSETUP_URL into the person's Downloads, then
# fresh_root_person.py installs by keyboard, starts the installed program on
# the demo house, uninstalls, and lists the HOME after each step (into OUT,
# default /src/fresh-root-out, with screenshots); signals, a killed
# uninstall, planted links (hash lists between "===== HASHES" lines), an
# unpack folder race by another user, a full disk and a machine without the
# web engine's package are tried on the way. CASES (comma-separated, see
# CASES in fresh_root_person.py) runs only some of them.
set -euo pipefail

url=${1:?usage: fresh_root.sh KVSETUP_URL [OUT] [CASES]}
out=${2:-/src/fresh-root-out}
cases=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../../.." && pwd)
person=/var/tmp/person-root

# The person's machine: this root as debootstrap left it.
umount -l "$person/tmp/.X11-unix" "$person/dev" "$person/proc" 2>/dev/null || true
rm -rf "$person"
mkdir -p "$person"
tar -C / --one-file-system --exclude=./src --exclude=./var/tmp --exclude=./tmp -cf - . | tar -C "$person" -xf -
mkdir -p "$person/tmp" "$person/var/tmp"
chmod 1777 "$person/tmp" "$person/var/tmp"

# The runtime packages, as the README names them.
runtime=$(awk '/^## Installing on another machine/ {on = 1} on && /apt-get install/ {sub(/.*--no-install-recommends/, ""); print; exit}' \
          "$project/README.md")
[ -n "$runtime" ] || { echo "fresh_root: no runtime package list in the README" >&2; exit 2; }
echo "runtime packages: $runtime"

export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends xvfb xauth openbox xdotool x11-utils x11-apps imagemagick python3 curl gdb \
  strace \
  >/tmp/fresh-root-player.log 2>&1 || { tail -20 /tmp/fresh-root-player.log; exit 2; }

mount -t proc proc "$person/proc"
mount --rbind /dev "$person/dev"
cleanup() { umount -l "$person/tmp/.X11-unix" "$person/dev" "$person/proc" 2>/dev/null || true; }
trap cleanup EXIT
chroot "$person" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  sh -c "apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends $runtime" \
  >/tmp/fresh-root-runtime.log 2>&1 || { tail -20 /tmp/fresh-root-runtime.log; exit 2; }
# The person; "linker" plants links in a HOME of their own, "other" is
# another user of the machine, "full" has a full disk, "bare" a machine
# without the web engine.
for user in person linker other full bare; do chroot "$person" useradd -m -s /bin/sh "$user"; done

# The X socket folder, shared before the display starts.
mkdir -p /tmp/.X11-unix "$person/tmp/.X11-unix"
chmod 1777 /tmp/.X11-unix
mount --bind /tmp/.X11-unix "$person/tmp/.X11-unix"

home="$person/home/person"
mkdir -p "$home/Downloads"
curl -fsS -o "$home/Downloads/KVSETUP" "$url"
chmod 755 "$home/Downloads/KVSETUP"
chown -R --reference="$home" "$home/Downloads"
# For those whose HOME cannot hold it.
mkdir -p "$person/opt/kvsetup"
cp "$home/Downloads/KVSETUP" "$person/opt/kvsetup/KVSETUP"

fc-cache >/dev/null 2>&1 || true  # the player's font cache, as on a desktop that ran before
mkdir -p "$out"
echo "person's packages: $(chroot "$person" dpkg-query -W -f '${Package}\n' | wc -l) installed"
# A network namespace of its own: this root's X display names its socket in
# the abstract namespace too, which is the machine's, where another display
# of the same number may answer.
unshare -n python3 "$here/fresh_root_person.py" "$person" "$out" "$cases"
