#!/usr/bin/env bash
# Runs a command in a clean Debian root, the machine a new player or a fresh CI has: a debootstrap
# minbase root of a Debian release (this machine's unless told), from the archive this machine's
# apt uses, with git. The pristine root is made once and kept under /var/cache/pallerokamu; every
# run works in a fresh copy of it, with a clone of this repository's committed HEAD in
# /build/pallerokamu (and ../shared beside it when there is one), and leaves nothing behind.
# Downloaded packages are kept between runs, as pbuilder's aptcache keeps them.
#
# Usage: scripts/in_clean_debian.sh [--release NAME] [--user] [--rebuild] COMMAND [ARGUMENT...]
#   --release NAME  a root of that Debian release (trixie, bookworm...), not this machine's
#   --user          run the command as the ordinary user "player" (without sudo), not as root
#   --rebuild       make the pristine root anew first
# The command runs in the clone, with CI passed through; its exit status is the script's.
set -euo pipefail
self=$(readlink -f "$0")
# What goes into a pristine root; a root made by an older recipe is made anew.
recipe="minbase, git and ca-certificates; sources written for the release from this machine's archive; the apt.conf.d files of no package, local trust anchors and resolver; a tarball of itself for piuparts"

usage() { sed -n '9,13s/^# \{0,1\}//p' "$self"; }

phase_start=$(date +%s.%N)
phase() {  # one line per phase with the seconds it took
    local now
    now=$(date +%s.%N)
    awk -v what="$1" -v from="$phase_start" -v to="$now" \
        'BEGIN { printf "in_clean_debian: %-48s %7.1f s\n", what, to - from }' >&2
    phase_start=$now
}

mounts_under() { awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo; }

# The mounts a machine has, made inside a private mount and PID namespace: when the command ends,
# every process it left (a sound server, a browser) ends with it, and the mounts are undone here.
inside() {
    local root=$1 user=$2 folder=$3 home=/root status=0 node mounted point
    shift 3
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
    for node in null zero full random urandom tty; do
        touch "$root/dev/$node"
        mount --bind "/dev/$node" "$root/dev/$node"
    done
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    mount -t tmpfs -o mode=0755,nosuid,nodev run "$root/run"
    mkdir -p "$root/run/lock" && chmod 1777 "$root/run/lock"

    [ "$user" = root ] || home=/home/$user
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" \
        USER="$user" LOGNAME="$user" LANG=C.UTF-8 ${TERM:+TERM="$TERM"} ${CI:+CI="$CI"} \
        ${PALLEROKAMU_JOBS:+PALLEROKAMU_JOBS="$PALLEROKAMU_JOBS"} \
        chroot --userspec="$user:$user" "$root" \
        sh -c 'cd "$0" && exec "$@"' "$folder" "$@" || status=$?

    # Deepest first; a mount still busy is detached lazily.
    for _ in 1 2 3; do
        mounted=$(mounts_under "$root" | sort -r)
        [ -n "$mounted" ] || break
        while read -r point; do
            umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
        done <<<"$mounted"
    done
    return "$status"
}

in_namespace() { unshare --mount --pid --fork --kill-child "$self" --inside "$@"; }

# The archive this machine's apt reads SUITE from (bookworm, bookworm-security), in one-line or
# deb822 sources.
mirror() {
    local suite=$1 file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && awk -v suite="$suite" '$1 == "deb" {
            for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $(i + 1) == suite) { print $i; exit } }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && awk -v suite="$suite" '
            /^[ \t]*$/ { if (uri != "" && hit) { print uri; exit } uri = ""; hit = 0 }
            tolower($1) == "uris:" { uri = $2 }
            tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) hit = 1 }
            END { if (uri != "" && hit) print uri }' "$file"
    done
    return 0
}

# The root's apt sources, written for its own release: the release and its updates from the
# archive, and its security updates where this machine has a security archive. Signed by the
# keyring that the root's own debian-archive-keyring brought.
write_sources() {
    local root=$1 url=$2 security=$3 keyring
    for keyring in "$root"/usr/share/keyrings/debian-archive-keyring.{gpg,pgp}; do
        [ -f "$keyring" ] && break
    done
    keyring=${keyring#"$root"}
    rm -f "$root/etc/apt/sources.list"
    mkdir -p "$root/etc/apt/sources.list.d"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
            "$url" "$release" "$release" "$keyring"
        [ -z "$security" ] ||
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: %s\n' \
                "$security" "$release" "$keyring"
    } >"$root/etc/apt/sources.list.d/debian.sources"
}

