#!/usr/bin/env bash
# The Debian package: built from this build, its control data declares the runtime dependencies, it
# holds the program, the desktop entry, the icons, the manual page and the database scripts, and the
# program it carries starts and works against the test cluster.
#   check_package.sh BUILD_DIR        (TABEL_PG_DIR, TABEL_PG_SOCKET, TABEL_PG_TEMPLATE from scripts/test.sh)
set -euo pipefail
build=${1:?build folder}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
db=tabel_pkg_$$
trap '"$root/scripts/pgcluster.sh" psql "$TABEL_PG_DIR" -d postgres -q -c "drop database if exists $db with (force)" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/out" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/out/tabel_*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package built"

info=$(dpkg-deb --info "$deb")
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libqt6widgets6 libqt6printsupport6 libodbc libxlsxwriter odbc-postgresql unixodbc qt6-translations-l10n qt6-qpa-plugins; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -q 'postinst' <<<"$info" || fail "no postinst (the ODBC driver's registration)"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in ./usr/bin/tabel ./usr/share/applications/tabel.desktop ./usr/share/icons/hicolor/scalable/apps/tabel.svg \
         ./usr/share/icons/hicolor/256x256/apps/tabel.png ./usr/share/man/man1/tabel.1 \
         ./usr/share/tabel/sql/schema.sql ./usr/share/tabel/sql/upgrade.sql ./usr/share/tabel/sql/month_close.sql ./usr/share/tabel/sql/calendar.sql ./usr/share/tabel/sql/accruals.sql ./usr/share/tabel/sql/revisions.sql ./usr/share/tabel/sql/roles.sql ./usr/share/tabel/sql/brigade.sql; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/tabel.desktop" || fail "desktop entry not valid"
grep -q '^Name=Табель$' "$work/root/usr/share/applications/tabel.desktop" || fail "desktop entry has no Russian name"
grep -q '^Categories=Office;$' "$work/root/usr/share/applications/tabel.desktop" || fail "desktop entry not in Office"
if command -v man >/dev/null; then man -l "$work/root/usr/share/man/man1/tabel.1" >/dev/null 2>&1 || fail "manual page does not render"; fi

prog=$work/root/usr/bin/tabel
"$prog" --version | grep -q '^tabel [0-9]' || fail "--version"
# whole to a file first: grep -q stops reading at the first match, and under pipefail the program's
# next write (the text is longer than one stdio buffer) would end it with SIGPIPE
"$prog" --help > "$work/help.txt" || fail "--help"
grep -q -- '--upgrade-db' "$work/help.txt" || fail "--help"
"$root/scripts/pgcluster.sh" psql "$TABEL_PG_DIR" -d postgres -q -c "create database $db template $TABEL_PG_TEMPLATE owner sys" >/dev/null
"$prog" --upgrade-db "$db" "$TABEL_PG_SOCKET" >/dev/null || fail "the packaged program cannot upgrade a database"
"$prog" --export salary --month 1 --year 2026 --out "$work/salary.xlsx" "$db" "$TABEL_PG_SOCKET" || fail "the packaged program cannot export"
[ -s "$work/salary.xlsx" ] || fail "no workbook written"
echo "check_package: $(basename "$deb") ok"
