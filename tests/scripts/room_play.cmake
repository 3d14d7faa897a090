# Three players in one room of one tharnvale-server, each a guest with its own profile in
# real time: a summon sign placed, used by an ally, an invasion, the host leaving.
add_test(NAME scripted_rooms_three_players
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/rooms_three_players.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players)
set_tests_properties(scripted_rooms_three_players PROPERTIES TIMEOUT 150)
