# velmora_install_fixture(<test> <fixture> <prefix>): a test named <test> that installs this
# build into <prefix>, and is the setup of <fixture> for the tests that use that tree.
function(velmora_install_fixture test fixture prefix)
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} -E env DESTDIR=
                     ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${prefix})
    set_tests_properties(${test} PROPERTIES FIXTURES_SETUP ${fixture})
endfunction()
