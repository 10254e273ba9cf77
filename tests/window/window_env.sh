# Sourced by the window tests: a temporary folder $T (removed on exit) holding HOME and the XDG_*
# folders, so WebKit and GLib leave nothing behind and find no installed browser (a fake URL
# handler, registered in that folder's mimeapps.list, writes each address it is given to
# $T/opened.txt, and to $T/opened-env.txt with the web engine's two variables as it got them,
# "unset" for one it did not get); every outside service points at a closed loopback port, so no
# test reaches the internet; NO_AT_BRIDGE=1 keeps the accessibility bus out of the program. The
# tests run the program under `dbus-run-session -- xvfb-run`.
#
# Helpers: fail <text> (prints the program's output and test lines, exits 1),
# expect <name> <json> (the page's console line "TEST <name>=<json>" in $T/err.txt) and
# run_session <seconds> [screen] (runs $T/inner.sh in a D-Bus session on a virtual screen).
T=$(mktemp -d /tmp/ostrel-window-test.XXXXXX)
trap '[ -n "${KEEP_T:-}" ] || rm -rf "$T"' EXIT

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
# arguments in $T/fakeworld and takes its addresses (../fakeworld/start_fakeworld.sh); it is
# stopped when the test ends.
start_fakeworld_service() {
  work="$T/fakeworld"
  mkdir -p "$work"
  pid=""
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KEEP_T:-}" ] || rm -rf "$T"' EXIT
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

