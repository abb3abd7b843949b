#!/usr/bin/env bash
# tools/setup.sh run with a HOME other than the account's home must register the
# data source in the file the ODBC driver manager reads, the one `odbcinst -j`
# names, not in $HOME/.odbc.ini, with NoCreat=1, and make the database file the
# entry names when it is missing or empty, wherever $HOME points. To a database
# that lacks some of the program's tables it adds them and keeps every row; a file
# it cannot mend it names, leaves untouched and ends with a non-zero status. The
# account's home is played by a temporary folder: odbcinst on PATH is the real one
# told, as the driver manager would be, that the account's file is there.
# dpkg-query answers that every package is installed, so nothing is installed; no
# file of the user's is touched.
set -euo pipefail
setup=$1
schema=$(dirname "$setup")/../data/corvdb.sql
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/account" "$work/home"
real_odbcinst=$(command -v odbcinst)
account_ini=$work/account/.odbc.ini

cat >"$work/bin/odbcinst" <<EOF
#!/bin/sh
ODBCINI="\${ODBCINI:-$account_ini}" exec "$real_odbcinst" "\$@"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
shift 2
for p; do echo "$p install ok installed"; done
EOF
chmod +x "$work/bin/odbcinst" "$work/bin/dpkg-query"

# Setup runs as the subscriber: root without its file-override capabilities is
# held to the files' modes like any account, where it may give them up.
subscriber=()
drop=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
if ((EUID == 0)) && "${drop[@]}" true 2>/dev/null; then
    subscriber=("${drop[@]}")
fi
run_setup() {
    "${subscriber[@]}" env -u CORVELLA_SKIP_USER_DSN "$@" HOME="$work/home" XDG_DATA_HOME="$work/data" \
        PATH="$work/bin:$PATH" "$setup" >>"$work/setup.out" 2>&1
}
fail() {
    echo "$1"
    cat "$work/setup.out"
    exit 1
}

# Nothing below may reach a file outside the work folder.
[[ "$(env -u ODBCINI PATH="$work/bin:$PATH" odbcinst -j | sed -n 's/^USER DATA SOURCES\.*: //p')" == "$account_ini" ]] ||
    fail "the stand-in odbcinst does not name the work folder's file"

run_setup -u ODBCINI || fail "setup failed"
grep -q '^\[corvdb\]' "$account_ini" 2>/dev/null || fail "corvdb is not registered in $account_ini"
grep -qx "Database=$work/data/corvella/corvdb.sqlite" "$account_ini" || fail "corvdb names another database"
[[ ! -e "$work/home/.odbc.ini" ]] || fail "setup wrote \$HOME/.odbc.ini, which the driver manager does not read"
[[ -f "$work/data/corvella/corvdb.sqlite" ]] || fail "setup made no database file"
grep -qF "registered data source corvdb in $account_ini" "$work/setup.out" || fail "setup names another file"
[[ "$(grep -ci '^nocreat=' "$account_ini")" == 1 ]] && grep -qx 'NoCreat=1' "$account_ini" ||
    fail "the entry does not carry NoCreat=1 once"
grep -qxF "setup: created $work/data/corvella/corvdb.sqlite" "$work/setup.out" || fail "setup names another database"

# A second run finds it registered and leaves the file alone.
before=$(cat "$account_ini")
run_setup -u ODBCINI || fail "second setup failed"
[[ "$(cat "$account_ini")" == "$before" ]] || fail "a second setup changed $account_ini"

# With ODBCINI set, that file is the one.
run_setup ODBCINI="$work/chosen.ini" || fail "setup with ODBCINI failed"
grep -q '^\[corvdb\]' "$work/chosen.ini" 2>/dev/null || fail "corvdb is not registered in \$ODBCINI"

