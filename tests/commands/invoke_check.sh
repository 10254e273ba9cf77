#!/bin/sh
# Runs ostrel-invoke in a fresh home folder and compares its output line by line.
# usage: invoke_check.sh CASE PATH-TO-OSTREL-INVOKE
set -u
case_name=$1
invoke=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
unset XDG_DATA_HOME
cd "$home" || exit 1

expect() {  # expect EXPECTED-OUTPUT NAME [ARGS]
  want=$1
  shift
  got=$("$invoke" "$@")
  if [ "$got" != "$want" ]; then
    printf 'ostrel-invoke %s\n--- expected\n%s\n--- got\n%s\n' "$*" "$want" "$got"
    exit 1
  fi
}

# One "logs" line of the launcher, as ostrel-invoke prints it.
log() { printf '{"event":"logs","payload":{"message":"[Launcher:Zund]%s","type":"launcher"}}\n' "$1"; }

# The launch sequence's lines up to its first install attempt, for MEMORY gigabytes.
launch_start_lines() {
  log ' minecraft Launch function called'
  log " Launch Minecraft found instance $launcher/instances/OstrelInstance"
  log " Memory GB $1"
  log " Meta Path $launcher/meta"
  log " Instance Path $launcher/instances/OstrelInstance"
  log " Java Path $launcher/meta/java_versions/default/bin"
  log ' Preparing to fetch version manifest and verify Minecraft assets...'
}

require_dir() {
  [ -d "$1" ] || { echo "missing folder $1"; exit 1; }
}

launcher="$home/.local/share/OstrelLauncher"
case $case_name in
  first_run_root)
    expect "{\"event\":\"logs\",\"payload\":{\"message\":\"[Launcher:Zund] Fetching root dir...\",\"type\":\"launcher\"}}
{\"event\":\"logs\",\"payload\":{\"message\":\"[Launcher:Zund] Root dir found: $launcher\",\"type\":\"launcher\"}}
{\"ok\":\"$launcher\"}" get_root_dir
    for d in meta/libraries meta/assets meta/versions meta/java_versions caches/icons caches/screenshots \
             instances/OstrelInstance/mods instances/OstrelInstance/config instances/OstrelInstance/saves; do
      require_dir "$launcher/$d"
    done
    printf '{\n  "path": "%s"\n}' "$launcher" > "$home/want.json"
    cmp "$home/want.json" "$launcher/settings.json" || { echo "pointer file differs"; exit 1; }
    ;;
  set_root_moves)
    expect '{"ok":null}' set_root_dir "{\"path\":\"$home/games\"}"
    require_dir "$home/games/instances/OstrelInstance/saves"
    expect "{\"event\":\"logs\",\"payload\":{\"message\":\"[Launcher:Zund] Fetching root dir...\",\"type\":\"launcher\"}}
{\"event\":\"logs\",\"payload\":{\"message\":\"[Launcher:Zund] Root dir found: $home/games\",\"type\":\"launcher\"}}
{\"ok\":\"$home/games\"}" get_root_dir
    expect '{"err":"Command set_root_DIR not found"}' set_root_DIR "{\"path\":\"$home/other\"}"
    ;;
  launch_bad_settings)
    expect '{"err":"invalid args `settings` for command `launch_ostrel`: missing field `username`"}' \
      launch_ostrel '{"settings":{"allocatedRam":4,"authMethod":"offline"}}'
    expect '{"err":"invalid args `settings` for command `launch_ostrel`: invalid type: string \"4\", expected f32"}' \
      launch_ostrel '{"settings":{"allocatedRam":"4","username":5,"authMethod":"offline"}}'
    [ ! -e "$launcher" ] || { echo "a rejected launch created $launcher"; exit 1; }
    ;;
  launch_closed_ports)
    # Every service on a port where nothing listens: three attempts 3 s apart, then the rejection.
    for v in VERSION_META LAUNCHER_META ASSETS NEOFORGE_MAVEN FORGE_MAVEN FABRIC_META QUILT_META MICROSOFT_LOGIN \
             XBOX_USER_AUTH XSTS GAME_SERVICES MODPACK RELEASE_API; do
      export "OSTREL_${v}_URL=http://127.0.0.1:1"
    done
    error='error sending request for url (http://127.0.0.1:1/mc/game/version_manifest_v2.json)'
    hint='[HINT] This looks like a network issue. Please check your internet connection.'
    want=$(
      launch_start_lines 4.5
      for n in 1 2 3; do
        [ $n = 1 ] || log " Retry attempt $n/3 for installation..."
        log "[WARN] Install attempt $n failed: $error"
        log "$hint"
        [ $n = 3 ] || log ' Waiting 3 seconds before retrying...'
      done
      log "[ERROR] All installation attempts failed. Please check your internet connection and try again. Last error: $error"
      printf '{"err":"Failed to launch modpack: %s"}' "$error"
    )
    start=$(date +%s)
    expect "$want" launch_ostrel '{"settings":{"username":"Steve","allocatedRam":4.5,"authMethod":"offline"}}'
    took=$(( $(date +%s) - start ))
    [ "$took" -ge 6 ] || { echo "the attempts took ${took}s, not 3 s apart"; exit 1; }
    require_dir "$launcher/instances/OstrelInstance/saves"
    ;;
  launch_silent_service)
    # A version manifest service that accepts every connection and never answers: each attempt
    # ends at the 10 s idle limit with "Timeout error", and the rejection comes within a minute.
    command -v python3 >/dev/null || { echo "python3 is needed for the silent service; skipped"; exit 77; }
    python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
__import__("os").rename(sys.argv[1] + ".tmp", sys.argv[1])
held = []
while True:
    held.append(s.accept()[0])
' "$home/port" &
    silent=$!
    trap 'kill $silent 2>/dev/null; rm -rf "$home"' EXIT
    for _ in $(seq 100); do [ -s "$home/port" ] && break; sleep 0.05; done
    [ -s "$home/port" ] || { echo "the silent service did not start"; exit 1; }
    for v in LAUNCHER_META ASSETS NEOFORGE_MAVEN FORGE_MAVEN FABRIC_META QUILT_META MICROSOFT_LOGIN \
             XBOX_USER_AUTH XSTS GAME_SERVICES MODPACK RELEASE_API; do
      export "OSTREL_${v}_URL=http://127.0.0.1:1"
    done
    export OSTREL_VERSION_META_URL="http://127.0.0.1:$(cat "$home/port")"
    want=$(
      launch_start_lines 2
      for n in 1 2 3; do
        [ $n = 1 ] || log " Retry attempt $n/3 for installation..."
        log "[WARN] Install attempt $n failed: Timeout error"
        [ $n = 3 ] || log ' Waiting 3 seconds before retrying...'
      done
      log "[ERROR] All installation attempts failed. Please check your internet connection and try again. Last error: Timeout error"
      printf '{"err":"Failed to launch modpack: Timeout error"}'
    )
    start=$(date +%s)
    expect "$want" launch_ostrel '{"settings":{"username":"Steve","allocatedRam":2,"authMethod":"offline"}}'
    took=$(( $(date +%s) - start ))
    [ "$took" -ge 36 ] && [ "$took" -le 60 ] || { echo "the launch took ${took}s, not 3 x 10 s + 2 x 3 s"; exit 1; }
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo ok
