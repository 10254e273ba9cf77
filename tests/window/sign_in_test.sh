#!/bin/bash
# Window tests of the sign-in window ("microsoft-auth"), opened by the real open_microsoft_auth_modal
# of the launcher on a loopback fake of the sign-in pages (sign_in_fake.cpp):
#   sign_in_test.sh <ostrel-launcher-signin> <sign_in_fake> <x11_close> <mode>
#   code     the page redirects with a code: the command answers it; the watcher closed the window
#   error    the page redirects with an error: "Microsoft authentication error: access_denied"
#   closed   the player closes the window (WM_DELETE_WINDOW, as a close button sends it):
#            "Authentication window was closed"; before that the window is checked: its title,
#            600 by 800, centred, no minimise function or button; its page has no command
#            bridge, no relay, no test hook, cannot load the application's pages, and finds
#            nothing of an earlier sign-in (ephemeral)
#   timeout  a time limit of 3 s (injected): "Authentication timeout", the command closed the window
# In "closed" and "timeout" a second sign-in while the window is open is refused at once.
# Environment: see window_env.sh.
set -u
PROGRAM=$1
FAKE=$2
CLOSE=$3
MODE=$4
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

LIMIT=300000
case "$MODE" in
  code) FAKE_MODE=code ;;
  error) FAKE_MODE=error ;;
  closed) FAKE_MODE=stay; LIMIT=30000 ;;
  timeout) FAKE_MODE=stay; LIMIT=3000 ;;
  *) echo "unknown mode $MODE"; exit 2 ;;
esac
# In "closed" the limit only has to outlast the test's close.
make_page_script sign_in_checks.js "$MODE" "s/__LIMIT__/$LIMIT/"

cat > "$T/inner.sh" <<EOS
#!/bin/bash
"$FAKE" $FAKE_MODE "$T/report.txt" > "$T/fake.env" 2> "$T/fake.err" &
F=\$!
for i in \$(seq 1 50); do grep -q '^$' "$T/fake.env" && break; sleep 0.1; done
. "$T/fake.env"
# Run twice for "closed": the second run shows that nothing of the first sign-in page was kept.
runs=1; [ "$MODE" = closed ] && runs=2
for run in \$(seq 1 \$runs); do
  : > "$T/report.txt"
  OSTREL_TEST_SIGN_IN_LIMIT_MS=$LIMIT OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 60 "$PROGRAM" > "$T/out.txt" 2> "$T/err-\$run.txt" &
  P=\$!
  if [ "$MODE" = closed ]; then
    for i in \$(seq 1 200); do
      grep -q '^probed=' "$T/report.txt" && grep -a -q 'TEST second=' "$T/err-\$run.txt" && break
      sleep 0.1
    done
    W=\$(xdotool search --name '^Microsoft Authentication\$' | head -1)
    xdotool getwindowgeometry "\$W" > "$T/geometry-\$run.txt" 2>&1
    xprop -id "\$W" _MOTIF_WM_HINTS > "$T/hints-\$run.txt" 2>&1
    cp "$T/report.txt" "$T/report-\$run.txt"
    "$CLOSE" "\$W"
  fi
  wait \$P
  echo \$? > "$T/status-\$run"
done
cp "$T/report.txt" "$T/report-last.txt"
kill \$F
EOS
run_session 150 1280x1024
cp "$T/err-1.txt" "$T/err.txt" 2>/dev/null
[ "$(cat "$T/status-1" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$T/status-1" 2>/dev/null), expected 0"
# No page asked for an address outside this machine.
expect_outside
grep -q "GET /oauth20_authorize.srf" "$T/report-last.txt" || fail "the sign-in window never asked the sign-in page"

expect windows_after '{"ok":true,"v":["main"]}'
expect in_time 'true'
case "$MODE" in
  code)
    expect result '{"ok":true,"v":"M.window-test-code"}'
    grep -q "GET /oauth20_desktop.srf" "$T/report-last.txt" || fail "the window did not follow the redirect"
    ;;
  error)
    expect result '{"ok":false,"v":"Microsoft authentication error: access_denied"}'
    ;;
  closed|timeout)
    expect second '[{"ok":false,"v":"Failed to create auth window: a window with label `microsoft-auth` already exists"},true]'
    ;;&
  closed)
    expect result '{"ok":false,"v":"Authentication window was closed"}'
    # The window: its title found it; inner size 600 by 800, centred on the 1280 by 1024 screen.
    grep -q "Geometry: 600x800" "$T/geometry-1.txt" || fail "sign-in window: $(cat "$T/geometry-1.txt")"
    grep -q "Position: 340,112" "$T/geometry-1.txt" || fail "sign-in window not centred: $(cat "$T/geometry-1.txt")"
    # Not minimisable, everything else left: the window manager's hints take away only the
    # minimise function (all but 8) and button (all but 0x20).
    grep -q "= 0x3, 0x9, 0x21," "$T/hints-1.txt" || fail "sign-in window hints: $(cat "$T/hints-1.txt")"
    # Its page reaches nothing of the application's.
    for line in 'channel=false' 'relay=false' 'test_hook=false' 'app_fetch="refused"' 'remembered=[false,false]'; do
      grep -qxF "$line" "$T/report-1.txt" || fail "sign-in page, first run: expected $line in: $(cat "$T/report-1.txt")"
    done
    # The second run's page remembers nothing of the first: nothing of it lies on disk either.
    [ "$(cat "$T/status-2" 2>/dev/null)" = 0 ] || fail "second run: exit status $(cat "$T/status-2" 2>/dev/null)"
    grep -qxF 'remembered=[false,false]' "$T/report-2.txt" || fail "second run remembered: $(cat "$T/report-2.txt")"
    ! grep -r -a -q "signin-marker-51c2" "$HOME" || fail "the sign-in page's data was written under HOME"
    ;;
  timeout)
    expect result '{"ok":false,"v":"Authentication timeout"}'
    ;;
esac
echo "PASS sign-in $MODE"
