#!/bin/sh
# The modpack commands and the release check the way a person tries them: the fakeworld program's
# export lines, then ostrel-invoke in a fresh home folder, each answer compared.
# usage: invoke_fakeworld.sh PATH-TO-FAKEWORLD PATH-TO-OSTREL-INVOKE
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
[ -n "${OSTREL_MODPACK_URL:-}" ] || fail "no OSTREL_MODPACK_URL line"
[ -n "${OSTREL_RELEASE_API_URL:-}" ] || fail "no OSTREL_RELEASE_API_URL line"
mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_DATA_HOME

expect() {  # expect EXPECTED-LAST-LINE NAME [ARGS]
  want=$1
  shift
  got=$("$invoke" "$@" | tail -n 1)
  [ "$got" = "$want" ] || fail "ostrel-invoke $*: expected $want, got $got"
}

instance="$HOME/.local/share/OstrelLauncher/instances/OstrelInstance"
expect '{"ok":true}' check_manifest_update
expect '{"ok":false}' verify_modpack
"$invoke" update_modpack > "$work/update" || fail "update_modpack: no answer"
grep -q '"message":"Download complete"' "$work/update" || fail "no closing progress: $(cat "$work/update")"
[ "$(tail -n 1 "$work/update")" = '{"ok":null}' ] || fail "update_modpack: $(cat "$work/update")"
[ -f "$instance/mods/sodium-1.0.jar" ] || fail "mods/sodium-1.0.jar not installed"
[ -f "$instance/emotes/wave.json" ] || fail "emotes/wave.json not installed"
[ ! -e "$instance/config/pack-notes.txt" ] || fail "an unmanaged file was downloaded"
expect '{"ok":true}' verify_modpack
expect '{"ok":false}' check_manifest_update
echo "changed" > "$instance/mods/iris-1.0.jar"
expect '{"ok":false}' verify_modpack
rm "$instance/mods/iris-1.0.jar"
expect '{"ok":true}' check_manifest_update

args='{"currentVersion":"0.8.3","repoOwner":"ostrel-launcher","repoName":"ostrel-launcher","token":null}'
"$invoke" check_launcher_update_command "$args" | grep -q '^{"ok":{"tag_name":"v9.9.9",' ||
  fail "no newer release answered"
expect '{"ok":null}' check_launcher_update_command '{"currentVersion":"v9.9.9","repoOwner":"ostrel-launcher","repoName":"ostrel-launcher"}'
expect '{"err":"Failed to check for updates: Failed to fetch GitHub release: HTTP 404 Not Found"}' \
  check_launcher_update_command '{"currentVersion":"0.8.3","repoOwner":"ostrel-launcher","repoName":"nothing-here"}'
echo "ok"
