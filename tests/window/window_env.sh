# Sourced by the window tests (with $HERE set to this folder): a temporary folder $T (removed on
# exit) holding HOME and the XDG_* folders, so WebKit and GLib leave nothing behind and find no
# installed browser (a fake URL handler, registered in that folder's mimeapps.list, writes each
# address it is given to $T/opened.txt, and to $T/opened-env.txt with the web engine's two
# variables as it got them, "unset" for one it did not get); every outside service points at a
# closed loopback port, and every other outside address a page asks for (the home page's avatar
# picture) goes to a loopback proxy that refuses it, so no test reaches the internet or looks up
# an outside host name; NO_AT_BRIDGE=1 keeps the accessibility bus out of the program. The tests
# run the program under `dbus-run-session -- xvfb-run`.
#
# Helpers: fail <text> (prints the program's output and test lines, exits 1),
# expect <name> <json> (the page's console line "TEST <name>=<json>" in $T/err.txt),
# expect_outside [avatar] (what the pages asked of the outside proxy) and
# run_session <seconds> [screen] (runs $T/inner.sh in a D-Bus session on a virtual screen).
T=$(mktemp -d /tmp/ostrel-window-test.XXXXXX)
# The processes started beside the test end with it: the outside proxy and fakeworld ($pid).
background_pids=""
trap 'for p in $background_pids ${pid:-}; do kill "$p" 2>/dev/null; done; [ -n "${KEEP_T:-}" ] || rm -rf "$T"' EXIT

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$T/out.txt" 2>/dev/null; echo "--- test lines";
         grep -a "TEST " "$T/err.txt" 2>/dev/null; exit 1; }

expect() {  # expect <name> <json>
  local line
  line=$(grep -a -o "TEST $1=.*" "$T/err.txt" | head -1)
  [ "$line" = "TEST $1=$2" ] || fail "$1: got '${line#TEST $1=}', expected '$2'"
}

