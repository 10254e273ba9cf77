# Sourced by the memory tests and benchmarks.
# memory_figures <pid>: the PSS of the program <pid> and of the processes below it (WebKit's web
# and network processes), from /proc/PID/smaps_rollup, in MB: "launcher web network other total
# anon", anon being the anonymous part of the total.
memory_figures() {
  local p name pss anon launcher=0 web=0 net=0 other=0 total=0 anon_total=0
  for p in "$1" $(process_tree "$1"); do
    read -r pss anon < <(awk '/^Pss:/{p=$2} /^Pss_Anon:/{a=$2} END{print p+0, a+0}' "/proc/$p/smaps_rollup" 2>/dev/null) ||
      continue
    name=$(cat "/proc/$p/comm" 2>/dev/null)
    case "$name" in
      WebKitWebProces*) web=$((web + pss)) ;;
      WebKitNetworkPr*) net=$((net + pss)) ;;
      *) if [ "$p" = "$1" ]; then launcher=$pss; else other=$((other + pss)); fi ;;
    esac
    total=$((total + pss)); anon_total=$((anon_total + anon))
  done
  echo $((launcher / 1024)) $((web / 1024)) $((net / 1024)) $((other / 1024)) $((total / 1024)) $((anon_total / 1024))
}
process_tree() { local c; for c in $(pgrep -P "$1"); do echo "$c"; process_tree "$c"; done; }
