#!/bin/sh
# The sign-in reply records are known to ostrel-record by their names: one input each, compared
# with the program's single output line. Usage: record_kinds_check.sh OSTREL-RECORD
record="$1"
. "$(dirname "$0")/../tools/record_check.sh"
check MSToken '{"token_type":"bearer","access_token":"a","refresh_token":"r"}' '{"access_token":"a","refresh_token":"r"}'
check MSToken '{"error":"invalid_grant"}' 'missing field `access_token` at line 1 column 25'
check XboxToken '["i","n","t"]' '{"IssueInstant":"i","NotAfter":"n","Token":"t"}'
check XstsToken '{"Token":"t","DisplayClaims":{"xui":[{"uhs":"h"}]}}' '{"Token":"t","DisplayClaims":{"xui":[{"uhs":"h"}]}}'
check DisplayClaims '{"xui":null}' 'invalid type: null, expected a sequence at line 1 column 11'
check Xui '{}' 'missing field `uhs` at line 1 column 2'
check MinecraftResponse '{"username":"u","access_token":"a","expires_in":-1}' 'invalid value: integer `-1`, expected u32 at line 1 column 50'
check UserProfile '{"id":"i","name":"n","skins":null,"errorType":"x"}' '{"id":"i","name":"n"}'
check Skin '{"id":"i","state":"s","url":"u"}' 'missing field `variant` at line 1 column 32'
check Cape '["i","s","u",null]' '{"id":"i","state":"s","url":"u"}'
check MCJWTDecoded '["x",5]' '{"xuid":"x","exp":5}'
finish
