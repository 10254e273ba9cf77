#!/bin/bash
# Window tests of the real program: window_test.sh <ostrel-launcher> <mode>
#   bridge        start-up lines, rendered page (screenshot), bridge round trips from the page, the
#                 bridge message (one JSON text per call: hostile messages such as a 10 MB typed
#                 array or a name with a NUL inside answered promptly and exactly), the URL
#                 handler started with the player's environment (the player's JSC_useJIT, not the
#                 program's own WEBKIT_DISABLE_DMABUF_RENDERER), close through
#                 "plugin:window|close" with exit status 0 (the front end asks get_root_dir as it
#                 starts, so the launcher folder exists here and may exist in no-stdout; the
#                 context-fail and threads modes check that the program itself makes nothing)
#   no-stdout     standard output closed: starts, and ends with status 0 when the page closes it
#   context-fail  a failing context build: status 101, one line on standard error, no window
#   burst         (with ostrel-launcher-probe) 100,000 "logs" events pushed at once all reach the
#                 page in order, a bridge call made meanwhile is answered within 1 s, and at rest
#                 after the burst the anonymous memory of the web process is less than 20 MB, that
#                 of the program less than 10 MB above what it was before it
#   history       (with ostrel-launcher-probe) a page left for another and gone back to loads afresh:
#                 no earlier page is kept in memory for the way back
#   threads       (with ostrel-launcher-probe and its stand-in page) answers and events from worker
#                 threads: each thread's events arrive in order, rejections carry JSON values; a
#                 request the scheme finds nothing for gets 404; and the folder picker (cancelled,
#                 then accepted) driven with xdotool
#
# Environment: see window_env.sh (own HOME and XDG_* folders, a fake URL handler, no internet).
# WebKitGTK 2.50 runs here as root without a GPU (no /dev/dri) with no extra environment:
# neither WEBKIT_DISABLE_COMPOSITING_MODE nor WEBKIT_DISABLE_DMABUF_RENDERER is needed (they remain
# escape hatches). The test hook OSTREL_TEST_PAGE_SCRIPT (see shell/windows.cpp) injects
# page_checks.js. OSTREL_WINDOW_SHOT=<file> keeps a copy of the screenshot.
set -u
LAUNCHER=$1
MODE=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

START_LINES="DEBUG: Starting GTK/WebKit application run function
DEBUG: Builder created.
DEBUG: Dialog plugin initialized.
DEBUG: Opener plugin initialized.
DEBUG: Invoke handler set."

check_no_launcher_folder() {
  local found
  found=$(find "$HOME" -iname 'OstrelLauncher*' 2>/dev/null)
  [ -z "$found" ] || fail "launcher folder created before any command: $found"
}

if [ "$MODE" = context-fail ]; then
  # No display at all: the process must end before it would open a window.
  env -u DISPLAY -u WAYLAND_DISPLAY OSTREL_TEST_FAIL_CONTEXT=1 "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt"
  status=$?
  [ $status -eq 101 ] || fail "exit status $status, expected 101"
  [ "$(cat "$T/out.txt")" = "$START_LINES" ] || fail "start-up lines differ"
  [ "$(wc -l < "$T/err.txt")" -eq 1 ] || fail "expected one line on standard error, got: $(cat "$T/err.txt")"
  grep -q "generated application context failed during creation" "$T/err.txt" || fail "wrong error line"
  check_no_launcher_folder
  echo "PASS context-fail"
  exit 0
fi

case "$MODE" in
  bridge) PAGE_MODE=checks ;;
  no-stdout) PAGE_MODE=close-now ;;
  threads) PAGE_MODE=threads ;;
  burst) PAGE_MODE=burst ;;
  history) PAGE_MODE=history ;;
  *) echo "unknown mode $MODE"; exit 2 ;;
esac
mkdir -p "$T/pick me"
make_page_script page_checks.js "$PAGE_MODE" "s|__PICK_DIR__|$T/pick me|"

cat > "$T/inner.sh" <<EOS
#!/bin/bash
# In the bridge mode the player set JSC_useJIT (to the program's own value, so the pages run as
# always) and not WEBKIT_DISABLE_DMABUF_RENDERER, which the program sets for itself.
[ "$MODE" = bridge ] && export JSC_useJIT=false
xcompmgr >/dev/null 2>&1 &
XC=\$!
sleep 0.3
if [ "$MODE" = no-stdout ]; then
  OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 60 "$LAUNCHER" >&- 2> "$T/err.txt" &
else
  OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 60 "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt" &
