#!/usr/bin/env bash
# Builds everything and runs every test: the C++ tests (ctest, window tests under Xvfb among them)
# and the front end's tests (Vitest and the browser tests in Debian's chromium).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export OSTREL_TEST_DEPS=1
"$here/scripts/build.sh" -DOSTREL_BUILD_TESTS=ON
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
status=0
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)") || status=1
(cd "$here/ui" && npm test) || status=1
exit "$status"
