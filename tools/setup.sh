#!/usr/bin/env bash
# Brings a Debian 12 machine to the point where Corvella builds and runs:
# installs the missing Debian packages, registers the user data source "corvdb"
# and creates the local database file that it names. Every step is skipped when done.
set -euo pipefail

# fonts-symbola draws the pointing hands that the Korean fonts draw a few pixels small.
packages=(qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6sql6-odbc libqt6sql6-sqlite unixodbc unixodbc-dev
          libsqliteodbc sqlite3 qt6-webengine-dev libqt6webenginewidgets6 xvfb xauth fonts-nanum
          fonts-symbola qt6-translations-l10n cmake g++ make)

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
    # The file the driver manager reads user data sources from: $ODBCINI, else the
    # account's own home, whatever $HOME says.
    odbc_ini=$(odbcinst -j | sed -n 's/^USER DATA SOURCES\.*: //p')
    if [[ -z "$odbc_ini" ]]; then
        echo "setup: odbcinst -j names no file for user data sources" >&2
        exit 1
    fi
    if ! grep -qi '^[[:space:]]*\[corvdb\][[:space:]]*$' "$odbc_ini" 2>/dev/null; then
        entry=$(mktemp)
        cat >"$entry" <<EOF
[corvdb]
Driver=SQLite3
Database=${XDG_DATA_HOME:-$HOME/.local/share}/corvella/corvdb.sqlite
BigInt=1
Timeout=5000
JournalMode=WAL
SyncPragma=NORMAL
NoCreat=1
EOF
        odbcinst -i -s -h -f "$entry" >/dev/null
        rm -f "$entry"
        echo "setup: registered data source corvdb in $odbc_ini"
    fi

    # The entry as the driver manager reads it; the client opens the file it names,
    # which need not be under this $HOME.
    entry=$(odbcinst -q -s -n corvdb)
    entry_value() { sed -n "s/^$1=//Ip" <<<"$entry" | head -n 1; }
    # Only an SQLite entry is this script's to mend, by the client's own rule: the
    # driver's name SQLite3, or the path of the SQLite 3 ODBC driver's library.
    driver=$(entry_value Driver)
    if [[ "${driver,,}" == sqlite3 || "${driver##*/}" =~ ^libsqlite3odbc(-[0-9.]+)?\.so$ ]]; then
        # Without NoCreat the driver makes an empty file in place of a missing one.
        if [[ "$(entry_value NoCreat)" != 1 ]]; then
            edited=$(mktemp)
            # NoCreat=1 right under the first [corvdb], any other NoCreat of it dropped.
            awk '
                { line = $0; gsub(/^[ \t]+|[ \t\r]+$/, "", line) }
                line ~ /^\[/ {
                    inside = !seen && tolower(line) == "[corvdb]"
                    seen = seen || inside
                    print
                    if (inside) print "NoCreat=1"
                    next
                }
                inside && index(line, "=") {
                    key = line
                    sub(/[ \t]*=.*/, "", key)
                    if (tolower(key) == "nocreat") next
                }
                { print }
            ' "$odbc_ini" > "$edited"
            # Written in place, so the file keeps its owner, mode and links.
            cat "$edited" > "$odbc_ini"
            rm -f "$edited"
            echo "setup: set NoCreat=1 for data source corvdb in $odbc_ini"
        fi
        db_file=$(entry_value Database)
        if [[ -z "$db_file" ]]; then
            echo "setup: data source corvdb in $odbc_ini names no database file" >&2
            exit 1
        fi
        schema=$here/data/corvdb.sql
        # A lock another program holds is waited for as long as the client waits: the
        # entry's busy time-out, else the driver's own.
        busy_ms=$(entry_value Timeout)
        [[ "$busy_ms" =~ ^[0-9]+$ ]] && ((10#$busy_ms > 0)) && busy_ms=$((10#$busy_ms)) || busy_ms=100000
        # Never ~/.sqliterc: its settings could change what the queries print.
        sql() { sqlite3 -batch -init /dev/null -cmd ".timeout $busy_ms" "$@"; }
        # All or nothing: a failed run leaves the file without tables for the next one.
        from_schema() { { echo 'BEGIN;'; cat "$schema"; echo 'COMMIT;'; } | sql -bail "$1"; }
        # SQLite writes its journal in the folder the file really lies in.
        folder=$(dirname -- "$(readlink -f -- "$db_file" 2>/dev/null || echo "$db_file")")
        # A file that holds data is never deleted or overwritten: one that cannot be
        # used is named with the reason and what to do, and left as it is; the client
        # refuses to start on it for the same reason.
        refuse() {
            echo "setup: $1." >&2
            echo "setup: $2" >&2
            exit 1
        }
        kept="it is left as it is;"
        again="and run tools/setup.sh again"
        aside="move it aside (for example: mv '$db_file' '$db_file.old') $again, which then makes a new one."
        cannot_mend() { refuse "the database file $db_file $1" "$kept $aside"; }
        io_error() {
            local failed="reading or writing the database file $db_file failed with an I/O error"
            refuse "$failed, a fault of the disk or its file system ($1)" \
                "$kept check the disk and its file system (for example: the system log and fsck) $again."
        }
        # SQLite calls a file damaged also when the disk fails to read a page of it.
        damaged() {
            local failed
            failed=$(LC_ALL=C cat -- "$db_file" 2>&1 >/dev/null) || [[ "$failed" != *"Input/output error"* ]] ||
                io_error "$failed"
            cannot_mend "is not a database, or a damaged one ($1)"
        }
        folder_not_writable() {
            local why="the folder $folder, which $1 the database file $db_file, cannot be written (no write permission)"
            refuse "$why; SQLite writes its journal there" \
                "give the folder write permission (for example: chmod u+w '$folder') $again."
        }
        check_access() {
            [[ -r "$db_file" ]] || refuse "the database file $db_file cannot be read (no read permission)" \
                "$kept give it read and write permission (for example: chmod u+rw '$db_file') $again, or $aside"
            [[ -w "$folder" && -x "$folder" ]] || folder_not_writable holds
            [[ -w "$db_file" ]] || refuse "the database file $db_file cannot be written (no write permission)" \
                "$kept give it write permission (for example: chmod u+w '$db_file') $again, or $aside"
        }
        # What an sqlite3 failure says of the file.
        sqlite_failed() {
            local full="the disk that holds the database file $db_file is full (sqlite3: $1)"
            case $1 in
            *"database is locked"* | *"database table is locked"*)
                refuse "the database file $db_file is in use by another program (sqlite3: $1)" \
                    "$kept close that program $again."
                ;;
            *"database or disk is full"*) refuse "$full" "$kept free some space on it $again." ;;
            *"disk I/O error"*)
                # No more than that when SQLite cannot even make its shared-memory file.
                free_kib=$(df -Pk -- "$folder" 2>/dev/null | awk 'NR == 2 { print $4 }')
                [[ -z "$free_kib" ]] || ((free_kib >= 1024)) || refuse "$full" "$kept free some space on it $again."
                io_error "sqlite3: $1"
                ;;
            *"readonly database"* | *"unable to open database"*)
                check_access
                cannot_mend "cannot be written (sqlite3: $1)"
                ;;
            *) damaged "sqlite3: $1" ;;
            esac
        }
        # What stands at the path, looked at without opening it: sqlite3 would wait
        # forever on a named pipe, and a device may act on being opened.
        # A link that leads nowhere, the file itself or a folder on the way to it: nothing
        # is made through it, as its target's place is unknown.
        dangling=$db_file
        while [[ ! -e "$dangling" && ! -L "$dangling" && "$dangling" != "$(dirname -- "$dangling")" ]]; do
            dangling=$(dirname -- "$dangling")
        done
        if [[ -L "$dangling" && ! -e "$dangling" ]]; then
            target=$(readlink -- "$dangling")
            [[ "$target" == /* ]] || target=$(dirname -- "$dangling")/$target
            target=$(realpath -ms -- "$target")
            remove="remove the link (rm '$dangling') $again, which then makes a new one."
            [[ "$dangling" != "$db_file" ]] ||
                refuse "the database file $db_file is a symbolic link to $target, which does not exist" \
                    "put the database file back at $target, or $remove"
            on_the_way="the folder $dangling, on the way to the database file $db_file,"
            refuse "$on_the_way is a symbolic link to $target, which does not exist" \
                "put that folder back at $target, or $remove"
        fi
        [[ ! -d "$db_file" ]] || refuse "a folder stands where the database file should be: $db_file" "$kept $aside"
        if [[ -e "$db_file" && ! -f "$db_file" ]]; then
            kind="a socket or other special file"
            [[ ! -p "$db_file" ]] || kind="a named pipe"
            [[ ! -b "$db_file" && ! -c "$db_file" ]] || kind="a device"
            cannot_mend "is not a regular file but $kind"
        fi
        # A file cut off: shorter than a database's header, or not a whole number of the
        # pages its header gives. One that SQLite first rolls back from the journal beside
        # it, and one that does not read or is no SQLite database at all, are left to sqlite3.
        if [[ -f "$db_file" && -r "$db_file" && ! -s "$db_file-journal" ]]; then
            size=$(stat -Lc %s -- "$db_file")
            read -ra header < <(od -An -v -w18 -N18 -tu1 -- "$db_file") || true
            ((size == 0 || size >= 100)) || damaged "cut off: $size bytes, less than its 100-byte header"
            # "SQLite format 3" and a zero byte, then the page size, big-endian; 1 stands for 65536.
            if [[ "${header[*]:0:16}" == "83 81 76 105 116 101 32 102 111 114 109 97 116 32 51 0" ]]; then
                page=$((header[16] * 256 + header[17]))
                ((page != 1)) || page=65536
                ((page >= 512 && page <= 65536 && (page & (page - 1)) == 0)) || damaged "its header gives no page size"
                ((size % page == 0)) || damaged "cut off: $size bytes, not a whole number of its $page-byte pages"
            fi
        fi
        tables=
        if [[ -e "$db_file" ]]; then
            [[ -r "$db_file" ]] || check_access
            tables=$(sql "$db_file" "SELECT name FROM sqlite_master WHERE type = 'table'" 2>&1) ||
                sqlite_failed "$tables"
            check_access
        fi
        # Missing, or empty: no bytes, or a database without any table (what the
        # driver leaves in place of a missing file when the entry lacked NoCreat).
        if [[ -z "$tables" ]]; then
            mkdir -p "$(dirname "$db_file")"
            folder=$(dirname -- "$(readlink -f -- "$db_file")")
            [[ -w "$folder" && -x "$folder" ]] || folder_not_writable "is to hold"
            made=$(from_schema "$db_file" 2>&1) || sqlite_failed "$made"
            echo "setup: created $db_file"
        else
            # What the file lacks, told by a database made from the schema beside it.
            reference=$(mktemp)
            trap 'rm -f "$reference"' EXIT
            from_schema "$reference"
            attach="ATTACH '$reference' AS ref;"
            present="EXISTS (SELECT 1 FROM main.sqlite_master m WHERE m.type = 'table' AND lower(m.name) = lower(t.name))"
            lacking=$(sql "$db_file" "$attach" "SELECT t.name || '.' || c.name
                FROM ref.sqlite_master t JOIN pragma_table_info(t.name, 'ref') c WHERE t.type = 'table' AND $present
                AND NOT EXISTS (SELECT 1 FROM pragma_table_info(t.name, 'main') p WHERE lower(p.name) = lower(c.name))
                ORDER BY t.rowid, c.cid")
            [[ -z "$lacking" ]] || cannot_mend "lacks columns that the program uses: $(paste -sd ' ' <<<"$lacking")"
            missing=$(sql "$db_file" "$attach" \
                "SELECT t.name FROM ref.sqlite_master t WHERE t.type = 'table' AND NOT $present ORDER BY t.rowid")
            if [[ -n "$missing" ]]; then
                # Each missing table as the schema makes it, with its indexes and the
                # rows a new database holds in it; every row already there is kept.
                added=$(for table in $missing; do
                    sql "$reference" "SELECT sql || ';' FROM sqlite_master WHERE tbl_name = '$table' AND sql IS NOT NULL
                        ORDER BY type = 'index', rowid"
                    echo "INSERT INTO main.$table SELECT * FROM ref.$table;"
                done | { echo "$attach"; echo 'BEGIN;'; cat; echo 'COMMIT;'; } | sql -bail "$db_file" 2>&1) ||
                    sqlite_failed "$added"
                echo "setup: added the missing tables $(paste -sd ' ' <<<"$missing") to $db_file; its rows are kept"
            fi
        fi
        # The client's own proof that the file takes a write: one row, rolled back.
        written=$(sql -bail "$db_file" "BEGIN IMMEDIATE; INSERT INTO ver_mst DEFAULT VALUES; ROLLBACK;" 2>&1) ||
            sqlite_failed "$written"
    else
        # Another driver's database is not this script's to make or mend; but one that
        # does not even open keeps the client from starting all the same.
        if ! opened=$(timeout 60 isql -b corvdb </dev/null 2>&1); then
            echo "setup: data source corvdb in $odbc_ini, with the driver \"$driver\", cannot be opened" \
                "(${opened:-no answer})." >&2
            echo "setup: check its Driver= and what its entry names, and run tools/setup.sh again." >&2
            exit 1
        fi
        echo "setup: data source corvdb in $odbc_ini uses the driver \"$driver\", not SQLite3;" \
            "its database is neither checked nor created here"
    fi
fi
