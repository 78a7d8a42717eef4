#!/usr/bin/env bash
# Builds the Debian package of a build directory into a scratch directory and
# fails unless it holds the programs, the help files, the manual, the man
# pages, the changelog and the copyright file, and depends on the libraries
# the programs need. Where lintian is installed, it must report no error and
# no warning, and no hardening flag may be missing (fortified calls only where
# the build is optimised and not sanitised: they need -O, and the sanitizers
# take their place).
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
  usr/share/man/man1/filora.1.gz usr/share/man/man1/docprint.1.gz \
  usr/share/man/man1/filora-data.1.gz usr/share/doc/filora/changelog.gz \
  usr/share/doc/filora/copyright; do
  if ! grep -q " \./$path\$" <<<"$contents"; then
    echo "missing from the package: $path" >&2
    status=1
  fi
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libtinfo6 libcups2; do
  if ! grep -q "\b$lib\b" <<<"$depends"; then
    echo "the package does not depend on $lib: $depends" >&2
    status=1
  fi
done
# The screen is our own: curses' screen library is not needed.
if grep -qE '\blibncursesw?6\b' <<<"$depends"; then
  echo "the package depends on curses' screen library: $depends" >&2
  status=1
fi

# The changelog's latest entry is the package's version.
version="$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$scratch/root"
latest="$(gzip -dc "$scratch/root/usr/share/doc/filora/changelog.gz" | head -n 1)"
if [[ "$latest" != "filora ($version) "* ]]; then
  echo "the changelog's latest entry is not version $version: $latest" >&2
  status=1
fi

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: the package is not checked by it" \
    "(scripts/install-deps.sh --tests installs it)" >&2
  exit "$status"
fi
# Every hardening finding counts, but unfortified calls where the build cannot
# fortify them.
cache="$build/CMakeCache.txt"
refused='^[EW]: |^I: [^ ]+ hardening-'
if grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Debug$' "$cache" ||
  grep -Eq '^FILORA_(SANITIZE|FUZZ):BOOL=(ON|TRUE|1)$' "$cache"; then
  refused='^[EW]: |^I: [^ ]+ hardening-(no-bindnow|no-pie|no-relro)'
fi
# Run as root, lintian says it would rather not on stderr; its findings are on stdout.
if ! findings="$(lintian --fail-on none --display-info "$deb" 2>"$scratch/lintian.err")"; then
  echo "lintian failed:" >&2
  cat "$scratch/lintian.err" >&2
  status=1
fi
found="$(grep -E "$refused" <<<"$findings" || true)"
if [ -n "$found" ]; then
  echo "lintian:" >&2
  echo "$found" >&2
  status=1
fi
exit "$status"