make_base() {
    local url security file new=$base.new
    url=$(mirror "$host_release" | head -n 1)
    security=$(mirror "$host_release-security" | head -n 1)
    [ -n "$url" ] || { echo "in_clean_debian: no archive for $host_release in /etc/apt" >&2; exit 1; }
    rm -rf --one-file-system "$new"
    if ! debootstrap --variant=minbase --include=git,ca-certificates "$release" "$new" "$url" \
            >"$base.debootstrap.log" 2>&1; then
        tail -n 20 "$base.debootstrap.log" >&2
        echo "in_clean_debian: debootstrap failed (log: $base.debootstrap.log)" >&2
        exit 1
    fi
    # On this machine's network: the same archive, its own apt settings (proxies, index options:
    # the files of apt.conf.d that no package owns; a package's file of this release would stand
    # in the root as a changed file of that package's other version, and dpkg would ask about it),
    # the certificate authorities its administrator added, its resolver; but the release's own
    # sources and none of this machine's pins or extra archives. No services start in a root.
    write_sources "$new" "$url" "$security"
    for file in /etc/apt/apt.conf.d/*; do
        dpkg -S "$file" >/dev/null 2>&1 || cp -a "$file" "$new/etc/apt/apt.conf.d/"
    done
    [ ! -d /usr/local/share/ca-certificates ] || cp -a /usr/local/share/ca-certificates/. "$new/usr/local/share/ca-certificates/"
    cp /etc/resolv.conf "$new/etc/resolv.conf"
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod 0755 "$new/usr/sbin/policy-rc.d" "$new"
    mkdir -p "$new/build"
    in_namespace "$new" root / sh -c 'update-ca-certificates >/dev/null 2>&1 && apt-get update -qq'
    rm -f "$new"/var/cache/apt/archives/*.deb
    # The root as made, without its sources, is the base that piuparts tests a package in (the
    # package lane): it writes the sources it is told, and needs no debootstrap of its own.
    tar -C "$new" --one-file-system --exclude=./etc/apt/sources.list.d/debian.sources -czf "$base.piuparts.tgz" .
    mkdir -p "$new/var/cache/pallerokamu"
    mv "$base.piuparts.tgz" "$new/var/cache/pallerokamu/piuparts-base.tgz"
    echo "$recipe" >"$new/etc/pallerokamu-root"
    [ ! -e "$base" ] || mv "$base" "$base.old"
    mv "$new" "$base"
    rm -rf --one-file-system "$base.old"
}

clean_up() {
    local status=$? left
    trap - EXIT INT TERM HUP
    set +e  # every step of the clean-up is tried; only a mount left stops the removal
    # Packages downloaded in this run join the shared cache (hard links: no copying).
    if [ -d "$root/var/cache/apt/archives" ]; then
        find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$debs" {} + 2>/dev/null
    fi
    left=$(mounts_under "$work")
    if [ -n "$left" ]; then
        echo "in_clean_debian: still mounted, so $work is kept:" >&2
        echo "$left" >&2
        exit 1
    fi
    rm -rf --one-file-system "$work"
    phase "removed the copy"
    exit "$status"
}

# unshare ignores INT and TERM while its command runs; killing it kills the command's namespace,
# and with it every process and mount in there.
stop() {
    if [ -n "$runner" ]; then
        kill -KILL "$runner" 2>/dev/null || true
        wait "$runner" 2>/dev/null || true
    fi
    exit "$1"
}

main() {
    local as_user= rebuild= user=root status=0 tool command lock
    host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
    release=$host_release
    while [ $# -gt 0 ]; do
        case $1 in
            --release)
                [ $# -gt 1 ] && [[ $2 =~ ^[a-z][a-z0-9-]*$ ]] ||
                    { echo "in_clean_debian: --release needs a release name, such as trixie" >&2; exit 2; }
                release=$2
                shift
                ;;
            --user) as_user=1 ;;
            --rebuild) rebuild=1 ;;
            -h | --help) usage; exit 0 ;;
            --) shift; break ;;
            -*) echo "in_clean_debian: unknown option $1" >&2; usage >&2; exit 2 ;;
            *) break ;;
        esac
        shift
    done
    [ $# -gt 0 ] || { usage >&2; exit 2; }
    [ "$(id -u)" -eq 0 ] || { echo "in_clean_debian: run me as root (debootstrap, chroot, mounts)" >&2; exit 2; }
    for tool in debootstrap unshare chroot git flock; do
        command -v "$tool" >/dev/null || { echo "in_clean_debian: needs $tool (apt-get install debootstrap git)" >&2; exit 2; }
    done

    project=$(cd "$(dirname "$self")/.." && pwd)
    commit=$(git -C "$project" rev-parse HEAD)
    cache=${PALLEROKAMU_CLEAN_CACHE:-/var/cache/pallerokamu}
    base=$cache/roots/$release-$(dpkg --print-architecture)
    debs=$cache/debs/${base##*/}
    lock=$base.lock  # one a release: two releases' roots are made and copied at once
    mkdir -p "$cache/roots" "$cache/runs" "$debs"

    {
        flock 9
        if [ -n "$rebuild" ] || [ "$(cat "$base/etc/pallerokamu-root" 2>/dev/null)" != "$recipe" ]; then
            make_base
            phase "pristine $release root made"
        else
            phase "pristine $release root kept"
        fi
    } 9>"$lock"

    work=$(mktemp -d "$cache/runs/run.XXXXXX")
    root=$work/root
    runner=
    trap clean_up EXIT
    trap 'stop 130' INT
    trap 'stop 143' TERM
    trap 'stop 129' HUP

    {
        flock -s 9
        cp -a --reflink=auto "$base" "$root"
    } 9>"$lock"
    chmod 0755 "$root"
    cp -l -n -t "$root/var/cache/apt/archives" "$debs"/*.deb 2>/dev/null || true
    phase "fresh copy of the root"

    if [ -n "$as_user" ]; then
        user=player
        chroot "$root" useradd --create-home --shell /bin/bash "$user"
    fi
    git clone --quiet --no-hardlinks "$project" "$root/build/pallerokamu"
    git -C "$root/build/pallerokamu" checkout --quiet --detach "$commit"
    [ ! -d "$project/../shared" ] || cp -a "$project/../shared" "$root/build/shared"
    [ "$user" = root ] || chroot "$root" chown -R "$user:$user" /build
    phase "cloned ${commit:0:12} into /build/pallerokamu"

    in_namespace "$root" "$user" /build/pallerokamu "$@" <&0 &
    runner=$!
    wait "$runner" || status=$?
    runner=
    command=$(printf '%s' "$*" | tr -s '[:space:]' ' ')
    [ ${#command} -le 28 ] || command="${command:0:25}..."
    phase "ran $command on $release as $user: exit $status"
    exit "$status"
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
else
    main "$@"
fi
