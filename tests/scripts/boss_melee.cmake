# A boss's own attacks land on the player in the open world, on a fresh profile.
tharnvale_scripted_run(boss_melee Start)
add_test(NAME script_boss_melee_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_boss_melee)
set_tests_properties(script_boss_melee_fresh_profile PROPERTIES FIXTURES_SETUP boss_melee_profile)
set_tests_properties(script_boss_melee PROPERTIES FIXTURES_REQUIRED boss_melee_profile)
