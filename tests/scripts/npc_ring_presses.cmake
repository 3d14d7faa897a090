# NPCs pressed round a character standing still fight on where they stand: headless, on a
# fresh profile (the run makes its own character).
tharnvale_scripted_run(npc_ring_presses Start)
add_test(NAME script_npc_ring_presses_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_npc_ring_presses)
set_tests_properties(script_npc_ring_presses_fresh_profile PROPERTIES FIXTURES_SETUP
                     npc_ring_presses_profile)
set_tests_properties(script_npc_ring_presses PROPERTIES FIXTURES_REQUIRED npc_ring_presses_profile)
