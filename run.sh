#!/usr/bin/env bash
# Installs what is missing, builds, and starts filora with its data in DIR
# (default: data/ in this checkout).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILORA_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target filora docprint help_files >/dev/null

dir="${1:-$here/data}"
mkdir -p "$dir"
cd "$dir"
# The manual printer (build/docprint) prints the manual from the data directory.
[ -e filora.doc ] || cp "$here/docs/filora.doc" filora.doc
exec "$here/build/filora"
