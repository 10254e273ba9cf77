# Sourced by the window tests and the benchmarks under bench/: the memory of the program and of
# its WebKit processes, from /proc/PID/smaps_rollup.
#
# program_memory <pid>: "program=<MB> web=<MB> network=<MB> total=<MB> anon=<MB> program_anon=<MB>
# web_anon=<MB>", the PSS of the program, of its WebKit web and network processes and their sum,
# and the anonymous part of that sum, of the program alone and of the web processes alone. <pid>
# is the program, or a timeout(1) that runs it. Other processes below the program (the game it
# started) are not counted.
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }

# program_pid <pid>: the program itself when <pid> is a timeout(1) that runs it, else <pid>.
program_pid() {
  if [ "$(cat "/proc/$1/comm" 2>/dev/null)" = timeout ]; then pgrep -P "$1" | head -1; else echo "$1"; fi
}

program_memory() {
  local main p pss anon program=0 web=0 net=0 total=0 all_anon=0 program_anon=0 web_anon=0
  main=$(program_pid "$1")
  for p in "$main" $(descendants "$main"); do
    read -r pss anon < <(awk '/^Pss:/{p=$2} /^Pss_Anon:/{a=$2} END{print p+0, a+0}' "/proc/$p/smaps_rollup" 2>/dev/null) ||
      continue
    case "$(cat "/proc/$p/comm" 2>/dev/null)" in
      WebKitWebProces*) web=$((web + pss)); web_anon=$((web_anon + anon)) ;;
      WebKitNetworkPr*) net=$((net + pss)) ;;
      *) [ "$p" = "$main" ] || continue; program=$pss; program_anon=$anon ;;
    esac
    total=$((total + pss)); all_anon=$((all_anon + anon))
  done
  echo "program=$((program / 1024)) web=$((web / 1024)) network=$((net / 1024)) total=$((total / 1024))" \
       "anon=$((all_anon / 1024)) program_anon=$((program_anon / 1024)) web_anon=$((web_anon / 1024))"
}

# sample_memory <page output> <pid> <memory file>: for each "SAMPLE label" line of the page's output
# not yet sampled, the line "label: <program_memory pid>" at the end of the memory file.
samples_taken=0
sample_memory() {
  local labels
  mapfile -t labels < <(grep -a -o "SAMPLE [a-z]*$" "$1" | sed 's/.*SAMPLE //')
  while [ "$samples_taken" -lt ${#labels[@]} ]; do
    echo "${labels[$samples_taken]}: $(program_memory "$2")" >> "$3"
    samples_taken=$((samples_taken + 1))
  done
}

# memory_figure <memory file> <label> <name>: the figure <name> of the file's line "label: ...".
memory_figure() { sed -n "s/^$2: \(.* \)\?$3=\([0-9]*\).*/\2/p" "$1" 2>/dev/null; }

# writable_code <pid>: the number of mappings that are writable and executable at once in the
# WebKit web processes below the program (a script engine compiling to machine code keeps one).
writable_code() {
  local p n=0
  for p in $(descendants "$(program_pid "$1")"); do
    case "$(cat "/proc/$p/comm" 2>/dev/null)" in
      WebKitWebProces*) n=$((n + $(awk '$2 ~ /^rwx/' "/proc/$p/maps" 2>/dev/null | wc -l))) ;;
    esac
  done
  echo "$n"
}
