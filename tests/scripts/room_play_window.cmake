# The three players of the room run, each in a window of one virtual display, taking
# screenshots of the others fighting the NPC; skipped without Xvfb.
add_test(NAME scripted_rooms_three_players_window
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_play_window.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players-window)
set_tests_properties(scripted_rooms_three_players_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 150 RUN_SERIAL TRUE)
