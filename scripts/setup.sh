#!/usr/bin/env bash
# Installs everything the build, the program and the tests need, and registers
# the ODBC driver under the name the connection string uses. Safe to run again.
set -euo pipefail
PKGS=(qt6-base-dev qt6-translations-l10n unixodbc-dev odbc-postgresql libxlsxwriter-dev zlib1g-dev libpq-dev
      cmake ninja-build g++ pkg-config postgresql-15 postgresql-client-15
      xvfb xauth xdotool poppler-utils python3-openpyxl imagemagick fonts-dejavu-core
      dpkg-dev desktop-file-utils openssl)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The driver entry: Debian's has CommLog=1, which leaves psqlodbc_*.log files in /tmp.
ini=/etc/odbcinst.ini
if ! grep -qi '^\[PostgreSQL UNICODE\]' "$ini" 2>/dev/null; then
  printf '\n[PostgreSQL UNICODE]\nDescription=PostgreSQL ODBC driver (Unicode)\nDriver=psqlodbcw.so\nSetup=libodbcpsqlS.so\nCommLog=0\nDebug=0\n' | $SUDO tee -a "$ini" >/dev/null
fi
$SUDO sed -i 's/^CommLog=1/CommLog=0/; s/^Debug=1/Debug=0/' "$ini"
