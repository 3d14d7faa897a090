# Other players' characters in the game: two runs of tharnvale meet through a summon sign in
# one tharnvale-server; each sees the other's character by the sign, the host sees the ally
# walk.
add_test(NAME scripted_remote_players
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/remote-players - host=remote_players_host.txt
                 ally=remote_players_ally.txt)
set_tests_properties(scripted_remote_players PROPERTIES TIMEOUT 150)
