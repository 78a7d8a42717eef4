#!/usr/bin/env bash
# Fails when a manual page in docs/man does not render cleanly: groff with
# every warning turned on must have nothing to say about it.
set -euo pipefail
man_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../docs/man" && pwd)"

if ! command -v groff >/dev/null; then
  echo "groff is not installed (scripts/install-deps.sh --tests installs it)" >&2
  exit 1
fi

status=0
found=0
for page in "$man_dir"/*.[1-8]; do
  [ -e "$page" ] || continue
  found=1
  warnings="$(LC_ALL=C.UTF-8 groff -t -man -ww -z -Tutf8 "$page" 2>&1)"
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"):" >&2
    echo "$warnings" >&2
    status=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "no manual pages in $man_dir" >&2
  status=1
fi
exit "$status"
