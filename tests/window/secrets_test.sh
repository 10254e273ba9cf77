#!/bin/bash
# Window tests of the shell's protected storage ("plugin:secrets|..."), with the probe program:
# secrets_test.sh <ostrel-launcher-probe> <secret_service_stall> <mode>
#   keyring  gnome-keyring-daemon --unlock --components=secrets in the test's D-Bus session: a
#            value set by one run of the program is read back by a second run, and lies nowhere
#            under HOME in plain text
#   missing  a D-Bus session that offers no secret service at all (no service files): every call
#            fails at once with "Protected storage is not available: ..." and the window answers
#   stalled  a secret service that takes every call and never answers: the call fails after the
#            time limit (4 s) with "Protected storage did not answer within 4000 ms", and the
#            window answers other calls while it waits
# Environment: see window_env.sh.
set -u
PROBE=$1
STALL=$2
MODE=$3
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/window_env.sh"

# run_probe <page mode>: one run of the program with secrets_checks.js in that mode, its console
# added to $T/err.txt; the status goes to $T/status.<page mode>.
cat > "$T/run_probe" <<EOS
#!/bin/bash
{ cat "$HERE/page_bridge.js"; sed -e "s/__MODE__/\$1/" "$HERE/secrets_checks.js"; } > "$T/page-\$1.js"
OSTREL_TEST_PAGE_SCRIPT="$T/page-\$1.js" timeout 60 "$PROBE" >> "$T/out.txt" 2>> "$T/err.txt"
echo \$? > "$T/status.\$1"
EOS
chmod +x "$T/run_probe"

case "$MODE" in keyring|missing|stalled) ;; *) echo "unknown mode $MODE"; exit 2 ;; esac
SESSION=(dbus-run-session --)
case "$MODE" in
  keyring)
    cat > "$T/inner.sh" <<EOS
#!/bin/bash
eval "\$(printf 'window-test' | gnome-keyring-daemon --unlock --components=secrets)"
"$T/run_probe" write
# Between the runs the value is stored: it must lie in no file under HOME in plain text.
ls "$XDG_DATA_HOME/keyrings/"*.keyring > "$T/keyrings.txt" 2>&1
grep -r -a -l "ostrel-kept-7f3a9c" "$HOME" > "$T/plain.txt" 2>&1
"$T/run_probe" read
EOS
    ;;
  missing|stalled)
    # A session bus like the usual one, but without service directories: nothing can be started
    # (no secret service, and no desktop portal that would itself wait on the stalled one).
    cat > "$T/bus.conf" <<EOS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$T</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOS
    SESSION=(dbus-run-session --config-file="$T/bus.conf" --)
    ;;&
  missing)
    printf '#!/bin/bash\n"%s" missing\n' "$T/run_probe" > "$T/inner.sh"
    ;;
  stalled)
    cat > "$T/inner.sh" <<EOS
#!/bin/bash
"$STALL" > "$T/stall.txt" 2>&1 &
S=\$!
for i in \$(seq 1 50); do grep -q ready "$T/stall.txt" && break; sleep 0.1; done
"$T/run_probe" stalled
kill \$S
EOS
    ;;
esac
run_session 120 1280x800 "${SESSION[@]}"

for s in "$T"/status.*; do
  [ -f "$s" ] || fail "the program did not run"
  [ "$(cat "$s")" = 0 ] || fail "exit status $(cat "$s") of run ${s##*.}, expected 0"
done
[ "$(grep -a -c "TEST ready=true" "$T/err.txt")" = "$(ls "$T"/status.* | wc -l)" ] || fail "a run did not finish its checks"
# No page asked for an address outside this machine.
expect_outside

ABSENT='"invalid args `key` for command `get`: expected a string"'
case "$MODE" in
  keyring)
    expect set '{"ok":true,"v":null}'
    expect overwrite '{"ok":true,"v":null}'
    expect get '{"ok":true,"v":"ostrel-kept-7f3a9c tök€n ✓"}'
    expect get_missing '{"ok":true,"v":null}'
    expect set_other '{"ok":true,"v":null}'
    expect get_deleted '{"ok":true,"v":null}'
    expect delete_missing '{"ok":true,"v":null}'
    expect no_key "{\"ok\":false,\"v\":$ABSENT}"
    expect no_value '{"ok":false,"v":"invalid args `value` for command `set`: expected a string"}'
    expect nul_key '{"ok":false,"v":"Protected storage keeps texts without NUL characters"}'
    expect unknown_command '{"ok":false,"v":"Command plugin:secrets|list not allowed by ACL"}'
    expect read_back '{"ok":true,"v":"ostrel-kept-7f3a9c tök€n ✓"}'
    expect gone '{"ok":true,"v":null}'
    # The keyring holds its items encrypted: while stored, the value was in no file under HOME in
    # plain text.
    grep -q '\.keyring$' "$T/keyrings.txt" || fail "no keyring file was written: $(cat "$T/keyrings.txt")"
    [ ! -s "$T/plain.txt" ] || fail "the stored value lies in plain text in: $(cat "$T/plain.txt")"
    ;;
  missing)
    expect missing_get '[false,true,true]'
    expect missing_set '[false,true,true]'
    expect missing_delete '[false,true,true]'
    expect still_answers '[{"ok":true,"v":"0.8.3"},true]'
    ;;
  stalled)
    expect while_waiting '[{"ok":true,"v":"0.8.3"},true]'
    expect stalled_get '[{"ok":false,"v":"Protected storage did not answer within 4000 ms"},true]'
    ;;
esac
echo "PASS secrets $MODE"
