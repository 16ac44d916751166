#!/bin/sh
# Runs a test program in a mount namespace of its own, with empty /var/tmp and /dev/shm: JUCE's
# single-instance lock (a file in /var/tmp) and JACK's registry and sockets (in /dev/shm) are then
# the test's alone, so tests that start the application or a JACK server can run side by side with
# each other and with any other run on the machine. Whatever a test leaves there (a killed jackd's
# registry entry, say) goes with the namespace.
#
#   in-private-namespace.sh [--network] [--displays] PROGRAM [ARGUMENT...]
#
# --network also gives the program a network namespace of its own, with only the loopback (up).
# --displays also gives it an empty /tmp and /var/lib/xkb of its own; a folder of the outer /tmp that
# holds PROGRAM or the working folder (a build in /tmp) is mounted again at its place in the new one.
# With both, the X servers it starts are its alone, at any display number, and it sees no other:
# their lock files and sockets are in /tmp, their abstract sockets in the network namespace, and
# one run as root compiles its keymap to /var/lib/xkb under its display number.
#
# As root this needs nothing else. An ordinary user gets the namespaces inside a user namespace in
# which they are root (Debian allows this by default): the program then runs as uid 0 there, while
# every file it makes belongs to the user outside.
set -eu
network=
displays=
while :; do
    case "${1-}" in
        --network) network=--net ;;
        --displays) displays=1 ;;
        *) break ;;
    esac
    shift
done
user=
[ "$(id -u)" -eq 0 ] || user=--map-root-user

exec unshare $user --mount --propagation private $network /bin/sh -c '
    network=$1
    displays=$2
    shift 2
    mount -t tmpfs -o mode=1777 kestro-var-tmp /var/tmp
    mount -t tmpfs -o mode=1777 kestro-shm /dev/shm
    if [ -n "$displays" ]; then
        keep=
        for path in "$(pwd -P)" "$(readlink -f "$1")"; do
            case "$path" in
                /tmp/*) top=${path#/tmp/}; keep="$keep ${top%%/*}" ;;
            esac
        done
        outer=/var/tmp/kestro-outer-tmp
        mkdir "$outer"
        mount --bind /tmp "$outer"
        mount -t tmpfs -o mode=1777 kestro-tmp /tmp
        for name in $keep; do
            [ -e "/tmp/$name" ] || { [ -d "$outer/$name" ] && mkdir "/tmp/$name"; } || touch "/tmp/$name"
            mount --bind "$outer/$name" "/tmp/$name"
        done
        umount -l "$outer"
        rmdir "$outer"
        if [ -d /var/lib/xkb ]; then
            mount -t tmpfs -o mode=755 kestro-xkb /var/lib/xkb
        fi
    fi
    if [ -n "$network" ]; then
        ip link set lo up
    fi
    exec "$@"' in-private-namespace "$network" "$displays" "$@"
