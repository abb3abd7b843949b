#!/usr/bin/env bash
# run.sh ended by SIGTERM, SIGINT or SIGHUP must end the client it started and the
# stand-in too. run.sh runs from a copy of itself in a temporary tree where the
# setup, the build, the stand-in and the client are small stand-ins of their own,
# so nothing is installed, built or started for real and no file of the user's is
# touched. Then the real stand-in (the second argument) takes the fake one's place,
# on ports the system chooses, so that a service on the default port (./run.sh's own
# demo) changes nothing: after kill -9 of run.sh it must end by itself, and one that
# run.sh did not start is used, said so in one line, and left running.
set -euo pipefail
run_sh=$1
real_standin=$2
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

# Runs a command in the test's own home, data, settings and runtime folders; an array,
# not a function, so that a job started with it is that command's own process.
at_home=(env -u ODBCINI HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
    XDG_RUNTIME_DIR="$work/runtime" PATH="$work/bin:$PATH")
# Starts run.sh in the background (run_pid) and waits for it to start the client.
start_run_sh() {
    rm -f "$work"/standin.pid "$work"/client.pid
    "${at_home[@]}" "$tree/run.sh" >"$work/run.out" 2>&1 &
    run_pid=$!
    if ! within test -s "$work/client.pid"; then
        echo "$1: run.sh did not start the client"
        cat "$work/run.out"
        exit 1
    fi
}

# Background jobs get their own process group, and SIGINT is not ignored for them.
set -m
failures=0
for signal in TERM INT HUP; do
    start_run_sh "SIG$signal"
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

# From here on the real stand-in, through a wrapper that keeps its process (exec) and
# notes its ID. Started by run.sh, it listens wherever the system puts it.
cat >"$tree/build/tools/corvella-standin" <<EOF
#!/bin/sh
[ "\$1" = --needed ] && exec "$real_standin" "\$@"
echo \$\$ >"$work/standin.pid"
exec "$real_standin" "\$@" --port 0 --web-port 0
EOF
mkdir -p "$work/config/corvella"
settings() {
    printf '[account]\nport=%s\n[gateway]\nport=%s\n' "$1" "$1" >"$work/config/corvella/corvella.ini"
}
# Starts the real stand-in by hand as name on a port the system chooses, and sets port
# to that port; its ID is in name.pid.
start_standin_by_hand() {
    "${at_home[@]}" "$real_standin" --port 0 --no-web --data "$work/$1.json" >"$work/$1.out" 2>&1 &
    echo $! >"$work/$1.pid"
    if ! within grep -q '^stand-in ready$' "$work/$1.out"; then
        echo "the stand-in started by hand did not start"
        cat "$work/$1.out"
        exit 1
    fi
    port=$(sed -n 's/^account server 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/$1.out")
}

# The settings name a port that nothing answers on: one the system gave a stand-in
# that is stopped again at once. Port 0 would not do, the settings take it as 4000.
start_standin_by_hand probe
set +m # no job notice for its end
kill "$(cat "$work/probe.pid")"
wait "$(cat "$work/probe.pid")" || true
set -m
rm "$work/probe.pid"
settings "$port"

# kill -9 gives run.sh no chance to stop anything: the stand-in must see it gone.
start_run_sh SIGKILL
standin=$(cat "$work/standin.pid")
kill -KILL "$run_pid"
wait "$run_pid" || true
if within gone "$standin"; then
    echo "SIGKILL: the stand-in ended with run.sh"
else
    echo "SIGKILL: run.sh was killed but the stand-in kept running"
    failures=$((failures + 1))
fi
kill "$standin" "$(cat "$work/client.pid")" 2>/dev/null || true

# A stand-in left running (started by hand here) answers on the account port: run.sh
# uses it, says so, starts none of its own, and leaves it running when it ends.
start_standin_by_hand left
settings "$port"
start_run_sh "A stand-in already running"
said=$(grep -c "^run.sh: using the service that already answers on 127.0.0.1:$port; " "$work/run.out" || true)
if ((said != 1)) || [[ -e "$work/standin.pid" ]] || grep -q 'started the local stand-in' "$work/run.out"; then
    echo "A stand-in already running: run.sh did not say in one line that it uses it, or started another:"
    cat "$work/run.out"
    failures=$((failures + 1))
fi
kill -TERM "$run_pid"
wait "$run_pid" || true
if ! alive "$(cat "$work/left.pid")"; then
    echo "A stand-in already running: run.sh stopped the stand-in it had not started"
    failures=$((failures + 1))
else
    echo "A stand-in already running: left running when run.sh ended"
fi
exit "$failures"
