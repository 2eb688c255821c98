# run(command...): runs the command, and leaves its output (standard output and error) in
# ${output} and its exit status in ${result}. A command that fails stops the script with
# its output, unless RUN_MAY_FAIL is set: a script that expects failures looks at ${result}.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0 AND NOT RUN_MAY_FAIL)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
    set(result ${status} PARENT_SCOPE)
endfunction()
