# A player who walks straight back turns round and walks on (the hub, on a fresh profile as
# it makes its own character).
tharnvale_scripted_run(walk_back Start)
add_test(NAME script_walk_back_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_walk_back)
set_tests_properties(script_walk_back_fresh_profile PROPERTIES FIXTURES_SETUP walk_back_profile)
set_tests_properties(script_walk_back PROPERTIES FIXTURES_REQUIRED walk_back_profile)
