#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, when missing.
# Usage: scripts/install-deps.sh [--tests]
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

for pkg in g++ cmake make pkg-config libncurses-dev; do
  have_pkg "$pkg" || need+=("$pkg")
done
# libcups: prints to the system's print spooler.
have_pkg libcups2-dev || need+=(libcups2-dev)
if [ "${1:-}" = "--tests" ]; then
  # clang and its libFuzzer runtime: the fuzz targets (fuzz/run.sh).
  # man-db: the manual pages as man shows them; lintian: the Debian package
  # is checked as the distribution checks it.
  for pkg in libgtest-dev tmux groff-base man-db libbenchmark-dev clang libclang-rt-dev lintian; do
    have_pkg "$pkg" || need+=("$pkg")
  done
  # The terminal types of the terminal tests; some systems keep a few of them
  # in ncurses-term.
  for term in xterm xterm-256color screen screen-256color tmux-256color linux vt100 vt220 \
    rxvt-unicode-256color xterm-mono; do
    if ! infocmp "$term" >/dev/null 2>&1 && ! have_pkg ncurses-term; then
      need+=(ncurses-term)
      break
    fi
  done
  # A private print server for the printing tests, its PDF filters, and the
  # text of the PDFs it makes.
  for pkg in cups-daemon cups-client cups-filters poppler-utils ghostscript; do
    have_pkg "$pkg" || need+=("$pkg")
  done
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
