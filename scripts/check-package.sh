#!/usr/bin/env bash
# Builds the Debian package of a build directory into a scratch directory and
# fails unless it holds the programs, the help files, the manual and the man
# pages, and depends on the libraries the programs need.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
deb="$(ls "$scratch"/*.deb)"
contents="$(dpkg-deb -c "$deb")"
status=0
for path in usr/bin/filora usr/bin/docprint usr/bin/filora-data usr/share/filora/filora.hlp \
  usr/share/filora/define.hlp usr/share/filora/filora.doc \
  usr/share/man/man1/filora.1 usr/share/man/man1/docprint.1 usr/share/man/man1/filora-data.1; do
  if ! grep -q " \./$path\$" <<<"$contents"; then
    echo "missing from the package: $path" >&2
    status=1
  fi
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libncursesw6 libcups2; do
  if ! grep -q "\b$lib\b" <<<"$depends"; then
    echo "the package does not depend on $lib: $depends" >&2
    status=1
  fi
done
exit "$status"