# An entry that an earlier setup wrote under another HOME, without NoCreat, beside
# another data source, whose database file is missing, empty (no bytes, or a
# database without any table, as the driver leaves it without NoCreat) or not a
# database. Setup runs twice from yet another HOME.
reference=$work/reference.sqlite
sqlite3 "$reference" <"$schema"
tables() { sqlite3 "$1" "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name" 2>/dev/null; }
old_db=$work/old-home/data/corvella/corvdb.sqlite
old_ini="[other]
Driver=SQLite3
Database=$work/other.sqlite

[corvdb]
Driver=SQLite3
Database=$old_db
BigInt=1
Timeout=5000
JournalMode=WAL
SyncPragma=NORMAL"
for state in missing "no bytes" "no table" "not a database"; do
    rm -rf "$work/old-home" "$work/data"
    printf '%s\n' "$old_ini" >"$account_ini"
    # Missing with its folder; the others in place.
    [[ "$state" == missing ]] || mkdir -p "$(dirname "$old_db")"
    case $state in
    missing) ;;
    "no bytes") : >"$old_db" ;;
    "no table")
        sqlite3 "$old_db" 'PRAGMA journal_mode=WAL; PRAGMA user_version=1;' >/dev/null
        [[ -s "$old_db" ]] || fail "$state: sqlite3 left no bytes"
        ;;
    "not a database") head -c 4096 /dev/urandom >"$old_db" ;;
    esac
    : >"$work/setup.out"
    if [[ "$state" == "not a database" ]]; then
        cp "$old_db" "$work/garbage"
        run_setup -u ODBCINI && fail "$state: setup ended with status 0"
        run_setup -u ODBCINI && fail "$state: second setup ended with status 0"
    else
        run_setup -u ODBCINI || fail "$state: setup failed"
        run_setup -u ODBCINI || fail "$state: second setup failed"
    fi

    [[ "$(grep -ci '^nocreat=' "$account_ini")" == 1 ]] && grep -qx 'NoCreat=1' "$account_ini" ||
        fail "$state: the entry does not carry NoCreat=1 once"
    [[ "$(grep -vx 'NoCreat=1' "$account_ini")" == "$old_ini" ]] || fail "$state: setup changed more than NoCreat"
    [[ "$(grep -c 'set NoCreat=1' "$work/setup.out")" == 1 ]] ||
        fail "$state: setup did not say once that it set NoCreat"
    [[ ! -e "$work/data/corvella/corvdb.sqlite" ]] || fail "$state: setup made a file the entry does not name"
    if [[ "$state" == "not a database" ]]; then
        cmp -s "$old_db" "$work/garbage" || fail "$state: setup changed a file it cannot read"
        [[ "$(grep -c "^setup: the database file $old_db is not a database" "$work/setup.out")" == 2 ]] ||
            fail "$state: setup did not name the file it cannot read, once a run"
        grep -qF "move it aside" "$work/setup.out" || fail "$state: setup did not say to move the file aside"
        ! grep -q 'setup: created' "$work/setup.out" || fail "$state: setup says it created a file"
        continue
    fi
    [[ -n "$(tables "$old_db")" && "$(tables "$old_db")" == "$(tables "$reference")" ]] ||
        fail "$state: $old_db does not hold the schema's tables"
    [[ "$(grep 'setup: created' "$work/setup.out")" == "setup: created $old_db" ]] ||
        fail "$state: setup did not say once that it created the entry's file"
done
# A database the program has used: the schema with rows of the subscriber's own.
used_database() {
    rm -rf "$work/old-home"
    mkdir -p "$(dirname "$old_db")"
    sqlite3 "$old_db" <"$schema"
    sqlite3 "$old_db" "INSERT INTO user_mst (tel_grp, tel_no, user_id, user_name) VALUES ('011', '1234567', 'kim', '김철수');
        INSERT INTO cust_mst (user_id, tel_grp, tel_no, cust_name) VALUES ('kim', '016', '7654321', '이영희');
        INSERT INTO memo_mst (user_id, tel_grp, tel_no, memo_date, code_grp, code_valu) VALUES
            ('kim', '016', '7654321', '1990-05-01', '100', '1');"
    : >"$work/setup.out"
}
rows() { sqlite3 "$1" "SELECT * FROM $2"; }
structure() { sqlite3 "$1" "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"; }

