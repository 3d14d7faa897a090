# Who owns an NPC: outside a room, nobody else (the villager a player fights in the hub is
# not replicated). On a fresh profile, as it makes its own character.
tharnvale_scripted_run(npc_owner_offline Start)
add_test(NAME script_npc_owner_offline_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_npc_owner_offline)
set_tests_properties(script_npc_owner_offline_fresh_profile PROPERTIES
                     FIXTURES_SETUP npc_owner_offline_profile)
set_tests_properties(script_npc_owner_offline PROPERTIES
                     FIXTURES_REQUIRED npc_owner_offline_profile)

# Two games in one room of one tharnvale-server, guests with their own profiles in real time:
# the host's summon sign makes the villager the host's, the guest's copy follows it, and when
# the host leaves the guest takes it on.
add_test(NAME scripted_npc_owner_room
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/npc-owner-room - host=npc_owner_host.txt
                 guest=npc_owner_guest.txt)
set_tests_properties(scripted_npc_owner_room PROPERTIES TIMEOUT 150)