# run_session <seconds> [WIDTHxHEIGHT, 1280x800] [session command, dbus-run-session --]: runs
# $T/inner.sh on a virtual screen inside that session, its output in $T/session.log.
run_session() {
  local limit=$1 screen=${2:-1280x800}
  shift $(($# < 2 ? $# : 2))
  [ $# -gt 0 ] || set -- dbus-run-session --
  chmod +x "$T/inner.sh"
  timeout "$limit" "$@" xvfb-run -a -s "-screen 0 ${screen}x24" "$T/inner.sh" > "$T/session.log" 2>&1
}

export HOME="$T/home" XDG_DATA_HOME="$T/home/.local/share" XDG_CONFIG_HOME="$T/home/.config" \
       XDG_CACHE_HOME="$T/home/.cache" XDG_STATE_HOME="$T/home/.local/state" XDG_RUNTIME_DIR="$T/run"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GTK_A11Y=none
for role in VERSION_META LAUNCHER_META ASSETS NEOFORGE_MAVEN FORGE_MAVEN FABRIC_META QUILT_META \
            MICROSOFT_LOGIN XBOX_USER_AUTH XSTS GAME_SERVICES MODPACK RELEASE_API; do
  export "OSTREL_${role}_URL=http://127.0.0.1:9"
done
unset WEBKIT_DISABLE_COMPOSITING_MODE WEBKIT_DISABLE_DMABUF_RENDERER JSC_useJIT

# Outside addresses. WebKit's network process takes its proxy from GLib's resolver, whose libproxy
# module reads http_proxy, https_proxy and no_proxy (GIO_USE_PROXY_RESOLVER picks it even on a
# GNOME desktop, whose own module would read the desktop's settings instead): every address
# outside this machine goes to outside-proxy (../fakeworld/outside_proxy.cpp), which refuses it
# and writes "METHOD TARGET" to $T/outside.txt, so the host name is never looked up. Loopback
# addresses go direct, the launcher's own requests (libcurl reads the same variables) among them.
outside_proxy=${OSTREL_TEST_OUTSIDE_PROXY:-$HERE/../../build/tests/fakeworld/outside-proxy}
[ -x "$outside_proxy" ] || fail "no outside proxy program at $outside_proxy (set OSTREL_TEST_OUTSIDE_PROXY)"
"$outside_proxy" > "$T/outside.txt" 2>&1 &
background_pids="$background_pids $!"
tries=0
until grep -q '^$' "$T/outside.txt" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] || fail "no blank line from outside-proxy after 30 s: $(cat "$T/outside.txt")"
  sleep 0.1
done
eval "$(sed -n '/^$/q; /^export [a-z_]*=http:\/\/127\.0\.0\.1:[0-9]*$/p' "$T/outside.txt")"
[ -n "${https_proxy:-}" ] && [ -n "${http_proxy:-}" ] || fail "outside-proxy gave no address: $(cat "$T/outside.txt")"
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost GIO_USE_PROXY_RESOLVER=libproxy
unset all_proxy ALL_PROXY HTTP_PROXY HTTPS_PROXY

# expect_outside [avatar]: what the pages asked for outside this machine, as outside-proxy saw it.
# With "avatar", exactly the avatar service's host (avatarServiceUrl in ui/src/config.ts): the
# home page's picture went to the proxy, not to the machine's resolver. Without, nothing at all.
expect_outside() {
  local hosts want=""
  hosts=$(sed '1,/^$/d' "$T/outside.txt" | sed -E 's#^[A-Z]+ ([a-z]+://)?([^/:]+).*#\2#' | sort -u)
  if [ "${1:-}" = avatar ]; then
    want=$(sed -n 's#^export const avatarServiceUrl = "[a-z]*://\([^/:"]*\).*#\1#p' "$HERE/../../ui/src/config.ts")
    [ -n "$want" ] || fail "no avatarServiceUrl in ui/src/config.ts"
    [ -n "$hosts" ] || fail "the avatar picture never reached the outside proxy: its address went to the machine's resolver"
  fi
  [ "$hosts" = "$want" ] || fail "the pages asked for outside addresses: $(sed '1,/^$/d' "$T/outside.txt" | sort | uniq -c | tr '\n' ';')"
}

cat > "$T/fake-open" <<EOS
#!/bin/sh
echo "\$1 JSC_useJIT=\${JSC_useJIT-unset} WEBKIT_DISABLE_DMABUF_RENDERER=\${WEBKIT_DISABLE_DMABUF_RENDERER-unset}" >> "$T/opened-env.txt"
echo "\$1" >> "$T/opened.txt"
EOS
chmod +x "$T/fake-open"
cat > "$XDG_DATA_HOME/applications/fake-browser.desktop" <<EOS
[Desktop Entry]
Type=Application
Name=Fake browser
Exec=$T/fake-open %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
NoDisplay=true
EOS
cat > "$XDG_CONFIG_HOME/mimeapps.list" <<EOS
[Default Applications]
x-scheme-handler/http=fake-browser.desktop
x-scheme-handler/https=fake-browser.desktop
x-scheme-handler/mailto=fake-browser.desktop
x-scheme-handler/tel=fake-browser.desktop
EOS

# start_fakeworld_service [arguments]: starts the fakeworld program ($fakeworld) with those
# arguments in $T/fakeworld and takes its addresses (../fakeworld/start_fakeworld.sh); it ($pid)
# is stopped when the test ends.
start_fakeworld_service() {
  work="$T/fakeworld"
  mkdir -p "$work"
  fakeworld_args="$*"
  . "$HERE/../fakeworld/start_fakeworld.sh"
}

# expect_shot <png> [name]: fails unless the screenshot exists and shows more than 100 colours.
expect_shot() {
  local colours
  [ -f "$1" ] || fail "no screenshot ${2:-$1}"
  colours=$(convert "$1" -format %k info:)
  [ "$colours" -gt 100 ] || fail "screenshot ${2:-$1} looks blank ($colours colours)"
}

# make_page_script <file.js> <mode> [sed expression]: $T/page.js, page_bridge.js's helpers followed
# by the test script with __MODE__ replaced.
make_page_script() {
  { cat "$HERE/page_bridge.js"; sed -e "s/__MODE__/$2/" -e "${3:-s/^//}" "$HERE/$1"; } > "$T/page.js"
}

