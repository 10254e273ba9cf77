#!/bin/sh
# Shared by the record-kind checks: `check KIND INPUT EXPECTED` pipes INPUT through
# ostrel-record KIND and compares its single output line; `finish` exits with the verdict.
# The sourcing script sets `record` to the ostrel-record program first.
status=0
check() {
  got=$(printf '%s' "$2" | "$record" "$1")
  if [ "$got" != "$3" ]; then
    printf 'FAIL %s\n  input:    %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3" "$got"
    status=1
  fi
}
finish() { exit $status; }
