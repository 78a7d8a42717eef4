#!/usr/bin/env bash
# Installs what is missing, builds, and starts filora with its data in DIR
# (default: data/ in this checkout).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"

echo "Building filora, docprint and filora-data in $here/build (the first build takes a minute)..."
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILORA_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target filora docprint filora-data help_files

dir="${1:-$here/data}"
mkdir -p "$dir"
exec "$here/build/filora" "$dir"
