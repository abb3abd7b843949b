#!/usr/bin/env bash
# Brings a Debian 12 machine to the point where Corvella builds and runs:
# installs the missing Debian packages, creates the local database file and
# registers the user data source "corvdb". Every step is skipped when done.
set -euo pipefail

packages=(qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-odbc libqt6sql6-sqlite unixodbc unixodbc-dev
          libsqliteodbc sqlite3 qt6-webengine-dev libqt6webenginewidgets6 xvfb xauth fonts-nanum
          qt6-translations-l10n cmake g++ make)

# One query for all packages keeps the run when nothing is missing short.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# The user's own database and data source; tests never use these.
if [[ "${CORVELLA_SKIP_USER_DSN:-}" != 1 ]]; then
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/corvella"
    db_file="$data_dir/corvdb.sqlite"
    if [[ ! -f "$db_file" ]]; then
        mkdir -p "$data_dir"
        sqlite3 "$db_file" < "$here/data/corvdb.sql"
        echo "setup: created $db_file"
    fi
    # The file the driver manager reads user data sources from: $ODBCINI, else the
    # account's own home, whatever $HOME says.
    odbc_ini=$(odbcinst -j | sed -n 's/^USER DATA SOURCES\.*: //p')
    if [[ -z "$odbc_ini" ]]; then
        echo "setup: odbcinst -j names no file for user data sources" >&2
        exit 1
    fi
    if ! grep -qi '^[[:space:]]*\[corvdb\][[:space:]]*$' "$odbc_ini" 2>/dev/null; then
        entry=$(mktemp)
        printf '[corvdb]\nDriver=SQLite3\nDatabase=%s\nBigInt=1\nTimeout=5000\nJournalMode=WAL\nSyncPragma=NORMAL\n' \
            "$db_file" > "$entry"
        odbcinst -i -s -h -f "$entry" >/dev/null
        rm -f "$entry"
        echo "setup: registered data source corvdb in $odbc_ini"
    fi
fi
