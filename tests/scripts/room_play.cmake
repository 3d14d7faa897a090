# Three players in one room of one tharnvale-server, each a guest with its own profile in
# real time: a summon sign placed, used by an ally, an invasion, the host leaving.
add_test(NAME scripted_rooms_three_players
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players - host=room_play_host.txt ally=room_play_ally.txt
                 invader=room_play_invader.txt)
set_tests_properties(scripted_rooms_three_players PROPERTIES TIMEOUT 150 RUN_SERIAL TRUE)
if(NOT THARNVALE_SANITIZE)
  set_tests_properties(scripted_rooms_three_players PROPERTIES ENVIRONMENT ROOM_GAMES_TIMING_CHECKS=1)
endif()

# The same through the lossy relay in front of the room port (5% of the datagrams lost, the
# rest 100 ms late, some out of order).
add_test(NAME scripted_rooms_three_players_lossy
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players-lossy $<TARGET_FILE:lossy_relay>
                 host=room_play_host.txt ally=room_play_ally.txt
                 invader=room_play_invader.txt)
set_tests_properties(scripted_rooms_three_players_lossy PROPERTIES TIMEOUT 150 RUN_SERIAL TRUE)
