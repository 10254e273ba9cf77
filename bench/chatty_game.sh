#!/bin/bash
# A chatty game through the real front end in the real window: runs the window test's "chatty"
# play (tests/window/play_test.sh) RUNS times and prints, for each run, the page's figures (the
# slowest bridge answer and the longest gap between ticks of a 16 ms timer while the game's
# 100,000 lines arrive, the burst's duration in the page) and the memory of the program and its
# WebKit processes before Play and 5 s after the game ended. On an otherwise idle machine a page
# that keeps up shows no gap and no answer of 250 ms or more; the tests hold the page only to what
# a busy machine stays under too (a bridge answer within 1 s in the window, a stall under 2 s in
# the browser test), so this is where a slower page shows. Run by hand:
#   bench/chatty_game.sh [build folder, default build] [runs, default 3]
# Needs what the window tests need (OSTREL_TEST_DEPS=1 scripts/deps.sh).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
RUNS=${2:-3}
LAUNCHER=${OSTREL_LAUNCHER:-$BUILD/ostrel-launcher}
for f in "$LAUNCHER" "$BUILD/tests/window/x11_wm" "$BUILD/tests/fakeworld/fakeworld"; do
  [ -x "$f" ] || { echo "missing $f (build with -DOSTREL_BUILD_TESTS=ON)"; exit 2; }
done
unset http_proxy https_proxy all_proxy
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
export OSTREL_TEST_OUTSIDE_PROXY=$BUILD/tests/fakeworld/outside-proxy
shots=$(mktemp -d /tmp/ostrel-chatty-bench.XXXXXX)
trap 'rm -rf "$shots"' EXIT
for run in $(seq "$RUNS"); do
  echo "run $run ($(cut -d' ' -f1-3 /proc/loadavg) load)"
  "$ROOT/tests/window/play_test.sh" "$LAUNCHER" "$BUILD/tests/window/x11_wm" "$BUILD/tests/fakeworld/fakeworld" \
    "$shots" chatty | grep -E "^(chatty figures|console lines|memory|PASS|FAIL)" | sed 's/^/  /'
done
