#!/bin/bash
# Every failure notice of the sign-in screen and the home page in the real window, in one session
# against the fakeworld program (protected storage under gnome-keyring-daemon):
#   failures_test.sh <ostrel-launcher> <fakeworld> <screenshot folder>
# The sign-in chain's XSTS step is unreachable; the fresh install's modpack shows pending:
#   sign-in   the sign-in fails: "Não foi possível entrar com a conta Microsoft."
#   refresh   a stored account whose access has run out is renewed at the home page's load and
#             fails: "Não foi possível renovar o acesso da conta Microsoft."
#   update    on the page's "FAULT manifest" line the modpack service drops its manifest's next two
#             requests (fakeworld --fault-on-usr1): the page's own check, then the update's, so
#             "Atualizar" fails, "Não foi possível atualizar o modpack.", and the check after it
#             finds the pack still pending
#   check     with every fake service stopped, the check at the next load fails: "Não foi possível
#             verificar atualizações do modpack."
# Each notice shows its title and reason without developer mode and goes with "Fechar aviso"; a
# screenshot of each (sign-in.png ... check.png) stays in the screenshot folder and is checked for
# content. failures_checks.js does the clicking and reports. Environment: see window_env.sh.
set -u
LAUNCHER=$1
fakeworld=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
start_fakeworld_service --fault-on-usr1 'OSTREL_MODPACK_URL/manifest.json=drop*2'
# No launcher update on offer (the sign-in screen comes first), and the chain stops at XSTS.
export OSTREL_RELEASE_API_URL=http://127.0.0.1:9 OSTREL_XSTS_URL=http://127.0.0.1:9
make_page_script failures_checks.js failures

cat > "$T/inner.sh" <<EOS
#!/bin/bash
. "$HERE/shots.sh"
eval "\$(printf 'window-test' | gnome-keyring-daemon --unlock --components=secrets)"
xcompmgr >/dev/null 2>&1 &
XC=\$!
sleep 0.3
OSTREL_TEST_PAGE_SCRIPT="$T/page.js" timeout 200 "$LAUNCHER" > "$T/out.txt" 2> "$T/err.txt" &
P=\$!
faulted=0
stopped=0
while kill -0 \$P 2>/dev/null; do
  take_shots "$T/err.txt" "$SHOTS/"
  if [ \$faulted = 0 ] && grep -a -q "FAULT manifest\$" "$T/err.txt"; then
    kill -USR1 $pid
    faulted=1
  fi
  if [ \$stopped = 0 ] && grep -a -q "STOP fakeworld\$" "$T/err.txt"; then
    kill $pid
    stopped=1
  fi
  sleep 0.1
done
wait \$P
echo \$? > "$T/status"
kill \$XC 2>/dev/null
EOS
run_session 260
status=$(cat "$T/status" 2>/dev/null || echo none)
grep -a -q "TEST stuck=" "$T/err.txt" && fail "stopped: $(grep -a -o 'TEST stuck=.*' "$T/err.txt")"
[ "$status" = 0 ] || fail "exit status $status, expected 0"
# The home page's avatar picture went to the outside proxy, and nothing else went outside.
expect_outside avatar

# Each reason is the rejection's text as the front end words it: the unreachable step's address.
xsts="error sending request for url (http://127.0.0.1:9/xsts/authorize)"
expect sign_in_notice "[\"Não foi possível entrar com a conta Microsoft.\",\"Authentication failed: Failed to authenticate with Microsoft: $xsts\",null]"
expect sign_in_again '["/",true]'
expect refresh_notice "[\"Não foi possível renovar o acesso da conta Microsoft.\",\"Failed to refresh Microsoft token: $xsts\",null]"
expect refresh_player '"FakePlayer"'
expect update_notice "[\"Não foi possível atualizar o modpack.\",\"Failed to launch modpack: error sending request for url ($OSTREL_MODPACK_URL/manifest.json)\",null]"
expect update_again 'true'
# check_manifest_update rejects without a text: the notice's own reason.
expect check_notice '["Não foi possível verificar atualizações do modpack.","O servidor do modpack não respondeu como esperado.",null]'
expect check_play 'true'
for name in sign_in refresh update check; do
  expect ${name}_notice_console 'false'
  expect ${name}_notice_dismissed 'true'
done

for name in sign-in refresh update check; do expect_shot "$SHOTS/$name.png" "$name"; done
echo "PASS failures (screenshots in $SHOTS)"
