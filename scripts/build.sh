#!/usr/bin/env bash
# Builds the front end and the program into build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/deps.sh"
jobs="$(nproc)"
cmake -S "$here" -B "$here/build" -G Ninja "$@"
cmake --build "$here/build" -j "$jobs"
