#!/bin/sh
# The sign-in commands through ostrel-invoke against the fakeworld program, the way a person
# would try them: the window (the harness's stand-in follows the fake authorization page's
# redirect) gives a code, the code gives an account, its refresh token gives another, and the
# account's expiry is valid. Usage: signin_invoke_check.sh FAKEWORLD OSTREL-INVOKE
set -eu
fakeworld="$1"
invoke="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/../fakeworld/start_fakeworld.sh"
for variable in OSTREL_MICROSOFT_LOGIN_URL OSTREL_XBOX_USER_AUTH_URL OSTREL_XSTS_URL OSTREL_GAME_SERVICES_URL; do
  grep -Eq "^export $variable=http://127\.0\.0\.1:[0-9]+\$" "$work/env" || fail "no line for $variable"
done
export OSTREL_INVOKE_TIMEOUT_SECONDS=60

# The window: one answer line with the code, nothing else.
"$invoke" open_microsoft_auth_modal '{}' > "$work/modal"
[ "$(wc -l < "$work/modal")" -eq 1 ] || fail "open_microsoft_auth_modal printed more than its answer: $(cat "$work/modal")"
code=$(sed -n 's/^{"ok":"\(M\.C5_BAY\.2\.U\.fake-code-[0-9]*\)"}$/\1/p' "$work/modal")
[ -n "$code" ] || fail "open_microsoft_auth_modal: $(cat "$work/modal")"

account_shape='^\{"ok":\{"xuid":"2535428504476914","exp":[0-9]+,"uuid":"c06f89064c8a49119c29ea1dbd1aab82","username":"FakePlayer","accessToken":"[^"]+","refreshToken":"M\.R3_BAY\.-fake-refresh-[0-9]+","clientId":"00000000402b5328"\}\}$'
"$invoke" authenticate_microsoft "{\"code\":\"$code\"}" > "$work/account"
grep -Eq "$account_shape" "$work/account" || fail "authenticate_microsoft: $(cat "$work/account")"
# A code is good once.
"$invoke" authenticate_microsoft "{\"code\":\"$code\"}" | grep -qx '{"err":"Failed to authenticate with Microsoft: error decoding response body"}' \
  || fail "a used code was accepted"

refresh=$(sed -n 's/.*"refreshToken":"\([^"]*\)".*/\1/p' "$work/account")
"$invoke" refresh_microsoft_token "{\"refreshToken\":\"$refresh\"}" > "$work/refreshed"
grep -Eq "$account_shape" "$work/refreshed" || fail "refresh_microsoft_token: $(cat "$work/refreshed")"
grep -q "\"refreshToken\":\"$refresh\"" "$work/refreshed" && fail "the refresh kept the old refresh token"

exp=$(sed -n 's/.*"exp":\([0-9]*\).*/\1/p' "$work/refreshed")
"$invoke" validate_microsoft_token "{\"exp\":$exp}" | grep -qx '{"ok":true}' || fail "a fresh token is not valid"
"$invoke" validate_microsoft_token '{"exp":0}' | grep -qx '{"ok":false}' || fail "exp 0 is valid"

# The program's standing code, for trying by hand.
"$invoke" authenticate_microsoft '{"code":"fakeworld-code"}' | grep -Eq "$account_shape" || fail "fakeworld-code refused"
echo "sign-in through ostrel-invoke: ok"
