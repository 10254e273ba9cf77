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
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo ok
