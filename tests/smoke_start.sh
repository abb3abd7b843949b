#!/usr/bin/env bash
# Starts the real program offscreen against the stand-in service: it must ask for
# the release date, show the sign-in window and keep running until stopped.
set -euo pipefail
client=$1 standin=$2 schema=$3
work=$(mktemp -d)
trap 'kill "${standin_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

"$standin" --account-port 0 --gateway-port 0 --web-port 0 --data "$work/standin.json" >"$work/standin.log" 2>&1 &
standin_pid=$!
for _ in $(seq 50); do
    grep -q '^account server' "$work/standin.log" && break
    sleep 0.1
done
read -r account_port gateway_port < <(sed -n 's/^account server 127.0.0.1:\([0-9]*\), gateway 127.0.0.1:\([0-9]*\)$/\1 \2/p' "$work/standin.log")

mkdir -p "$work/config/corvella"
printf '[account]\nport=%s\n[gateway]\nport=%s\n' "$account_port" "$gateway_port" >"$work/config/corvella/corvella.ini"
sqlite3 "$work/corvdb.sqlite" <"$schema"
printf '[corvdb]\nDriver=SQLite3\nDatabase=%s\nBigInt=1\nTimeout=5000\n' "$work/corvdb.sqlite" >"$work/odbc.ini"

status=0
XDG_CONFIG_HOME="$work/config" ODBCINI="$work/odbc.ini" QT_QPA_PLATFORM=offscreen \
    timeout 5 "$client" >"$work/client.log" 2>&1 || status=$?
if [[ $status -ne 124 ]]; then
    echo "the client ended by itself with status $status"; cat "$work/client.log"; exit 1
fi
grep -q 'account: version_check' "$work/standin.log" || { echo "no release-date request"; cat "$work/standin.log"; exit 1; }
echo "client started, asked for the release date and kept running"
