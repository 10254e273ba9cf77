#!/bin/sh
# The fakeworld program as a script uses it: start it, read its export lines up to the blank line,
# fetch the version manifest and the runtime listing from the printed addresses, stop it with
# SIGTERM and expect a clean exit. Then the same with --background. Usage: program_check.sh FAKEWORLD
set -eu
program="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$program" --help | grep -q 'export VARIABLE=http://127.0.0.1:PORT' || fail "--help does not describe the lines"

# The program started as the other scripts start it (start_fakeworld.sh: waits for the blank line,
# takes the export lines); stop_cleanly <what> ends it with SIGTERM and expects status 0.
fakeworld="$program"
start() { fakeworld_args="$*"; . "$(dirname "$0")/start_fakeworld.sh"; }
stop_cleanly() {
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1 ended with status $status after SIGTERM"
}

# Foreground: the lines, then the blank line, then serving until SIGTERM.
start
for variable in OSTREL_VERSION_META_URL OSTREL_LAUNCHER_META_URL OSTREL_ASSETS_URL; do
  grep -Eq "^export $variable=http://127\.0\.0\.1:[0-9]+\$" "$work/env" || fail "no line for $variable: $(cat "$work/env")"
done
# Every line before the blank one is an export line.
sed '/^$/q' "$work/env" | grep -Ev '^(export [A-Z_]+=http://127\.0\.0\.1:[0-9]+)?$' && fail "unexpected line"
curl -sf --noproxy '*' "$OSTREL_VERSION_META_URL/mc/game/version_manifest_v2.json" > "$work/manifest.json" \
  || fail "manifest not served"
grep -q '"id": "1.21.1"' "$work/manifest.json" || fail "manifest without 1.21.1: $(cat "$work/manifest.json")"
curl -sf --noproxy '*' \
  "$OSTREL_LAUNCHER_META_URL/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json" \
  | grep -q '"java-runtime-delta"' || fail "runtime listing not served"
stop_cleanly fakeworld
curl -s --noproxy '*' -o /dev/null "$OSTREL_VERSION_META_URL/mc/game/version_manifest_v2.json" \
  && fail "still serving after SIGTERM"

# Background: eval the lines, fetch, kill by the printed pid.
eval "$("$program" --background 2>/dev/null)"
[ -n "${FAKEWORLD_PID:-}" ] || fail "--background printed no FAKEWORLD_PID"
pid="$FAKEWORLD_PID"
curl -sf --noproxy '*' "$OSTREL_VERSION_META_URL/mc/game/version_manifest_v2.json" | grep -q '"1.21.1"' \
  || fail "manifest not served in the background"
kill -TERM "$pid"
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || fail "background fakeworld did not end after SIGTERM"
  sleep 0.1
done
pid=""

# --fault: the pack's manifest served, its files answered with the fault. --fault-on-usr1: from
# each SIGUSR1 on, the manifest's next request answered with the fault, then served again.
start --fault 'OSTREL_MODPACK_URL/files/=status:503' --fault-on-usr1 'OSTREL_MODPACK_URL/manifest.json=status:502*1'
status_of() { curl -s --noproxy '*' -o /dev/null -w '%{http_code}' "$OSTREL_MODPACK_URL$1"; }
curl -sf --noproxy '*' "$OSTREL_MODPACK_URL/manifest.json" | grep -q '"mods/sodium-1.0.jar"' \
  || fail "the manifest is not served with a fault on the files"
[ "$(status_of /files/mods/sodium-1.0.jar)" = 503 ] || fail "a pack file was not answered with --fault's status"
for round in 1 2; do
  [ "$(status_of /manifest.json)" = 200 ] || fail "the manifest faulted before SIGUSR1 (round $round)"
  kill -USR1 "$pid"
  tries=0
  until [ "$(status_of /manifest.json)" = 502 ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || fail "no fault on the manifest after SIGUSR1 (round $round)"
    sleep 0.1
  done
  [ "$(status_of /manifest.json)" = 200 ] || fail "the manifest faulted more than once after SIGUSR1 (round $round)"
done
stop_cleanly "fakeworld with faults"

# A spec that is not one, or one for a service that takes no faults, ends the program at once.
for spec in 'OSTREL_MODPACK_URL/files/=stall' 'OSTREL_MODPACK_URL=drop' 'OSTREL_MODPACK_URL/files/=status:5x3' \
            'OSTREL_MODPACK_URL/files/=drop*0' 'OSTREL_ASSETS_URL/=drop'; do
  status=0
  timeout 30 "$program" --fault "$spec" > /dev/null 2> "$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "--fault $spec: status $status, expected 2 ($(cat "$work/err"))"
done
status=0
timeout 30 "$program" --fault > /dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "--fault without a spec: status $status, expected 2"
echo "fakeworld program: ok"
