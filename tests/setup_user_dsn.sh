#!/usr/bin/env bash
# tools/setup.sh run with a HOME other than the account's home must register the
# data source in the file the ODBC driver manager reads, the one `odbcinst -j`
# names, not in $HOME/.odbc.ini, with NoCreat=1, and make the database file the
# entry names when it is missing or empty, wherever $HOME points. To a database
# that lacks some of the program's tables it adds them and keeps every row; a file
# it cannot mend it names, leaves untouched and ends with a non-zero status; one
# it cannot use for another cause (a lock another program holds, a folder it may
# not write in, a full disk) it names with that cause, never as one to move
# aside. What stands at the path and is no regular file, or a link to nothing, it
# names without opening it; a file cut within a page is damaged; a disk that fails
# a read is named as an I/O error. The account's home is played by a temporary
# folder: odbcinst on PATH is the real one told, as the driver manager would be,
# that the account's file is there.
# dpkg-query answers that every package is installed, so nothing is installed; no
# file of the user's is touched.
set -euo pipefail
# The interposer (tests/support/interposer.cpp) fails the reads of one file and counts
# how long sqlite3 waits for a lock.
setup=$1 interposer=$2
schema=$(dirname "$setup")/../data/corvdb.sql
work=$(mktemp -d)
mounted=
trap '[[ -z "$mounted" ]] || umount -l "$mounted"; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/account" "$work/home"
real_odbcinst=$(command -v odbcinst)
real_isql=$(command -v isql)
account_ini=$work/account/.odbc.ini

# The driver manager's tools read the work folder's file where they would read the account's.
for tool in odbcinst isql; do
    real=real_$tool
    cat >"$work/bin/$tool" <<EOF
#!/bin/sh
ODBCINI="\${ODBCINI:-$account_ini}" exec "${!real}" "\$@"
EOF
done
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
shift 2
for p; do echo "$p install ok installed"; done
EOF
chmod +x "$work/bin/odbcinst" "$work/bin/isql" "$work/bin/dpkg-query"

# Setup runs as the subscriber: root without its file-override capabilities is
# held to the files' modes like any account, where it may give them up.
subscriber=()
drop=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
if ((EUID == 0)) && "${drop[@]}" true 2>/dev/null; then
    subscriber=("${drop[@]}")
fi
# A setup that hangs, as on a named pipe, ends with timeout's status.
run_setup() {
    "${subscriber[@]}" env -u CORVELLA_SKIP_USER_DSN "$@" HOME="$work/home" XDG_DATA_HOME="$work/data" \
        PATH="$work/bin:$PATH" LD_PRELOAD="$interposer${LD_PRELOAD:+:$LD_PRELOAD}" CORVELLA_SLEEP_LOG="$work/slept" \
        timeout 30 "$setup" >>"$work/setup.out" 2>&1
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
    # A file that may be made usable again is first told how.
    case $state in
    "a column missing")
        sqlite3 "$old_db" "ALTER TABLE msg_mst DROP COLUMN msg"
        says="lacks columns that the program uses: msg_mst.msg"
        first=
        ;;
    unreadable)
        says="cannot be read (no read permission)"
        first="give it read and write permission"
        ;;
    "not writable")
        says="cannot be written (no write permission)"
        first="give it write permission"
        ;;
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
    [[ -z "$first" ]] || grep -q "$first .* or move it aside" "$work/setup.out" ||
        fail "$state: setup did not say first to $first"
    cmp -s "$old_db" "$work/before.sqlite" || fail "$state: setup changed the file"
