#!/usr/bin/env bash
# tools/setup.sh run with a HOME other than the account's home must register the
# data source in the file the ODBC driver manager reads, the one `odbcinst -j`
# names, not in $HOME/.odbc.ini, with NoCreat=1, and make the database file the
# entry names when it is missing or empty, wherever $HOME points. The account's home is played by a temporary
# folder: odbcinst on PATH is the real one told, as the driver manager would be,
# that the account's file is there. dpkg-query answers that every package is
# installed, so nothing is installed; no file of the user's is touched.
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

run_setup() {
    env -u CORVELLA_SKIP_USER_DSN "$@" HOME="$work/home" XDG_DATA_HOME="$work/data" PATH="$work/bin:$PATH" \
        "$setup" >>"$work/setup.out" 2>&1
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
    "not a database")
        head -c 4096 /dev/urandom >"$old_db"
        before=$(md5sum <"$old_db")
        ;;
    esac
    : >"$work/setup.out"
    run_setup -u ODBCINI || fail "$state: setup failed"
    run_setup -u ODBCINI || fail "$state: second setup failed"

    [[ "$(grep -ci '^nocreat=' "$account_ini")" == 1 ]] && grep -qx 'NoCreat=1' "$account_ini" ||
        fail "$state: the entry does not carry NoCreat=1 once"
    [[ "$(grep -vx 'NoCreat=1' "$account_ini")" == "$old_ini" ]] || fail "$state: setup changed more than NoCreat"
    [[ "$(grep -c 'set NoCreat=1' "$work/setup.out")" == 1 ]] ||
        fail "$state: setup did not say once that it set NoCreat"
    [[ ! -e "$work/data/corvella/corvdb.sqlite" ]] || fail "$state: setup made a file the entry does not name"
    if [[ "$state" == "not a database" ]]; then
        [[ "$(md5sum <"$old_db")" == "$before" ]] || fail "$state: setup changed a file it cannot read"
        ! grep -q 'setup: created' "$work/setup.out" || fail "$state: setup says it created a file"
        continue
    fi
    [[ -n "$(tables "$old_db")" && "$(tables "$old_db")" == "$(tables "$reference")" ]] ||
        fail "$state: $old_db does not hold the schema's tables"
    [[ "$(grep 'setup: created' "$work/setup.out")" == "setup: created $old_db" ]] ||
        fail "$state: setup did not say once that it created the entry's file"
done
echo "setup registered corvdb where odbcinst -j says and made the file its entry names"
