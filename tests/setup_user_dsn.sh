#!/usr/bin/env bash
# tools/setup.sh run with a HOME other than the account's home must register the
# data source in the file the ODBC driver manager reads, the one `odbcinst -j`
# names, not in $HOME/.odbc.ini. The account's home is played by a temporary
# folder: odbcinst on PATH is the real one told, as the driver manager would be,
# that the account's file is there. dpkg-query answers that every package is
# installed, so nothing is installed; no file of the user's is touched.
set -euo pipefail
setup=$1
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

# A second run finds it registered and leaves the file alone.
before=$(cat "$account_ini")
run_setup -u ODBCINI || fail "second setup failed"
[[ "$(cat "$account_ini")" == "$before" ]] || fail "a second setup changed $account_ini"

# With ODBCINI set, that file is the one.
run_setup ODBCINI="$work/chosen.ini" || fail "setup with ODBCINI failed"
grep -q '^\[corvdb\]' "$work/chosen.ini" 2>/dev/null || fail "corvdb is not registered in \$ODBCINI"
echo "setup registered corvdb where odbcinst -j says"
