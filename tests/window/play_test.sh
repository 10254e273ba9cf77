#!/bin/bash
# Play in the real window, with the least window manager (x11_wm) and a compositor:
#   play_test.sh <ostrel-launcher> <x11_wm> <fakeworld> <screenshot folder> <mode>
# A player "Tester" (offline) is stored before the first page shows. Modes:
#   offline   no service runs: Play fails after its three install attempts and the home page tells
#             why, without developer mode: "Não foi possível iniciar o jogo." with the backend's
#             network hint, then the rejection text. Screenshot offline-failure.png.
#   minimise  the fakeworld program serves everything and "minimise on launch" is on: the modpack
#             is updated, Play installs and starts the game, and the main window is minimised
#             (the window manager was asked to, the window reads Iconic and unmapped, and the page
#             finds itself hidden).
#   chatty    the fakeworld program serves everything and developer mode is on: the modpack is
#             updated and Play starts a game that prints 100,000 lines at once and stays 8 s more.
#             Every line reaches the page in order, the bridge answers the page's calls within 1 s
#             meanwhile, and the console keeps at most its 5,000 lines, ending with the burst's
#             last. Prints the page's figures ("chatty figures: ...") and the memory of the
#             program and its WebKit processes before Play and 5 s after the game ended
#             ("memory before: ...", "memory after: ..."), and fails when their anonymous memory
#             grew by 75 MB or more, that of the program alone by 10 MB or more. Screenshot
#             chatty-chatty.png.
# play_checks.js does the clicking and reports. Environment: see window_env.sh.
set -u
LAUNCHER=$1
WM=$2
fakeworld=$3
SHOTS=$4
MODE=$5
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

mkdir -p "$SHOTS"
rm -f "$SHOTS/$MODE"-*.png
game_env="FAKEWORLD_GAME_SLEEP_MS=4000"
[ "$MODE" = chatty ] && game_env="FAKEWORLD_GAME_SLEEP_MS=8000 FAKEWORLD_GAME_BURST=100000"
if [ "$MODE" = minimise ] || [ "$MODE" = chatty ]; then
  start_fakeworld_service
fi
make_page_script play_checks.js "$MODE"

cat > "$T/inner.sh" <<EOS
#!/bin/bash
. "$HERE/process_memory.sh"
. "$HERE/shots.sh"
"$WM" > "$T/wm.txt" 2>&1 &
xcompmgr >/dev/null 2>&1 &
sleep 0.3
env $game_env OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 200 "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt" &
P=\$!
while kill -0 \$P 2>/dev/null; do
  take_shots "$T/err.txt" "$SHOTS/$MODE-"
  # The memory of the program and its WebKit processes when the page asks for it.
  sample_memory "$T/err.txt" \$P "$T/memory.txt"
  # The main window's state as the window manager left it once asked to minimise it.
  if [ ! -f "$T/wm_state.txt" ] && grep -q "^iconified" "$T/wm.txt"; then
    W=\$(awk '/^iconified/ {print \$2; exit}' "$T/wm.txt")
    { xprop -id "\$W" WM_STATE; xwininfo -id "\$W" | grep "Map State"; } > "$T/wm_state.txt" 2>&1
  fi
  sleep 0.1
done
wait \$P
echo \$? > "$T/status"
EOS
run_session 240
status=$(cat "$T/status" 2>/dev/null || echo none)
grep -a -q "TEST stuck=" "$T/err.txt" && fail "stopped: $(grep -a -o 'TEST stuck=.*' "$T/err.txt")"
[ "$status" = 0 ] || fail "exit status $status, expected 0"
# The home page's avatar picture went to the outside proxy, and nothing else went outside.
expect_outside avatar

case $MODE in
  offline)
    expect developer_console 'false'
    expect notice '["Não foi possível iniciar o jogo.","This looks like a network issue. Please check your internet connection.",true]'
    expect console_lines '[true,true]'
    expect dismissed 'true'
    shot="$SHOTS/offline-failure.png"
    ;;
  minimise)
    expect launched 'true'
    # The program asked the window manager to minimise its main window (the first one mapped): the
    # window is iconic and unmapped, and the page saw itself hidden.
    main=$(awk '/^mapped/ {print $2; exit}' "$T/wm.txt")
    [ -n "$main" ] && grep -q "^iconified $main\$" "$T/wm.txt" || fail "the main window was not minimised: $(cat "$T/wm.txt")"
    grep -q "window state: Iconic" "$T/wm_state.txt" && grep -q "Map State: IsUnMapped" "$T/wm_state.txt" ||
      fail "the main window's state: $(cat "$T/wm_state.txt" 2>/dev/null)"
    expect visibility '"hidden"'
    echo "PASS play minimise"
    exit 0
    ;;
  chatty)
    expect burst '{"count":100000,"inOrder":true,"all":true}'
    expect answered_within_1s 'true'
    expect console '{"capped":true,"last":true,"consecutive":true}'
    grep -a -o "chatty figures: .*" "$T/err.txt"
    grep -a -o "console lines: .*" "$T/err.txt"
    sed 's/^/memory /' "$T/memory.txt" 2>/dev/null
    # The anonymous memory: PSS also counts the pages of the libraries shared with other programs
    # on the machine, by share, which changes with what else runs.
    . "$HERE/process_memory.sh"
    grown() { echo $(( $(memory_figure "$T/memory.txt" after "$1") - $(memory_figure "$T/memory.txt" before "$1") )); }
    [ "$(grep -c "^\(before\|after\): " "$T/memory.txt" 2>/dev/null)" = 2 ] ||
      fail "no memory samples: $(cat "$T/memory.txt" 2>/dev/null)"
    [ "$(grown anon)" -lt 75 ] || fail "the program and its WebKit processes grew by $(grown anon) MB"
    [ "$(grown program_anon)" -lt 10 ] || fail "the program grew by $(grown program_anon) MB"
    shot="$SHOTS/chatty-chatty.png"
    ;;
  *) fail "unknown mode $MODE" ;;
esac
expect_shot "$shot"
echo "PASS play $MODE (screenshot $shot)"
