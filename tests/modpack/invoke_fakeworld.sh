#!/bin/sh
# The modpack commands and the release check the way a person tries them: the fakeworld program's
# export lines, then ostrel-invoke in a fresh home folder, each answer compared; damaged mods
# mended, and an update on a full disk refused.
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

# A changed mod and an emptied one: only verification sees them, and the next update mends both.
echo "changed" > "$instance/mods/iris-1.0.jar"
: > "$instance/mods/sodium-1.0.jar"
expect '{"ok":false}' verify_modpack
expect '{"ok":false}' check_manifest_update
expect '{"ok":null}' update_modpack
expect '{"ok":true}' verify_modpack

# A full disk: no file may grow (RLIMIT_FSIZE 0, its signal ignored, so a write fails with EFBIG).
# The update is refused with the file and the system's text, and the ERROR line carries it too.
rm "$instance/mods/iris-1.0.jar"
expect '{"ok":true}' check_manifest_update
(trap '' XFSZ; ulimit -f 0 && exec "$invoke" update_modpack) | cat > "$work/full" ||
  fail "update_modpack on a full disk: no answer"
want='{"err":"Failed to launch modpack: 1 of 9 files could not be downloaded: mods/iris-1.0.jar (File too large (os error 27))"}'
[ "$(tail -n 1 "$work/full")" = "$want" ] || fail "update_modpack on a full disk: $(cat "$work/full")"
grep -qF '"message":"[Launcher:Zund][ERROR] Failed to download mods/iris-1.0.jar: File too large (os error 27)"' \
  "$work/full" || fail "no ERROR line with its cause: $(cat "$work/full")"
[ -z "$(find "$instance" -name '*.part-*')" ] || fail "a partial file was left: $(find "$instance" -name '*.part-*')"
expect '{"ok":true}' check_manifest_update
expect '{"ok":null}' update_modpack
expect '{"ok":true}' verify_modpack

args='{"currentVersion":"0.8.3","repoOwner":"ostrel-launcher","repoName":"ostrel-launcher","token":null}'
"$invoke" check_launcher_update_command "$args" | grep -q '^{"ok":{"tag_name":"v9.9.9",' ||
  fail "no newer release answered"
expect '{"ok":null}' check_launcher_update_command '{"currentVersion":"v9.9.9","repoOwner":"ostrel-launcher","repoName":"ostrel-launcher"}'
expect '{"err":"Failed to check for updates: Failed to fetch GitHub release: HTTP 404 Not Found"}' \
  check_launcher_update_command '{"currentVersion":"0.8.3","repoOwner":"ostrel-launcher","repoName":"nothing-here"}'
echo "ok"
