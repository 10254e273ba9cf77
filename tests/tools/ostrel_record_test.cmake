# Runs ostrel-record on a few inputs and compares its output line and exit status.
# Usage: cmake -DTOOL=/path/to/ostrel-record -P ostrel_record_test.cmake
if(NOT TOOL)
  message(FATAL_ERROR "TOOL not set")
endif()

set(work "${CMAKE_CURRENT_BINARY_DIR}/ostrel_record_test.input")
set(failures 0)

function(check kind input expected_out expected_rc)
  file(WRITE "${work}" "${input}")
  execute_process(COMMAND "${TOOL}" ${kind} INPUT_FILE "${work}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL expected_rc OR NOT out STREQUAL expected_out)
    message(SEND_ERROR "ostrel-record ${kind} <<${input}>>: got rc=${rc} out=<<${out}>>, "
                       "expected rc=${expected_rc} out=<<${expected_out}>>")
  endif()
endfunction()

check(Extract "{\"exclude\":[\"META-INF/\"],\"x\":[{}]}" "{\"exclude\":[\"META-INF/\"]}\n" 0)
check(Extract "{}" "missing field `exclude` at line 1 column 2\n" 0)
check(Natives "{\"windows\":null}\n" "{}\n" 0)
check(Natives "[\"a\"]" "invalid length 1, expected struct Natives with 5 elements at line 1 column 5\n" 0)
check(FileEntry "{\"path\":\"mods/a.jar\",\"size\":1,\"sha1\":\"0000abcd\",\"url\":\"u\"}" "{\"path\":\"mods/a.jar\",\"name\":null,\"directory\":null,\"size\":1,\"hash\":\"0000abcd\",\"url\":\"u\",\"extension\":null}\n" 0)
check(GitHubRelease "{\"tag_name\":\"v1\",\"name\":null,\"published_at\":\"p\",\"assets\":[]}" "invalid type: null, expected a string at line 1 column 28\n" 0)
check(NoSuchRecord "{}" "" 2)
