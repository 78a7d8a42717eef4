#!/usr/bin/env bash
# Fails when a manual page in docs/man does not render cleanly: groff with
# every warning turned on must have nothing to say about it, man at
# MANWIDTH=80 must give no line over 80 columns, and the version in its
# title line must be the project's (the pages are installed as they are).
# Usage: scripts/check-man-pages.sh VERSION
set -euo pipefail
man_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../docs/man" && pwd)"
version="${1:?usage: $0 VERSION}"
export LC_ALL=C.UTF-8

for tool in groff man; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/install-deps.sh --tests installs it)" >&2
    exit 1
  fi
done

status=0
found=0
for page in "$man_dir"/*.[1-8]; do
  [ -e "$page" ] || continue
  found=1
  name="$(basename "$page")"
  warnings="$(groff -t -man -ww -z -Tutf8 "$page" 2>&1)"
  if [ -n "$warnings" ]; then
    echo "$name:" >&2
    echo "$warnings" >&2
    status=1
  fi
  if ! grep -q "^\.TH [^ ]* [1-8] \"[^\"]*\" \"Filora $version\"" "$page"; then
    echo "$name: the title line does not give \"Filora $version\": $(grep '^\.TH' "$page")" >&2
    status=1
  fi
  rendered="$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>&1)"
  if [ -z "$rendered" ]; then
    echo "$name: man shows nothing" >&2
    status=1
  fi
  while IFS= read -r line; do
    if [ "${#line}" -gt 80 ]; then
      echo "$name: ${#line} columns at MANWIDTH=80: $line" >&2
      status=1
    fi
  done <<<"$rendered"
done
if [ "$found" -eq 0 ]; then
  echo "no manual pages in $man_dir" >&2
  status=1
fi
exit "$status"
