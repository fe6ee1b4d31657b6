#!/usr/bin/env bash
# Runs one of the project's commands on another Debian release: Debian 13
# "trixie" (stable) or "forky" (testing, the next one), inside a minimal root
# of that release made here with debootstrap, from the repository's root,
# which is mounted at the same path inside. The root is kept between runs
# (OMBRIX_DEBIAN_ROOT, default /var/tmp/ombrix-RELEASE) and made again when it
# is missing, was left half made, or is of another release; the command
# installs what it needs in it with scripts/deps.sh, as on any Debian machine.
#
# Each run has mount and process namespaces of its own: the root's /proc,
# /sys, /dev and the repository are mounted in it only, and when the command
# ends, or fails, its mounts and every process it left are gone. Several runs
# may share a root at once. Inside, the builds go to build-RELEASE and
# build-RELEASE-sanitize (BUILD_DIR and SANITIZE_BUILD_DIR), apart from this
# machine's own.
#
# Making a root and mounting take root (the user, not sudo).
#
# usage: scripts/debian.sh trixie|forky COMMAND [ARGS...]
#   e.g. scripts/debian.sh forky scripts/test.sh -LE long
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

usage() {
  echo "usage: scripts/debian.sh trixie|forky COMMAND [ARGS...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
release=$1
shift
case $release in
  # What /etc/debian_version says in a root of the release.
  trixie) version='^(13|trixie)' ;;
  forky) version='^forky' ;;
  *) usage ;;
esac
root=${OMBRIX_DEBIAN_ROOT:-/var/tmp/ombrix-$release}
# Written into the root once it is whole.
marker=$root/.ombrix-$release-complete

# The second stage, in the new namespaces (this script started again by
# unshare, below): mount, then run the command in the root. This shell stays
# the namespace's first process, which collects the processes left orphaned;
# when it ends, the kernel ends the rest and the mounts go with the namespace.
if [ -n "${OMBRIX_DEBIAN_INSIDE:-}" ]; then
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  mkdir -p "$root$repo"
  mount --bind "$repo" "$root$repo"
  # A clean environment, as a login on that machine would have.
  status=0
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    BUILD_DIR="build-$release" SANITIZE_BUILD_DIR="build-$release-sanitize" \
    /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$repo" "$@" || status=$?
  exit "$status"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/debian.sh makes and mounts a Debian root: run it as root" >&2
  exit 1
fi

scripts/deps.sh debian

# The mirror this machine uses, from its APT sources.
sources=/etc/apt/sources.list.d/debian.sources
mirror=""
[ -r "$sources" ] && mirror=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' "$sources")
security=""
[ -r "$sources" ] && security=$(awk '/^URIs:/ && $2 ~ /security/ { print $2; exit }' "$sources")

# A root of the release that debootstrap finished: debootstrap removes its
# working directory at the end, and dpkg then knows of no half-installed
# package.
whole() {
  grep -qE "$version" "$root/etc/debian_version" 2>/dev/null && [ ! -e "$root/debootstrap" ] &&
    [ -x "$root/usr/bin/apt-get" ] && [ -z "$(chroot "$root" dpkg --audit 2>&1)" ]
}

# The PIDs of debootstraps that are making the root now, started by another
# hand.
makers() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qE "debootstrap .*$root( |\$)" && echo "${p#/proc/}"
  done
  return 0
}

make_root() {
  if [ -z "$mirror" ]; then
    echo "cannot make the $release root: no Debian mirror (a URIs: line) in $sources" >&2
    exit 1
  fi
  if [ -e "$root" ]; then
    echo "The $release root $root is not whole: making it again." >&2
    rm -rf --one-file-system "$root"
  fi
  echo "Making the $release root in $root from $mirror ..." >&2
  # Debian 12's debootstrap knows no release after trixie; testing is made
  # as sid is.
  local script=()
  [ "$release" = forky ] && script=(/usr/share/debootstrap/scripts/sid)
  local log
  log=$(mktemp)
  if ! debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    "$release" "$root" "$mirror" "${script[@]}" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    [ -f "$root/debootstrap/debootstrap.log" ] && tail -n 20 "$root/debootstrap/debootstrap.log" >&2
    rm -f "$log"
    echo "cannot make the $release root: debootstrap failed (above)" >&2
    exit 1
  fi
  rm -f "$log"
}

# The release's updates and security updates, where their mirrors answer;
# one that does not is named.
write_sources() {
  local list=$root/etc/apt/sources.list suite uri
  echo "deb $mirror $release main" >"$list.new"
  for suite in "$release-updates" "$release-security"; do
    uri=$mirror
    [ "$suite" = "$release-security" ] && uri=${security:-http://deb.debian.org/debian-security}
    if wget -q -T 30 -O /dev/null "$uri/dists/$suite/InRelease"; then
      echo "deb $uri $suite main" >>"$list.new"
    else
      echo "note: $uri $suite does not answer; the $release root goes without it" >&2
    fi
  done
  mv "$list.new" "$list"
  if [ "$release" = forky ]; then
    # Testing's Release files carry a Valid-Until date that the mirror may
    # let pass between two of its updates; apt would then refuse the whole
    # release. Testing moves every day, so a few days' staleness is harmless.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99ombrix-testing-valid-until"
  fi
}

# One run at a time checks and makes the root; the others wait for it.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if [ ! -f "$marker" ]; then
  while [ -n "$(makers)" ]; do
    echo "waiting for the debootstrap making $root (PID $(makers | tr '\n' ' '))" >&2
    sleep 10
  done
  whole || make_root
  whole || { echo "cannot make the $release root: $root is not whole after debootstrap" >&2; exit 1; }
  write_sources
  # The root's own name resolution: this machine's.
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  touch "$marker"
fi
flock -u 9
exec 9>&-

OMBRIX_DEBIAN_INSIDE=1 exec unshare --mount --pid --fork --kill-child --propagation private "$repo/scripts/debian.sh" "$release" "$@"