done
# A damaged file: the start of a good one, its header whole, the rest cut off, also
# within its last page.
for size in half 50 "1000 less"; do
    used_database
    case $size in
    half) size=$(($(stat -c %s "$old_db") / 2)) ;;
    "1000 less") size=$(($(stat -c %s "$old_db") - 1000)) ;;
    esac
    truncate -s "$size" "$old_db"
    cp "$old_db" "$work/before.sqlite"
    run_setup -u ODBCINI && fail "cut to $size bytes: setup ended with status 0"
    grep -qF "setup: the database file $old_db is not a database, or a damaged one" "$work/setup.out" ||
        fail "cut to $size bytes: setup did not call the file damaged"
    grep -qF "move it aside" "$work/setup.out" || fail "cut to $size bytes: setup did not say to move the file aside"
    cmp -s "$old_db" "$work/before.sqlite" || fail "cut to $size bytes: setup changed the file"
done

# The largest pages, whose size the header gives as 1: a whole file passes, one cut
# within a page does not.
used_database
sqlite3 "$old_db" "PRAGMA page_size=65536; VACUUM;"
[[ "$(sqlite3 "$old_db" "PRAGMA page_size")" == 65536 ]] || fail "64 KiB pages: sqlite3 kept another page size"
run_setup -u ODBCINI || fail "64 KiB pages: setup failed on a whole file"
truncate -s -1000 "$old_db"
: >"$work/setup.out"
run_setup -u ODBCINI && fail "64 KiB pages, cut: setup ended with status 0"
grep -qF "setup: the database file $old_db is not a database, or a damaged one (cut off" "$work/setup.out" ||
    fail "64 KiB pages, cut: setup did not call the file cut off"

# A healthy file that cannot be used now: setup names the cause as the client's
# start-up check does, ends with a non-zero status, leaves the file as it was and
# never says to move it aside, which would cost the subscriber its records.
refused() {
    local state=$1 says=$2
    : >"$work/setup.out"
    run_setup -u ODBCINI && fail "$state: setup ended with status 0"
    grep -qF "setup: $says" "$work/setup.out" || fail "$state: setup did not say that $says"
    ! grep -qF "move it aside" "$work/setup.out" || fail "$state: setup said to move the file aside"
    cmp -s "$old_db" "$work/before.sqlite" || fail "$state: setup changed the file"
}
# Another program holds a lock on it: setup waits for it once, as long as the
# entry's busy time-out, and not once for each statement that meets it. What is
# measured is the waiting itself, the sleeps that sqlite3 asks for, which a loaded
# machine does not lengthen, not the whole setup.
busy_ms=3000
sed -i "s/^Timeout=.*/Timeout=$busy_ms/" "$account_ini"
for lock in "BEGIN IMMEDIATE;" "BEGIN EXCLUSIVE;" "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;" \
    "PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"; do
    used_database
    rm -f "$work/holder"
    mkfifo "$work/holder"
    sqlite3 -batch -bail -init /dev/null "$old_db" <"$work/holder" >"$work/holder.out" 2>&1 &
    holder=$!
    exec 4>"$work/holder"
    printf '%s\n.system echo lock held\n' "$lock" >&4
    for _ in $(seq 100); do
        grep -q 'lock held' "$work/holder.out" && break
        sleep 0.1
    done
    grep -q 'lock held' "$work/holder.out" || fail "$lock: sqlite3 did not take the lock"
    cp "$old_db" "$work/before.sqlite"
    : >"$work/slept"
    refused "$lock" "the database file $old_db is in use by another program"
    grep -qF "close that program and run tools/setup.sh again" "$work/setup.out" ||
        fail "$lock: setup did not say to close the program that holds the file"
    waited=$(awk '{ sum += $1 } END { print sum + 0 }' "$work/slept")
    ((waited >= busy_ms && waited < 2 * busy_ms)) ||
        fail "$lock: setup waited $waited ms for the lock, not once the busy time-out of $busy_ms ms"
    exec 4>&-
    wait "$holder"