# Without two of the program's tables (one with the rows a new database holds, one
# with indexes): setup adds them as the schema makes them and keeps every other row.
used_database
sqlite3 "$old_db" "DROP TABLE code_mst; DROP TABLE msg_mst;"
cp "$old_db" "$work/before.sqlite"
run_setup -u ODBCINI || fail "missing tables: setup failed"
grep -qxF "setup: added the missing tables code_mst msg_mst to $old_db; its rows are kept" "$work/setup.out" ||
    fail "missing tables: setup did not say which tables it added to which file"
[[ "$(structure "$old_db")" == "$(structure "$reference")" ]] ||
    fail "missing tables: the tables and indexes are not the schema's"
for table in $(tables "$reference"); do
    case $table in
    code_mst | msg_mst) expected=$(rows "$reference" "$table") ;;
    *) expected=$(rows "$work/before.sqlite" "$table") ;;
    esac
    [[ "$(rows "$old_db" "$table")" == "$expected" ]] || fail "missing tables: the rows of $table are not as they were"
done
[[ -n "$(rows "$old_db" memo_mst)" ]] || fail "missing tables: the subscriber's rows are gone"
cp "$old_db" "$work/mended.sqlite"
run_setup -u ODBCINI || fail "missing tables: second setup failed"
[[ "$(grep -c 'added the missing tables' "$work/setup.out")" == 1 ]] || fail "missing tables: second setup added tables"
cmp -s "$old_db" "$work/mended.sqlite" || fail "missing tables: second setup changed the mended file"

# Files setup cannot mend: it names the file and why, says to move it aside, ends
# with a non-zero status and leaves the file byte for byte as it was.
for state in "a column missing" unreadable "not writable"; do
    used_database
    case $state in
    "a column missing")
        sqlite3 "$old_db" "ALTER TABLE msg_mst DROP COLUMN msg"
        says="lacks columns that the program uses: msg_mst.msg"
        ;;
    unreadable) says="cannot be read (no read permission)" ;;
    "not writable") says="cannot be written (no write permission)" ;;
    esac
    cp "$old_db" "$work/before.sqlite"
    case $state in
    unreadable) chmod 000 "$old_db" ;;
    "not writable") chmod 444 "$old_db" ;;
    esac
    if { [[ "$state" == unreadable ]] && "${subscriber[@]}" test -r "$old_db"; } ||
        { [[ "$state" == "not writable" ]] && "${subscriber[@]}" test -w "$old_db"; }; then
        echo "skip: $state: setup would run with access to every file"
        continue
    fi
    run_setup -u ODBCINI && fail "$state: setup ended with status 0"
    chmod 644 "$old_db"
    grep -qxF "setup: the database file $old_db $says." "$work/setup.out" ||
        fail "$state: setup did not name the file and say why it cannot mend it"
    grep -qF "move it aside" "$work/setup.out" || fail "$state: setup did not say to move the file aside"
    cmp -s "$old_db" "$work/before.sqlite" || fail "$state: setup changed the file"
done
# An entry of another driver is not setup's to check or mend, but setup says so
# instead of passing over it in silence.
printf '[corvdb]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=%s\n' "$work/elsewhere.sqlite" \
    >"$account_ini"
: >"$work/setup.out"
run_setup -u ODBCINI || fail "another driver: setup failed"
grep -qF 'uses the driver "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", not SQLite3' "$work/setup.out" ||
    fail "another driver: setup did not say that it leaves the database alone"
[[ ! -e "$work/elsewhere.sqlite" ]] || fail "another driver: setup made a file for an entry it does not mend"
echo "setup registered corvdb where odbcinst -j says and made the file its entry names"
