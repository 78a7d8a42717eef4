#!/usr/bin/env bash
# Fails when a file under src/ includes a folder of a higher layer than its
# own. Layers, lowest first; folders on one line are peers:
#   platform < model < screen store < comments < entry list search print define < shell
# docprint stands apart and may use platform only.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)"

rank() {
  case "$1" in
    platform) echo 0 ;;
    model) echo 1 ;;
    screen | store) echo 2 ;;
    comments) echo 3 ;;
    entry | list | search | print | define | data) echo 4 ;;
    shell) echo 5 ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  folder="${rel%%/*}"
  own="$(rank "$folder")"
  while IFS= read -r line; do
    target="$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$line")"
    [ "$target" = "$line" ] && continue  # an include without a folder
    if [ "$folder" = docprint ]; then
      if [ "$target" != platform ] && [ "$target" != docprint ]; then
        echo "$rel: docprint includes $target/" >&2
        status=1
      fi
      continue
    fi
    if [ -z "$own" ]; then
      echo "$rel: folder $folder/ has no layer; add it to ${BASH_SOURCE[0]##*/}" >&2
      status=1
      break
    fi
    theirs="$(rank "$target")"
    if [ -z "$theirs" ] || [ "$theirs" -gt "$own" ]; then
      echo "$rel: $folder/ includes $target/, a higher layer" >&2
      status=1
    fi
  done < <(grep -E '^#include "' "$file" || true)
  # Terminal and system headers belong to platform/ alone.
  if [ "$folder" != platform ] && grep -qE '^#include <(n?curses|term|termios|unistd|fcntl|signal|poll|sys/)' "$file"; then
    echo "$rel: only platform/ includes system or terminal headers" >&2
    status=1
  fi
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
exit "$status"
