#!/bin/bash
# Memory over page loads in the real window:
#   loads_test.sh <ostrel-launcher> [loads, 40]
# Every page change of the front end is a full page load. The page goes from "/" to "/home" and
# back, as the front end does (loads.js), and the memory of the program and its WebKit processes
# (PSS) is taken on the home page after the second load and again after the last: it levels off
# after a few dozen loads instead of growing with each one. Fails when the last total passes 360 MB
# or its anonymous part lies more than 100 MB above the first's (the anonymous part alone: the
# share of library pages in a PSS changes with the other WebKit processes running on the machine).
# The page's scripts run without a JIT: no web process holds memory that is writable and executable.
# Environment: see window_env.sh.
set -u
PROGRAM=$1
LOADS=${2:-40}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"
. "$HERE/process_memory.sh"

make_page_script loads.js loads "s/__LOADS__/$LOADS/; s/__REST__/3000/"
cat > "$T/inner.sh" <<EOS
#!/bin/bash
OSTREL_TEST_PAGE_SCRIPT="$T/page.js" "$PROGRAM" > "$T/out.txt" 2> "$T/err.txt" &
P=\$!
. "$HERE/process_memory.sh"
taken=0
for i in \$(seq 1 $((LOADS * 10 + 300))); do
  kill -0 \$P 2>/dev/null || break
  n=\$(grep -a -c "BENCH load" "$T/err.txt")
  if [ "\$n" -ge 2 ] && [ \$taken = 0 ]; then
    echo "first: \$(program_memory \$P) writable_code=\$(writable_code \$P)" >> "$T/memory.txt"; taken=1
  fi
  if [ "\$n" -ge $LOADS ]; then echo "last: \$(program_memory \$P)" >> "$T/memory.txt"; break; fi
  sleep 0.2
done
kill \$P 2>/dev/null
wait \$P
EOS
run_session $((LOADS * 3 + 120))
[ -n "$(memory_figure "$T/memory.txt" first total)" ] && [ -n "$(memory_figure "$T/memory.txt" last total)" ] ||
  fail "the page loads did not all happen: $(grep -a -c 'BENCH load' "$T/err.txt") of $LOADS"
# The home page's avatar picture went to the outside proxy, and nothing else went outside.
expect_outside avatar
total2=$(memory_figure "$T/memory.txt" last total)
anon1=$(memory_figure "$T/memory.txt" first anon); anon2=$(memory_figure "$T/memory.txt" last anon)
echo "memory (MB) at load 2 and at load $LOADS:"; cat "$T/memory.txt"
[ "$(memory_figure "$T/memory.txt" first writable_code)" = 0 ] ||
  fail "the web process holds memory that is writable and executable: its scripts run with a JIT"
[ "$total2" -le 360 ] || fail "after $LOADS page loads the window takes $total2 MB (at most 360)"
[ $((anon2 - anon1)) -le 100 ] || fail "$LOADS page loads added $((anon2 - anon1)) MB of anonymous memory (at most 100)"
echo "PASS loads"
