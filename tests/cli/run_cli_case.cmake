# Runs raindesk-cli with ARGS (separated by "|") and compares its stdout byte for byte (CR LF
# included, so the output goes to a file untouched) with EXPECTED_OUT, its exit code with
# EXPECTED_RC and, when EXPECTED_ERR is given, its stderr with that file.
string(REPLACE "|" ";" ARGS "${ARGS}")
set(actual_out ${ACTUAL_DIR}/${NAME}.out)
set(actual_err ${ACTUAL_DIR}/${NAME}.err)
execute_process(COMMAND ${CLI} ${ARGS}
                OUTPUT_FILE ${actual_out} ERROR_FILE ${actual_err} RESULT_VARIABLE rc)
file(READ ${actual_err} err)
if(NOT rc EQUAL EXPECTED_RC)
    message(FATAL_ERROR "exit code ${rc}, expected ${EXPECTED_RC}\nstderr: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED_OUT} ${actual_out}
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "stdout differs from ${EXPECTED_OUT}; see ${actual_out}")
endif()
if(EXPECTED_ERR)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED_ERR} ${actual_err}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "stderr was:\n${err}\nexpected the text of ${EXPECTED_ERR}")
    endif()
endif()
