#!/bin/sh
# The metadata records are known to ostrel-record by their names: one input each, compared with
# the program's single output line.
record="$1"
. "$(dirname "$0")/../tools/record_check.sh"
check Rule '{"action":"disallow","os":{"name":"osx"},"x":1}' '{"action":"disallow","os":{"name":"osx"}}'
check version_json::Library '{"name":"a"}' '{"downloads":null,"name":"a","skip_args":false}'
check version_json::Arguments '{"game":[5],"jvm":[]}' 'data did not match any variant of untagged enum Element at line 1 column 11'
check Processor '[[],[],null,null,"j"]' '{"classpath":[],"args":[],"sides":null,"outputs":null,"jar":"j","success":false}'
check VersionMeta '{}' 'missing field `assetIndex` at line 1 column 2'
check version_manifest::VersionManifest '{"latest":["a","b"],"versions":[]}' '{"latest":{"release":"a","snapshot":"b"},"versions":[]}'
check asset_index::AssetIndex '[{},null,true]' '{"objects":{},"map_to_resources":true}'
check JavaRuntimeIndex '{"linux":{"jre-legacy":[]}}' '{"linux":{"jre-legacy":[]}}'
check JavaFileManifest '[]' 'invalid length 0, expected struct JavaFileManifest with 1 element at line 1 column 2'
finish
