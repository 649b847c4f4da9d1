#!/bin/sh
# Runs a command of this repository (./scripts/test.sh, say) inside a Debian 13
# root file system, on a copy of the work tree made fresh for each run, so a
# Debian 12 machine can test the current stable release too.
#
# The root file system is made once with debootstrap, from the Debian mirror
# that this machine's own apt configuration names, and kept outside the clone
# (DIGITSHIFTER_DEBIAN13_ROOT, /var/cache/digitshifter/debian13 unless set);
# what the command installs in it stays for the next run. Everything runs in
# private mount and PID namespaces: when the command ends, however it ends,
# the kernel ends every process started in there and drops every mount.
#
#   ./scripts/on-debian13.sh ./scripts/test.sh
set -eu
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || exec sudo -E "$0" "$@"
root=$(cd "$(dirname "$0")/.." && pwd)
target=${DIGITSHIFTER_DEBIAN13_ROOT:-/var/cache/digitshifter/debian13}

"$root/scripts/install-dependencies.sh" debian13

archive=$("$root/scripts/debian-mirror.sh")

if [ ! -e "$target/.complete" ]; then
    echo "Making a Debian 13 root file system in $target from $archive"
    rm -rf "$target"
    mkdir -p "$target"
    debootstrap --variant=minbase trixie "$target" "$archive" >"$target.log" 2>&1 ||
        { tail -n 30 "$target.log" >&2; exit 1; }
    rm -f "$target.log"
    # The tests' private buses need a machine ID, and apt a resolver.
    : >"$target/etc/machine-id"
    echo 'APT::Install-Recommends "false";' >"$target/etc/apt/apt.conf.d/90no-recommends"
    touch "$target/.complete"
fi
cp /etc/resolv.conf "$target/etc/resolv.conf"

# A fresh clone, with the work tree's uncommitted changes laid over it, and
# nothing built or fetched on this machine. DIGITSHIFTER_DEBIAN13_KEEP=1 keeps
# the last run's copy with its build folders and lays the work tree over it,
# for trying a change again without building everything anew;
# DIGITSHIFTER_DEBIAN13_WORK names another folder in there for a second copy.
work=${DIGITSHIFTER_DEBIAN13_WORK:-/work/digitshifter}
if [ "${DIGITSHIFTER_DEBIAN13_KEEP:-0}" = 1 ] && [ -d "$target$work/.git" ]; then
    changed() { git ls-files -z --cached --others --exclude-standard; }
else
    rm -rf "$target$work"
    git clone --quiet --no-hardlinks "$root" "$target$work"
    changed() { git diff -z --name-only HEAD; git ls-files -z --others --exclude-standard; }
fi
(cd "$root" && changed | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$target$work"

# The PID namespace's first process is the shell below: when it exits, the
# kernel kills whatever the command left behind, and the mount namespace with
# its mounts goes with the last of them.
exec unshare --mount --pid --fork --kill-child --propagation private sh -eu -c '
    target=$1; work=$2; shift 2
    mount -t proc proc "$target/proc"
    mount --rbind /sys "$target/sys"
    mount --rbind /dev "$target/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
    mount -t tmpfs -o mode=755 tmpfs "$target/run"
    mount -t tmpfs -o mode=1777 tmpfs "$target/tmp"
    status=0
    chroot "$target" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 ${CI:+CI=$CI} sh -c "cd $work && exec \"\$@\"" command "$@" || status=$?
    exit $status
' on-debian13 "$target" "$work" "$@"