done
sed -i 's/^Timeout=.*/Timeout=5000/' "$account_ini"
# A folder the subscriber may not write in, where SQLite writes its journal beside
# the file, which itself may be written.
folder=$(dirname "$old_db")
for journal in delete wal; do
    used_database
    sqlite3 "$old_db" "PRAGMA journal_mode=$journal" >/dev/null
    cp "$old_db" "$work/before.sqlite"
    chmod 555 "$folder"
    if "${subscriber[@]}" test -w "$folder"; then
        echo "skip: a folder not writable: setup would run with access to every file"
        chmod 755 "$folder"
        break
    fi
    refused "a folder not writable, $journal" \
        "the folder $(readlink -f "$folder"), which holds the database file $old_db, cannot be written"
    grep -qF "give the folder write permission" "$work/setup.out" ||
        fail "a folder not writable, $journal: setup did not say to let the folder be written"
    chmod 755 "$folder"
done
# A full disk: a small file system, where one can be made, that holds the file and
# takes no more.
for journal in delete wal; do
    used_database
    sqlite3 "$old_db" "PRAGMA journal_mode=$journal" >/dev/null
    cp "$old_db" "$work/before.sqlite"
    if ! mount -t tmpfs -o size=2m tmpfs "$folder" 2>/dev/null; then
        echo "skip: a full disk: no file system can be mounted here"
        break
    fi
    mounted=$folder
    cp "$work/before.sqlite" "$old_db"
    dd if=/dev/zero of="$folder/filler" bs=4k 2>/dev/null || true
    refused "a full disk, $journal" "the disk that holds the database file $old_db is full"
    umount "$folder"
    mounted=
done
# A disk that fails every read of the file, or of all but its first page, with room
# to spare: an I/O error, named as the client names it, neither a full disk nor a
# matter of rights.
for from in 0 4096; do
    used_database
    cp "$old_db" "$work/before.sqlite"
    status=0
    run_setup -u ODBCINI CORVELLA_FAIL_READS="$(readlink -f "$old_db")" CORVELLA_FAIL_READS_FROM=$from || status=$?
    ((status == 1)) || fail "reads fail from byte $from: setup ended with status $status"
    grep -qF "setup: reading or writing the database file $old_db failed with an I/O error, a fault of the disk" \
        "$work/setup.out" || fail "reads fail from byte $from: setup did not name an I/O error"
    grep -qF "check the disk and its file system" "$work/setup.out" ||
        fail "reads fail from byte $from: setup did not say to check the disk"
    ! grep -qE "move it aside|permission|full" "$work/setup.out" || fail "reads fail from byte $from: setup named another cause"
    cmp -s "$old_db" "$work/before.sqlite" || fail "reads fail from byte $from: setup changed the file"
done

# What stands at the path and is no regular file is named for what it is without
# being opened (sqlite3 would wait forever on a named pipe), as is a link whose
# target is missing: setup ends with status 1 and leaves it as it is.
not_a_file() {
    local state=$1 says=$2 status=0
    : >"$work/setup.out"
    run_setup -u ODBCINI || status=$?
    ((status == 1)) || fail "$state: setup ended with status $status"
    grep -qxF "setup: $says." "$work/setup.out" || fail "$state: setup did not say that $says"
}
rm -rf "$work/old-home"
mkdir -p "$(dirname "$old_db")"
mkfifo "$old_db"
not_a_file "a named pipe" "the database file $old_db is not a regular file but a named pipe"
grep -qF "move it aside" "$work/setup.out" || fail "a named pipe: setup did not say to move it aside"
[[ -p "$old_db" ]] || fail "a named pipe: setup replaced it"
rm "$old_db"
mkdir "$old_db"
not_a_file "a folder" "a folder stands where the database file should be: $old_db"
grep -qF "move it aside" "$work/setup.out" || fail "a folder: setup did not say to move it aside"
[[ -d "$old_db" && -z "$(ls -A "$old_db")" ]] || fail "a folder: setup changed it"
rmdir "$old_db"
ln -s "$work/gone/corvdb.sqlite" "$old_db"
not_a_file "a link into a missing folder" \
    "the database file $old_db is a symbolic link to $work/gone/corvdb.sqlite, which does not exist"
