#!/usr/bin/env bash
# Checks the Debian package as an office receives it: Debian's and the desktop's
# linters, a file list that stays out of home and data folders, maintainer scripts that
# never touch one, then the unpacked executable started in a window (e2e/paquet).
# Usage: scripts/test-package.sh [--built]   (as scripts/package.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/env.sh
identifier=$(sed -n 's/^ *"identifier": *"\([^"]*\)".*/\1/p' identity.json)
deb=$(scripts/package.sh "$@") || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "package: $what: ok"; else echo "package: $what: FAILED"; failures=$((failures + 1)); fi
}

lintian_clean() {
  lintian --fail-on error --info "$deb" | tee "$work/lintian.txt"
  return "${PIPESTATUS[0]}"
}

# The executable carries the hardening Debian expects (lintian reports the gaps as
# mere information, so they are looked for here).
hardened() {
  ! grep -E 'hardening-no-(bindnow|fortify-functions|relro|pie)' "$work/lintian.txt"
}

# The package holds programs, the program's private module and shared files only: nothing
# in a home, /root, /var or /etc, so the user's data folder is never the package's to
# replace or remove.
only_under_usr() {
  local outside
  outside=$(dpkg-deb -c "$deb" | awk '{print $6}' |
    grep -Ev '^\./(usr/((bin|share|libexec/mavelo-civora)(/.*)?|libexec/)?)?$')
  [ -z "$outside" ] || { echo "outside /usr/bin, /usr/libexec/mavelo-civora and /usr/share:"; echo "$outside"; return 1; }
}

scripts_leave_user_data() {
  dpkg-deb -e "$deb" "$work/control"
  local script bad=0
  for script in preinst postinst prerm postrm config; do
    [ -f "$work/control/$script" ] || continue
    if grep -nE "HOME|/home|/root|\.local|XDG_|~/|$identifier" "$work/control/$script"; then
      echo "$script touches a user folder"
      bad=1
    fi
  done
  return $bad
}

# What the executable links to and starts, and nothing that only builds it.
depends_are_runtime() {
  local depends names
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
  grep -qx 'libwebkit2gtk-4\.1-0' <<<"$names" && grep -qx 'xdg-utils' <<<"$names" &&
    ! grep -E -- '-dev$|^(nodejs|npm|cmake|gcc|g\+\+|build-essential|pkgconf|pkg-config)$' <<<"$names"
}

dpkg-deb -x "$deb" "$work/root"
share="$work/root/usr/share"
check "lintian" lintian_clean
check "hardening" hardened
check "desktop entry" desktop-file-validate "$share/applications/$identifier.desktop"
check "metainfo" appstreamcli validate --no-net --pedantic "$share/metainfo/$identifier.metainfo.xml"
check "installed tree" appstreamcli validate-tree --no-net "$work/root"
check "file list" only_under_usr
check "maintainer scripts" scripts_leave_user_data
check "dependencies" depends_are_runtime
check "unpacked executable" env MAVELO_PACKAGE="$deb" MAVELO_INSTALL_ROOT="$work/installed" \
  MAVELO_BINARY="$work/installed/usr/bin/mavelo-civora" XDG_DATA_DIRS="$work/installed/usr/share:/usr/share" \
  npx vitest run --config e2e/vitest.package.config.ts

echo "package: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB;" \
  "installed: $(dpkg-deb -f "$deb" Installed-Size) KiB;" \
  "executable: $(du -k "$work/root/usr/bin/mavelo-civora" | cut -f1) KiB"
[ "$failures" -eq 0 ]