fi
P=\$!
if [ "$MODE" = burst ]; then
  # The memory of the program and its WebKit processes when the page asks for it.
  . "$HERE/process_memory.sh"
  while kill -0 \$P 2>/dev/null && [ \$samples_taken -lt 2 ]; do
    sample_memory "$T/err.txt" \$P "$T/memory.txt"
    sleep 0.1
  done
fi
if [ "$MODE" = threads ]; then
  # Answer the two folder pickers: Escape cancels, Return selects the folder shown. A key can be
  # lost while a loaded machine is still mapping the dialog, so each one is sent again until that
  # dialog window is gone (the second picker is a new window, so it never gets the first key).
  PREV=
  for key in Escape Return; do
    W=
    for i in \$(seq 1 100); do
      W=\$(xdotool search --name "Pick folder" 2>/dev/null | grep -vx "\$PREV" | head -1)
      [ -n "\$W" ] && break
      sleep 0.2
    done
    echo "dialog window: \$W"
    [ -n "\$W" ] || break
    for try in \$(seq 1 20); do
      sleep 0.5
      xdotool getwindowname "\$W" >/dev/null 2>&1 || break
      xdotool windowfocus --sync "\$W" 2>/dev/null
      xdotool key \$key
    done
    PREV=\$W
  done
fi
if [ "$MODE" != no-stdout ]; then
  for i in \$(seq 1 300); do grep -q "TEST ready=" "$T/err.txt" && break; sleep 0.1; done
  import -window root "$T/shot.png"
fi
wait \$P
echo \$? > "$T/status"
kill \$XC 2>/dev/null
EOS
run_session 120
status=$(cat "$T/status" 2>/dev/null || echo none)
[ "$status" = 0 ] || fail "exit status $status, expected 0"
# No page asked for an address outside this machine.
expect_outside

if [ "$MODE" = no-stdout ]; then
  echo "PASS no-stdout"
  exit 0
fi


if [ "$MODE" = history ]; then
  expect back_from_cache 'false'
  echo "PASS history"
  exit 0
fi

if [ "$MODE" = burst ]; then
  expect burst_started '{"ok":true,"v":"started"}'
  expect burst '{"count":100000,"inOrder":true,"answeredWithin1s":true}'
  grep -a -o "burst figures: .*" "$T/err.txt"
  sed 's/^/memory /' "$T/memory.txt" 2>/dev/null
  . "$HERE/process_memory.sh"
  before=$(memory_figure "$T/memory.txt" before web_anon)
  after=$(memory_figure "$T/memory.txt" after web_anon)
  [ -n "$before" ] && [ -n "$after" ] || fail "no memory samples: $(cat "$T/memory.txt" 2>/dev/null)"
  [ $((after - before)) -lt 20 ] || fail "the web process's anonymous memory grew by $((after - before)) MB"
  before=$(memory_figure "$T/memory.txt" before program_anon)
  after=$(memory_figure "$T/memory.txt" after program_anon)
  [ $((after - before)) -lt 10 ] || fail "the program's anonymous memory grew by $((after - before)) MB"
  echo "PASS burst"
  exit 0
fi

if [ "$MODE" = threads ]; then
  expect emit_threads '{"ok":true,"v":"done"}'
  expect events_in_order '{"count":800,"inOrder":true}'
  expect events_before_answer '800'
  expect worker_answer '{"ok":true,"v":{"x":[1,"ü"]}}'
  expect reject_value '{"ok":false,"v":false}'
  expect throwing '{"ok":false,"v":"Command probe_throw failed: boom"}'
  expect unknown '{"ok":false,"v":"Command probe_nothing not found"}'
  expect missing '[404,"text/plain"]'
  expect dialog_cancel '{"ok":true,"v":null}'
  expect dialog_accept "{\"ok\":true,\"v\":\"$T/pick me\"}"
  # The shell with a page that asks for no launcher command makes no launcher folder.
  check_no_launcher_folder
  echo "PASS threads"
  exit 0
fi

[ "$(cat "$T/out.txt")" = "$START_LINES" ] || fail "standard output is not exactly the five start-up lines"

expect version '{"ok":true,"v":"0.8.3"}'
expect name '{"ok":true,"v":"Ostrel Launcher"}'
expect title '{"ok":true,"v":""}'
expect inner_size '{"ok":true,"v":{"width":980,"height":552}}'
expect is_resizable '{"ok":true,"v":false}'
expect set_title '{"ok":false,"v":"Command plugin:window|set_title not allowed by ACL"}'
expect updater '{"ok":false,"v":"plugin updater not found"}'
expect bare_open_url '{"ok":false,"v":"Command open_url not found"}'
expect open_file '{"ok":false,"v":"Not allowed to open url file:///etc/passwd"}'
expect open_with '{"ok":false,"v":"Not allowed to open url https://example.com/with"}'
expect open_https '{"ok":true,"v":null}'
expect served '[["/",200,"text/html",null,true],["/home",200,"text/html",null,true],["/index%2Ehtml",200,"text/html",null,true]]'
expect events '[[7,"test-event",true,{"n":1}]]'
expect still_app_page 'true'
expect frames '[["blank","ostrel-reply:{\"ok\":true,\"v\":\"0.8.3\"}"]]'

