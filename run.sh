#!/usr/bin/env bash
# Installs what is missing, builds the client and the local stand-in service, and
# starts the client. When the client's account server is this machine (the
# default) and nothing answers on its port, the stand-in runs in the background
# until the client exits. However this script ends (the client's exit, an error,
# or SIGTERM, SIGINT or SIGHUP to it), it ends the client and the stand-in too;
# ended by SIGKILL, it cannot, so the stand-in ends itself once this script is gone.
# A service that already answers on the port is used, and said so, but not stopped.
set -euo pipefail
cd "$(dirname "$0")"

client_pid=
standin_pid=
stop_children() {
    local pid
    for pid in $client_pid $standin_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $client_pid $standin_pid; do
        wait "$pid" 2>/dev/null || true
    done
}
trap stop_children EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Outside a login session Qt warns at every start that it has no runtime folder,
# then makes this one itself; made here first, the terminal stays quiet.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    export XDG_RUNTIME_DIR="/tmp/runtime-$(id -un)"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
tools/setup.sh
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what running needs; ./test.sh builds the rest. Steps with nothing to do say nothing.
cmake --build build -j"$(nproc)" --target corvella corvella-standin | { grep --line-buffered -vE '^\[ *[0-9]+%\] (Built target|Automatic (MOC|RCC) for target)' || true; }

standin=build/tools/corvella-standin
if answering=$("$standin" --needed); then
    data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/corvella"
    mkdir -p "$data_dir"
    # The log is kept across runs. Once it passes 1 MiB it becomes standin.log.1
    # (replacing the one before) and a new one begins, so the two stay near 2 MiB.
    log="$data_dir/standin.log"
    if [[ -f "$log" ]] && (($(stat -c %s "$log") > 1048576)); then
        mv -f "$log" "$log.1"
    fi
    echo "=== run.sh $(date '+%Y-%m-%d %H:%M:%S')" >>"$log"
    run_start=$(stat -c %s "$log")
    this_run() { tail -c +"$((run_start + 1))" "$log"; }
    "$standin" --parent $$ >>"$log" 2>&1 &
    standin_pid=$!
    for _ in $(seq 300); do
        grep -q '^stand-in ready$' <(this_run) && break
        kill -0 "$standin_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^stand-in ready$' <(this_run); then
        echo "run.sh: the local stand-in service did not start:" >&2
        this_run >&2
        exit 1
    fi
    echo "run.sh: started the local stand-in service (demo account as first created: demo / demo1234); log in $log"
elif [[ -n "$answering" ]]; then
    echo "run.sh: using the service that already answers on $answering; this run.sh did not start it and will not stop it"
fi
# In the background, so that a signal to this script reaches the trap at once
# instead of waiting for the client; the client still reads this terminal.
build/src/app/corvella "$@" <&0 &
client_pid=$!
status=0
wait "$client_pid" || status=$?
client_pid=
exit "$status"
