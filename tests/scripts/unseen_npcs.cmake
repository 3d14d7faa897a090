# NPCs no camera sees run no feet or head passes and still fight: headless, on a fresh
# profile (the run makes its own character).
tharnvale_scripted_run(unseen_npcs Start)
add_test(NAME script_unseen_npcs_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_unseen_npcs)
set_tests_properties(script_unseen_npcs_fresh_profile PROPERTIES FIXTURES_SETUP unseen_npcs_profile)
set_tests_properties(script_unseen_npcs PROPERTIES FIXTURES_REQUIRED unseen_npcs_profile)
