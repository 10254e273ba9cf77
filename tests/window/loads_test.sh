#!/bin/bash
# Memory over page loads in the real window:
#   loads_test.sh <ostrel-launcher> [loads, 40]
# Every page change of the front end is a full page load. The page goes from "/" to "/home" and
# back, as the front end does (loads.js), and the memory of the program and its WebKit processes
# (PSS) is taken on the home page after the second load and again after the last: it levels off
# after a few dozen loads instead of growing with each one. Fails when the last total passes 360 MB
# or its anonymous part lies more than 100 MB above the first's (the anonymous part alone: the
# share of library pages in a PSS changes with the other WebKit processes running on the machine).
# Environment: see window_env.sh.
set -u
PROGRAM=$1
LOADS=${2:-40}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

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
  if [ "\$n" -ge 2 ] && [ \$taken = 0 ]; then program_memory \$P > "$T/first.txt"; taken=1; fi
  if [ "\$n" -ge $LOADS ]; then program_memory \$P > "$T/last.txt"; break; fi
  sleep 0.2
done
kill \$P 2>/dev/null
wait \$P
EOS
run_session $((LOADS * 3 + 120))
[ -s "$T/first.txt" ] && [ -s "$T/last.txt" ] || fail "the page loads did not all happen: $(grep -a -c 'BENCH load' "$T/err.txt") of $LOADS"
# figure <file> <name>: one figure of a program_memory line.
figure() { tr ' ' '\n' < "$1" | sed -n "s/^$2=//p"; }
total1=$(figure "$T/first.txt" total); anon1=$(figure "$T/first.txt" anon)
total2=$(figure "$T/last.txt" total); anon2=$(figure "$T/last.txt" anon)
echo "memory (MB) at load 2: $(cat "$T/first.txt"); at load $LOADS: $(cat "$T/last.txt")"
[ "$total2" -le 360 ] || fail "after $LOADS page loads the window takes $total2 MB (at most 360)"
[ $((anon2 - anon1)) -le 100 ] || fail "$LOADS page loads added $((anon2 - anon1)) MB of anonymous memory (at most 100)"
echo "PASS loads"
