# Runs raindesk-cli with ARGS (separated by "|") and compares its stdout byte for byte with EXPECTED_OUT,
# its exit code with EXPECTED_RC and, when EXPECTED_ERR is given, its stderr with that file.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${CLI} ${ARGS}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL EXPECTED_RC)
    message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstderr: ${err}")
endif()
file(WRITE ${ACTUAL_DIR}/${NAME}.out "${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED_OUT} ${ACTUAL_DIR}/${NAME}.out
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "stdout differs from ${EXPECTED_OUT}; see ${ACTUAL_DIR}/${NAME}.out")
endif()
if(EXPECTED_ERR)
    file(READ ${EXPECTED_ERR} want)
    if(NOT err STREQUAL want)
        message(FATAL_ERROR "stderr was:\n${err}\nexpected:\n${want}")
    endif()
endif()
