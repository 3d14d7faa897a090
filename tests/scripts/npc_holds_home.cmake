# An NPC standing at home (its agent stopped) holds its place until a fight calls it out.
tharnvale_scripted_run(npc_holds_home Start)
add_test(NAME script_npc_holds_home_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_npc_holds_home)
set_tests_properties(script_npc_holds_home_fresh_profile PROPERTIES FIXTURES_SETUP
                     npc_holds_home_profile)
set_tests_properties(script_npc_holds_home PROPERTIES FIXTURES_REQUIRED npc_holds_home_profile)
