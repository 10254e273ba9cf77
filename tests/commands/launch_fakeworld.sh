#!/bin/sh
# launch_ostrel the way a person tries it: the fakeworld program's export lines, then
# ostrel-invoke in a fresh home folder. The first launch installs the modded game (the NeoForge
# installer verified, its client processor run) and starts it; the second downloads nothing and
# runs no processor.
# usage: launch_fakeworld.sh PATH-TO-FAKEWORLD PATH-TO-OSTREL-INVOKE
set -u
fakeworld=$1
invoke=$2
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/../fakeworld/start_fakeworld.sh"
[ -n "${OSTREL_NEOFORGE_MAVEN_URL:-}" ] || fail "no OSTREL_NEOFORGE_MAVEN_URL line"
mkdir -p "$work/home" "$work/tmp"
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_DATA_HOME
settings='{"settings":["Steve",2,"offline",null,null]}'
meta="$HOME/.local/share/OstrelLauncher/meta"

"$invoke" launch_ostrel "$settings" > "$work/first" 2>&1 || fail "first launch: no answer"
grep -q '^{"ok":null}$' "$work/first" || fail "first launch was refused: $(tail -n 5 "$work/first")"
grep -q '"minecraft-started"' "$work/first" || fail "no minecraft-started: $(tail -n 5 "$work/first")"
grep -q '"minecraft-exited"' "$work/first" || fail "no minecraft-exited"
grep -q '"message":"Fake game started","type":"minecraft"' "$work/first" || fail "the game printed nothing"
grep -q 'arg: 1.21.1-21.1.215' "$work/first" || fail "the game was not the modded version"
grep -q '"minecraft-progress"' "$work/first" || fail "the first launch downloaded nothing"
grep -q '"success":true' "$meta/versions/1.21.1-21.1.215/1.21.1-21.1.215.json" || fail "no processor success stored"

"$invoke" launch_ostrel "$settings" > "$work/second" 2>&1 || fail "second launch: no answer"
grep -q '^{"ok":null}$' "$work/second" || fail "second launch was refused: $(tail -n 5 "$work/second")"
grep -q '"minecraft-progress"' "$work/second" && fail "the second launch downloaded: $(grep minecraft-progress "$work/second" | head -n 3)"
grep -q '"message":"Fake game started","type":"minecraft"' "$work/second" || fail "the second game printed nothing"
echo "launch_ostrel through fakeworld: modded install, start, quiet second start"
