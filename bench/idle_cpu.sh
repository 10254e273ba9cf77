#!/bin/bash
# How much CPU the launcher costs while it waits on the home page: the real program under Xvfb (a
# D-Bus session, a temporary HOME, the least window manager of tests/window/x11_wm and a
# compositor) against the fakeworld program. A player "BenchPlayer" (offline) is stored before the
# first page shows, the home page updates the fake modpack, and once the play button is ready the
# CPU time (utime + stime from /proc) of the program and every process below it (WebKit's web and
# network processes) is sampled over SECONDS seconds (30) in these states:
#   in-use      the main window has the input focus and the pointer moves over it every second
#   focused     the main window has the input focus, nobody touches it (the sample starts 12 s
#               after the last pointer move: decorative motion rests after 8 s without input)
#   unfocused   another window (xlogo) has it
#   minimised   the main window was minimised (xdotool windowminimize)
# Prints one line per state and process with the share of one core, and the load average, which
# matters on a machine shared with other work. Run by hand:
#   bench/idle_cpu.sh [build folder, default build] [seconds, default 30]
# Needs xvfb, xdotool, xcompmgr, x11-apps, dbus (OSTREL_TEST_DEPS=1 scripts/deps.sh).
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SECONDS_PER_STATE=${2:-30}
LAUNCHER=${OSTREL_LAUNCHER:-$BUILD/ostrel-launcher}
fakeworld=$BUILD/tests/fakeworld/fakeworld
WM=$BUILD/tests/window/x11_wm
for f in "$LAUNCHER" "$fakeworld" "$WM"; do
  [ -x "$f" ] || { echo "missing $f (build with -DOSTREL_BUILD_TESTS=ON)"; exit 2; }
done
HERE=$ROOT/tests/window
export OSTREL_TEST_OUTSIDE_PROXY=$BUILD/tests/fakeworld/outside-proxy
. "$HERE/window_env.sh"
start_fakeworld_service

# The page script: on "/" the stored player, then "/home"; there the modpack update, then
# "BENCH ready" once the play button is ready.
cat > "$T/page.js" <<'EOS'
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const play = () => document.querySelector("button[data-action=play]");
async function bench() {
  if (location.pathname === "/") {
    localStorage.setItem("OstrelLauncher_settings", JSON.stringify({ username: "BenchPlayer", allocatedRam: 2, authMethod: "offline" }));
    location.assign("/home");
    return;
  }
  for (let i = 0; i < 600; i++) {
    const update = document.querySelector("button[data-action=update]");
    if (update && !update.disabled) {
      update.click();
      await sleep(1000);
    } else if (play() && play().dataset.look === "ready") {
      console.log("BENCH ready");
      return;
    }
    await sleep(100);
  }
  console.log("BENCH stuck " + location.pathname);
}
if (!window.__bench) {
  window.__bench = true;
  void bench();
}
EOS

# tree_ticks <pid>: "<name>=<utime+stime ticks>" for the process and everything below it.
cat > "$T/ticks.sh" <<'EOS'
#!/bin/bash
top=$1
declare -A parent
for s in /proc/[0-9]*/stat; do
  { read -r line < "$s"; } 2>/dev/null || continue
  p=${s#/proc/}; p=${p%/stat}
  rest=${line##*) }
  set -- $rest
  parent[$p]=$2
done
want=" $top "
changed=1
while [ $changed = 1 ]; do
  changed=0
  for p in "${!parent[@]}"; do
    if [[ "$want" == *" ${parent[$p]} "* && "$want" != *" $p "* ]]; then want+="$p "; changed=1; fi
  done
done
for p in $want; do
  { read -r line < "/proc/$p/stat"; } 2>/dev/null || continue
  name=${line#*(}; name=${name%%)*}
  rest=${line##*) }
  set -- $rest
  echo "$p:$name=$(( ${12} + ${13} ))"
done
EOS
chmod +x "$T/ticks.sh"

cat > "$T/inner.sh" <<EOS
#!/bin/bash
"$WM" > "$T/wm.txt" 2>&1 &
xcompmgr >/dev/null 2>&1 &
sleep 0.3
OSTREL_TEST_PAGE_SCRIPT="$T/page.js" "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt" &
P=\$!
for i in \$(seq 600); do grep -a -q "BENCH ready" "$T/err.txt" && break; sleep 0.2; done
grep -a -q "BENCH ready" "$T/err.txt" || { echo "never ready: \$(grep -a BENCH "$T/err.txt")"; kill \$P; exit 1; }
W=\$(xdotool search --onlyvisible --pid \$P 2>/dev/null | head -1)
[ -n "\$W" ] || W=\$(awk '/^mapped/ {print \$2}' "$T/wm.txt" | head -1)
sleep 5
sample() {  # sample <state>
  local before after
  before=\$("$T/ticks.sh" \$P)
  sleep $SECONDS_PER_STATE
  after=\$("$T/ticks.sh" \$P)
  echo "STATE \$1 load \$(cut -d' ' -f1-3 /proc/loadavg)"
  join -t= <(echo "\$before" | sort) <(echo "\$after" | sort) |
    awk -F= -v hz=\$(getconf CLK_TCK) -v s=$SECONDS_PER_STATE -v st=\$1 \
      '{ d = (\$3 - \$2) / hz / s * 100; sum += d; split(\$1, n, ":"); printf "  %-10s %-22s %6.1f %%\n", st, n[2], d }
       END { printf "  %-10s %-22s %6.1f %%\n", st, "all", sum }'
}
xdotool windowfocus --sync "\$W" 2>/dev/null
sleep 2
( for i in \$(seq $SECONDS_PER_STATE); do xdotool mousemove --window "\$W" \$((300 + i % 2)) 300; sleep 1; done ) &
M=\$!
sample in-use
wait \$M
sleep 12
sample focused
xlogo -geometry 100x100+1100+600 &
L=\$!
sleep 1
xdotool windowfocus --sync "\$(awk '/^mapped/ {w = \$2} END {print w}' "$T/wm.txt")" 2>/dev/null
sleep 2
sample unfocused
xdotool windowminimize "\$W"
sleep 2
sample minimised
kill \$L \$P 2>/dev/null
wait \$P 2>/dev/null
EOS
run_session $((SECONDS_PER_STATE * 4 + 200))
grep -v "^$" "$T/session.log"
grep -q "^STATE minimised" "$T/session.log" || { echo "--- program output"; tail -20 "$T/err.txt"; exit 1; }
