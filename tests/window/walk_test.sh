#!/bin/bash
# The whole road in the real window, against the fakeworld program's services:
#   walk_test.sh <ostrel-launcher> <fakeworld> <screenshot folder>
# A new player starts the launcher (a fresh HOME, protected storage under gnome-keyring-daemon):
# the update screen offers the fake release's installer (opened in the system's browser), is
# skipped; the sign-in screen signs in through the fake sign-in chain in the sign-in window; the
# home page shows the player and a pending modpack, which is updated; the settings get 3 GB,
# developer mode and the launcher's lines; Play installs the modded game from the fakes and starts
# it, the button shows it running and returns when the game ends. walk_checks.js does the clicking
# and reports; each stage's screenshot is kept in the screenshot folder (1-update.png ...
# 5-playing.png) and checked for content. No token lies in plain text under HOME or in the
# program's output.
# Environment: see window_env.sh.
set -u
LAUNCHER=$1
fakeworld=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
start_fakeworld_service
make_page_script walk_checks.js walk

cat > "$T/inner.sh" <<EOS
#!/bin/bash
eval "\$(printf 'window-test' | gnome-keyring-daemon --unlock --components=secrets)"
xcompmgr >/dev/null 2>&1 &
XC=\$!
sleep 0.3
# The game stays a few seconds so the page can see it running.
FAKEWORLD_GAME_SLEEP_MS=5000 OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 240 "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt" &
P=\$!
# A screenshot for each "SHOT name" line, while the page holds still.
taken=0
while kill -0 \$P 2>/dev/null; do
  mapfile -t names < <(grep -a -o "SHOT [0-9a-z-]*\$" "$T/err.txt" | sed 's/.*SHOT //')
  while [ \$taken -lt \${#names[@]} ]; do
    import -window root "$SHOTS/\${names[\$taken]}.png"
    taken=\$((taken + 1))
  done
  sleep 0.1
done
wait \$P
echo \$? > "$T/status"
kill \$XC 2>/dev/null
EOS
run_session 280
status=$(cat "$T/status" 2>/dev/null || echo none)
grep -a -q "TEST stuck=" "$T/err.txt" && fail "the walk stopped: $(grep -a -o 'TEST stuck=.*' "$T/err.txt")"
[ "$status" = 0 ] || fail "exit status $status, expected 0"
# The home page's avatar picture went to the outside proxy, and nothing else went outside.
expect_outside avatar

# The update screen, its installer opened through the URL opener only, and the sign-in screen.
expect update_screen '[true,"Fixes and new things."]'
grep -q '^http://127\.0\.0\.1:[0-9]*/downloads/Ostrel-Launcher_9\.9\.9_x64-setup\.exe$' "$T/opened.txt" 2>/dev/null ||
  fail "the installer's address was not opened: $(cat "$T/opened.txt" 2>/dev/null)"
expect sign_in_screen 'true'

# Signed in as the fake chain's player; the modpack landed where the launcher keeps it.
expect home_user '"FakePlayer"'
expect avatar '["Profile",true,true]'
expect modpack_updated '[true,"Iniciar"]'
for f in mods/sodium-1.0.jar mods/emotecraft-1.0.jar shaderpacks/soft-light.zip emotes/wave.json; do
  [ -n "$(find "$HOME" -path "*/$f" -type f)" ] || fail "modpack file $f is missing"
done
[ -z "$(find "$HOME" -path '*/config/pack-notes.txt')" ] || fail "an unmanaged file was downloaded"

expect settings_panel '["3 GB","checked","checked"]'
expect settings_stored '[3,true,true,"FakePlayer","microsoft"]'

# The game: started with the signed-in account, its token hidden in every line shown.
expect game_running '[true,true]'
expect game_ended '[true,false]'
expect game_arguments '["FakePlayer","c06f89064c8a49119c29ea1dbd1aab82","[hidden]","1.21.1-21.1.215","msa"]'
expect launch_lines '[true,true,true]'
expect plain_storage '[false,false,false]'
# The tokens of the chain (every one of them starts with a fixed text in the fake) lie in no file
# under HOME in plain text, and the program printed none.
for token in "EwA-fake-access-" "fake-refresh-" "fake-xbl-user-token-" "fake-xsts-token-"; do
  ! grep -r -a -q -- "$token" "$HOME" || fail "a token ($token...) lies in plain text in: $(grep -r -a -l -- "$token" "$HOME")"
  ! grep -a -q -- "$token" "$T/out.txt" "$T/err.txt" || fail "a token ($token...) was printed"
done

# The screenshots: each one drawn (many colours, the window's middle painted) and each stage
# looking different from the one before.
prev=""
for name in 1-update 2-sign-in 3-home 4-settings 5-playing; do
  shot="$SHOTS/$name.png"
  expect_shot "$shot" "$name"
  [ "$(convert "$shot" -format '%[pixel:p{640,400}]' info:)" != "$(convert "$shot" -format '%[pixel:p{3,3}]' info:)" ] ||
    fail "screenshot $name: nothing drawn in the middle of the window"
  if [ -n "$prev" ]; then
    changed=$(compare -metric AE "$prev" "$shot" null: 2>&1)
    [ "${changed%% *}" -gt 5000 ] 2>/dev/null || fail "screenshot $name hardly differs from the one before ($changed pixels)"
  fi
  prev=$shot
done
echo "PASS walk (screenshots in $SHOTS)"
