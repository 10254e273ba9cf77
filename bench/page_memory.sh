#!/bin/bash
# Memory of the window, run by hand:
#   bench/page_memory.sh loads <program> [loads, 200] [rest seconds, 10]
#   bench/page_memory.sh burst <probe program> [rest seconds, 10]
# Starts the program under Xvfb with the window tests' environment (own HOME, every outside service
# on a closed loopback port) and prints, at each stage, the PSS (from /proc/PID/smaps_rollup) of
# the program and of its WebKit processes, in MB, and the anonymous part of the total.
#   loads  <program> is build/ostrel-launcher (or build/tests/window/ostrel-launcher-probe for its
#          stand-in page). The page rests on "/" for the rest time, then goes to "/home" and rests
#          there, then changes page by assigning the location, alternately "/" and "/home", as the
#          front end does, each load resting a moment; last it rests again on its final page.
#   burst  <probe program> is build/tests/window/ostrel-launcher-probe: the page listens to "logs"
#          and rests, then 100,000 lines are pushed at once; once they have all arrived it rests
#          again. Stage 1 is before the burst, stage 2 after it.
set -u
MODE=$1
PROGRAM=$(realpath "$2")
HERE=$(cd "$(dirname "$0")/../tests/window" && pwd)
. "$HERE/window_env.sh"
. "$HERE/process_memory.sh"

if [ "$MODE" = burst ]; then
  LOADS=2
  REST=${3:-10}
  { cat "$HERE/page_bridge.js"; cat <<EOS
(async function () {
  let count = 0;
  window.addEventListener("ostrel:event", () => count++);
  await call("plugin:event|listen", { event: "logs", target: { kind: "Any" }, handler: 1 });
  await sleep($REST * 1000);
  console.log("BENCH load 1 before");
  const t0 = performance.now();
  await call("probe_emit_burst");
  while (count < 100000) await sleep(20);
  const ms = Math.round(performance.now() - t0);
  await sleep($REST * 1000);
  console.log("BENCH load 2 after (" + count + " lines in " + ms + " ms)");
})();
EOS
  } > "$T/page.js"
else
  LOADS=${3:-200}
  REST=${4:-10}
  make_page_script loads.js loads "s/__LOADS__/$LOADS/; s/__REST__/$((REST * 1000))/"
fi

cat > "$T/inner.sh" <<EOS
#!/bin/bash
OSTREL_TEST_PAGE_SCRIPT="$T/page.js" "$PROGRAM" > "$T/out.txt" 2> "$T/err.txt" &
echo \$! > "$T/pid"
wait
EOS

sample() {  # sample <label>
  printf "%-34s %s\n" "$1" "$(program_memory "$(cat "$T/pid")")"
}

loaded() { local n; n=$(grep -a -c "BENCH load" "$T/err.txt" 2>/dev/null); echo "${n:-0}"; }

run_session $((LOADS * 3 + REST * 4 + 120)) 1280x800 dbus-run-session -- &
S=$!
for i in $(seq 1 100); do [ -s "$T/pid" ] && break; sleep 0.2; done
[ -s "$T/pid" ] || { echo "the program did not start"; exit 1; }
t0=$(date +%s)
marks=" 1 2 $((LOADS / 4)) $((LOADS / 2)) $((LOADS * 3 / 4)) $LOADS "
seen=0
while kill -0 "$(cat "$T/pid")" 2>/dev/null; do
  n=$(loaded)
  if [ "$n" -gt "$seen" ]; then
    seen=$n
    case "$marks" in *" $n "*) sample "stage $(grep -a -o "BENCH load $n .*" "$T/err.txt" | head -1 | cut -d' ' -f3-)" ;; esac
    [ "$n" -ge "$LOADS" ] && break
  fi
  sleep 0.05
done
[ "$MODE" = burst ] || echo "$LOADS loads in $(($(date +%s) - t0)) s"
kill "$(cat "$T/pid")" 2>/dev/null
wait $S 2>/dev/null
