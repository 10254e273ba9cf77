#!/usr/bin/env bash
# Builds the launcher and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" -DOSTREL_BUILD_TESTS=OFF
exec "$here/build/ostrel-launcher" "$@"
