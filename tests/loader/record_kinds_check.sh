#!/bin/sh
# The loader records are known to ostrel-record by their names: one input each, compared with the
# program's single output line. Usage: record_kinds_check.sh OSTREL_RECORD
record="$1"
. "$(dirname "$0")/../tools/record_check.sh"
check CustomMeta '["i","1.21.1","r","t",null,"M",{},[]]' '{"id":"i","inheritsFrom":"1.21.1","releaseTime":"r","time":"t","mainClass":"M","arguments":{},"libraries":[]}'
check loader_json::Arguments '{"game":[5]}' 'data did not match any variant of untagged enum Element at line 1 column 11'
check loader_json::Library '{"url":"u","x":[1],"name":"a:b:1"}' '{"name":"a:b:1","url":"u"}'
check Installer '{}' 'missing field `libraries` at line 1 column 2'
check FabricLoader '["+build.",1,"m","0.16.0",true]' '{"separator":"+build.","build":1,"maven":"m","version":"0.16.0","stable":true}'
check QuiltLoader '{"separator":"x","build":1,"maven":"m","version":"v"}' 'unknown variant `x`, expected `+build.` or `.` at line 1 column 16'
check loader_json::Version '{"version":"1.21.1","stable":true}' '{"version":"1.21.1","stable":true}'
finish
