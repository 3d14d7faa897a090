# Who owns an NPC: outside a room, nobody else (the villager a player fights in the hub is
# not replicated). On a fresh profile, as it makes its own character.
tharnvale_scripted_run(npc_owner_offline Start)
add_test(NAME script_npc_owner_offline_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_npc_owner_offline)
set_tests_properties(script_npc_owner_offline_fresh_profile PROPERTIES
                     FIXTURES_SETUP npc_owner_offline_profile)
set_tests_properties(script_npc_owner_offline PROPERTIES
                     FIXTURES_REQUIRED npc_owner_offline_profile)