grep -qF "or remove the link (rm '$old_db') and run tools/setup.sh again" "$work/setup.out" ||
    fail "a link into a missing folder: setup did not say to put the file back or remove the link"
! grep -q chmod "$work/setup.out" || fail "a link into a missing folder: setup advised a change of mode"
[[ ! -e "$work/gone" ]] || fail "a link into a missing folder: setup made the link's target"
rm "$old_db"
# The same of a folder on the way, where the setup would otherwise try to make it.
old_folder=$(dirname "$old_db")
mv "$old_folder" "$work/kept-folder"
ln -s "$work/gone-folder" "$old_folder"
not_a_file "a folder link into nowhere" "the folder $old_folder, on the way to the database file $old_db, is a \
symbolic link to $work/gone-folder, which does not exist"
grep -qF "or remove the link (rm '$old_folder') and run tools/setup.sh again" "$work/setup.out" ||
    fail "a folder link into nowhere: setup did not say to put the folder back or remove the link"
[[ ! -e "$work/gone-folder" ]] || fail "a folder link into nowhere: setup made the link's target"
rm "$old_folder"
mv "$work/kept-folder" "$old_folder"

# An entry that names the driver by its library's path is an SQLite entry, as for the
# client: setup makes its missing file and names what it cannot mend.
library=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so
printf '[corvdb]\nDriver=%s\nDatabase=%s\nNoCreat=1\n' "$library" "$old_db" >"$account_ini"
rm -rf "$work/old-home"
: >"$work/setup.out"
run_setup -u ODBCINI || fail "driver by its library's path: setup failed"
grep -qxF "setup: created $old_db" "$work/setup.out" || fail "driver by its library's path: setup made no file"
[[ "$(tables "$old_db")" == "$(tables "$reference")" ]] ||
    fail "driver by its library's path: $old_db does not hold the schema's tables"
truncate -s $(($(stat -c %s "$old_db") - 1000)) "$old_db"
: >"$work/setup.out"
run_setup -u ODBCINI && fail "driver by its library's path, cut: setup ended with status 0"
grep -qF "setup: the database file $old_db is not a database, or a damaged one" "$work/setup.out" ||
    fail "driver by its library's path, cut: setup did not call the file damaged"

# An entry of another driver is not setup's to check or mend, but setup says so
# instead of passing over it in silence; one that does not open stops it, as it stops
# the client.
printf '[corvdb]\nDriver=PostgreSQL Unicode\nDatabase=%s\n' "$work/elsewhere.sqlite" >"$account_ini"
: >"$work/setup.out"
run_setup -u ODBCINI && fail "another driver that does not open: setup ended with status 0"
grep -qF 'with the driver "PostgreSQL Unicode", cannot be opened' "$work/setup.out" ||
    fail "another driver that does not open: setup did not say so"
[[ ! -e "$work/elsewhere.sqlite" ]] || fail "another driver: setup made a file for an entry it does not mend"
other_driver=$work/libotherodbc.so
ln -s "$library" "$other_driver"
sqlite3 "$work/elsewhere.sqlite" 'CREATE TABLE kept (x); INSERT INTO kept VALUES (1);'
cp "$work/elsewhere.sqlite" "$work/elsewhere.before"
printf '[corvdb]\nDriver=%s\nDatabase=%s\nNoCreat=1\n' "$other_driver" "$work/elsewhere.sqlite" >"$account_ini"
: >"$work/setup.out"
run_setup -u ODBCINI || fail "another driver that opens: setup failed"
grep -qF "uses the driver \"$other_driver\", not SQLite3" "$work/setup.out" ||
    fail "another driver that opens: setup did not say that it leaves the database alone"
cmp -s "$work/elsewhere.before" "$work/elsewhere.sqlite" || fail "another driver that opens: setup changed its database"
echo "setup registered corvdb where odbcinst -j says and made the file its entry names"
