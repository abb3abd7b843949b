#!/usr/bin/env bash
# Installs what is missing, builds the client and the local stand-in service, and
# starts the client. When the client's account server is this machine (the
# default) and nothing answers on its port, the stand-in runs in the background
# until the client exits.
set -euo pipefail
cd "$(dirname "$0")"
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
if "$standin" --needed; then
    data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/corvella"
    mkdir -p "$data_dir"
    log="$data_dir/standin.log"
    "$standin" >"$log" 2>&1 &
    standin_pid=$!
    trap 'kill "$standin_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 300); do
        grep -q '^stand-in ready$' "$log" && break
        kill -0 "$standin_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q '^stand-in ready$' "$log"; then
        echo "run.sh: the local stand-in service did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "run.sh: started the local stand-in service (demo subscriber: demo / demo1234); log in $log"
fi
status=0
build/src/app/corvella "$@" || status=$?
exit "$status"
