#!/usr/bin/env bash
# Starts the real program offscreen against the stand-in service: it must ask for
# the release date, show the sign-in window and keep running until stopped.
set -euo pipefail
client=$1 standin=$2 schema=$3
work=$(mktemp -d)
trap 'kill "${client_pid:-}" "${standin_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# Both programs read their settings and keep their files in the work folder only.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$standin" --account-port 0 --gateway-port 0 --web-port 0 --data "$work/standin.json" >"$work/standin.log" 2>&1 &
standin_pid=$!
for _ in $(seq 150); do
    grep -q '^account server' "$work/standin.log" && break
    sleep 0.1
done
read -r account_port gateway_port < <(sed -n 's/^account server 127.0.0.1:\([0-9]*\), gateway 127.0.0.1:\([0-9]*\)$/\1 \2/p' "$work/standin.log")

mkdir -p "$work/config/corvella"
printf '[account]\nport=%s\n[gateway]\nport=%s\n' "$account_port" "$gateway_port" >"$work/config/corvella/corvella.ini"
sqlite3 "$work/corvdb.sqlite" <"$schema"
printf '[corvdb]\nDriver=SQLite3\nDatabase=%s\nBigInt=1\nTimeout=5000\n' "$work/corvdb.sqlite" >"$work/odbc.ini"

ODBCINI="$work/odbc.ini" QT_QPA_PLATFORM=offscreen "$client" >"$work/client.log" 2>&1 &
client_pid=$!
# However slowly it starts, it asks for the release date, then stays up at the sign-in window.
for _ in $(seq 300); do
    grep -q 'account: version_check' "$work/standin.log" && break
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q 'account: version_check' "$work/standin.log" || { echo "no release-date request"; cat "$work/standin.log" "$work/client.log"; exit 1; }
sleep 3
if ! kill -0 "$client_pid" 2>/dev/null; then
    status=0
    wait "$client_pid" || status=$?
    echo "the client ended by itself with status $status"; cat "$work/client.log"; exit 1
fi
echo "client started, asked for the release date and kept running"
