#!/usr/bin/env bash
# run.sh ended by SIGTERM, SIGINT or SIGHUP must end the client it started and the
# stand-in too. run.sh runs from a copy of itself in a temporary tree where the
# setup, the build, the stand-in and the client are small stand-ins of their own,
# so nothing is installed, built or started for real and no file of the user's is
# touched.
set -euo pipefail
run_sh=$1
work=$(mktemp -d)
cleanup() {
    local f
    for f in "$work"/*.pid; do
        if [[ -f "$f" ]]; then
            kill "$(cat "$f")" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

tree=$work/tree
mkdir -p "$tree/tools" "$tree/build/tools" "$tree/build/src/app" "$work/bin" "$work/home" "$work/runtime"
cp "$run_sh" "$tree/run.sh"
touch "$tree/build/CMakeCache.txt"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/setup.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
cat >"$tree/build/tools/corvella-standin" <<EOF
#!/bin/sh
[ "\$1" = --needed ] && exit 0
echo \$\$ >"$work/standin.pid"
echo "stand-in ready"
exec sleep 300
EOF
cat >"$tree/build/src/app/corvella" <<EOF
#!/bin/sh
echo \$\$ >"$work/client.pid"
exec sleep 300
EOF
chmod +x "$tree/tools/setup.sh" "$work/bin/cmake" "$tree/build/tools/corvella-standin" "$tree/build/src/app/corvella"

alive() { kill -0 "$1" 2>/dev/null; }
# Polls up to 10 s for a condition.
within() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
gone() {
    local pid
    for pid; do
        if alive "$pid" && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; then
            return 1
        fi
    done
}

# A log from earlier runs that has grown past its bound.
mkdir -p "$work/data/corvella"
head -c 1100000 /dev/zero | tr '\0' 'x' >"$work/data/corvella/standin.log"

# Background jobs get their own process group, and SIGINT is not ignored for them.
set -m
failures=0
for signal in TERM INT HUP; do
    rm -f "$work"/*.pid
    env -u ODBCINI HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/runtime" PATH="$work/bin:$PATH" "$tree/run.sh" >"$work/run.out" 2>&1 &
    run_pid=$!
    if ! within test -s "$work/client.pid"; then
        echo "SIG$signal: run.sh did not start the client"; cat "$work/run.out"; exit 1
    fi
    client=$(cat "$work/client.pid") standin=$(cat "$work/standin.pid")
    kill -s "$signal" "$run_pid"
    if ! within gone "$run_pid"; then
        echo "SIG$signal: run.sh did not end"
        failures=$((failures + 1))
        kill -KILL "$run_pid" "$client" "$standin" 2>/dev/null || true
        wait "$run_pid" || true
        continue
    fi
    status=0
    wait "$run_pid" || status=$?
    if ! within gone "$client" "$standin"; then
        echo "SIG$signal: run.sh ended (status $status) but left the client or the stand-in running"
        failures=$((failures + 1))
    elif ((status < 128)); then
        echo "SIG$signal: run.sh ended with status $status, not as by a signal"
        failures=$((failures + 1))
    else
        echo "SIG$signal: run.sh ended with status $status and the client and the stand-in with it"
    fi
    kill "$client" "$standin" 2>/dev/null || true
done

# The stand-in's log is kept across the runs, each marked; the one that had grown
# too large was moved aside whole before the first of them.
log=$work/data/corvella/standin.log
runs=$(grep -c '^=== run.sh ' "$log" || true)
if ((runs != 3)) || [[ "$(stat -c %s "$log.1" 2>/dev/null)" != 1100000 ]]; then
    echo "the stand-in's log holds $runs runs, not 3, or the large log was not moved aside"
    failures=$((failures + 1))
fi
exit "$failures"
