#!/bin/sh
# Sourced by the scripts that try the launcher the way a person does: starts the fakeworld
# program ($fakeworld) in the background, waits for its blank line and takes its export lines.
# Needs $work (a temporary folder) and fail(); $fakeworld_args, when set, are the program's
# arguments (e.g. --fault ...). Sets $pid, which the caller's clean-up kills.
"$fakeworld" ${fakeworld_args:-} > "$work/env" 2> "$work/err" &
pid=$!
tries=0
until grep -q '^$' "$work/env" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] || fail "no blank line from fakeworld after 30 s: $(cat "$work/env" "$work/err")"
  kill -0 "$pid" 2>/dev/null || fail "fakeworld ended early: $(cat "$work/err")"
  sleep 0.1
done
. "$work/env"