# The bridge message. The page's scripts have no channel of their own; a typed array reaches the
# bridge neither as the message (refused unconverted) nor as a byte payload past the size limit;
# a NUL inside a name is part of the name; each answer came well inside 5 s and the window kept
# answering.
NOT_STRING='invalid bridge message: not a string (each call is one JSON text of {cmd, args})'
TOO_LARGE='invalid bridge message: larger than 1048576 bytes'
expect no_page_channel 'true'
expect typed_array_args "[{\"ok\":false,\"v\":\"$NOT_STRING\"},true]"
expect typed_array_bytes "[{\"ok\":false,\"v\":\"$TOO_LARGE\"},true]"
expect small_bytes '[true,"number"]'
expect nul_name '[{"ok":false,"v":"Command get_system_ram\u0000x not found"},true]'
expect nul_service '{"ok":false,"v":"Command plugin:app|version\u0000x not allowed by ACL"}'
expect wide_text "{\"ok\":false,\"v\":\"$TOO_LARGE\"}"
expect raw_nul '{"ok":false,"v":"invalid bridge message: trailing characters at line 1 column 25"}'
NOT_TEXT='{"ok":false,"v":"invalid bridge message: not UTF-8 text"}'
expect surrogates "[$NOT_TEXT,$NOT_TEXT,$NOT_TEXT,{\"ok\":true,\"v\":\"0.8.3\"}]"
expect not_json '{"ok":false,"v":"invalid bridge message: expected value at line 1 column 1"}'
expect no_cmd '{"ok":false,"v":"invalid bridge message: missing field `cmd`"}'
expect after_hostile '[{"ok":true,"v":"0.8.3"},true]'

# The system handler got exactly the admitted address and the new-window link, nothing else.
for i in $(seq 1 30); do [ "$(wc -l < "$T/opened.txt" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.1; done
sleep 0.3
sort "$T/opened.txt" > "$T/opened.sorted" 2>/dev/null
[ "$(cat "$T/opened.sorted")" = "https://example.com/blank-link
https://example.com/opened" ] || fail "handler got: $(cat "$T/opened.txt" 2>/dev/null)"
# Each handler started with the player's environment: the player's JSC_useJIT, and not the
# WEBKIT_DISABLE_DMABUF_RENDERER the program set for its own web engine.
sort "$T/opened-env.txt" > "$T/opened-env.sorted" 2>/dev/null
[ "$(cat "$T/opened-env.sorted")" = "https://example.com/blank-link JSC_useJIT=false WEBKIT_DISABLE_DMABUF_RENDERER=unset
https://example.com/opened JSC_useJIT=false WEBKIT_DISABLE_DMABUF_RENDERER=unset" ] ||
  fail "handler's environment: $(cat "$T/opened-env.txt" 2>/dev/null)"

# The page rendered: many colours, the window centred (980x552 on 1280x800 puts it at 150,124),
# its corners transparent (they show the root window's colour through the compositor).
[ -f "$T/shot.png" ] || fail "no screenshot"
colours=$(convert "$T/shot.png" -format %k info:)
[ "$colours" -gt 20 ] || fail "screenshot looks blank ($colours colours)"
px() { convert "$T/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
bg=$(px 3 3)
# The compositor paints the bare root grey; a black root would hide a window that paints black.
[ "$bg" != "srgb(0,0,0)" ] || fail "root is black: is the compositor running?"
[ "$(px 151 125)" = "$bg" ] || fail "top-left corner of the window is not transparent"
[ "$(px 1128 674)" = "$bg" ] || fail "bottom-right corner of the window is not transparent"
[ "$(px 640 400)" != "$bg" ] || fail "nothing drawn in the middle of the window"
[ "$(px 140 400)" = "$bg" ] && [ "$(px 1140 400)" = "$bg" ] || fail "window wider than 980 or not centred"
if [ -n "${OSTREL_WINDOW_SHOT:-}" ]; then cp "$T/shot.png" "$OSTREL_WINDOW_SHOT"; fi

echo "PASS bridge"
