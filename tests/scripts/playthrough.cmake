# The game played as a player plays it, with a player's input only (playthrough_offline.sh).
add_test(NAME scripted_playthrough_offline
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/playthrough_offline.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/playthrough-offline)
# The same playthrough in a window under Xvfb, a screenshot after each step, kept in
# build/<preset>/test-tmp/playthrough-window/shots.
add_test(NAME scripted_playthrough_window
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/playthrough_window.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/playthrough-window)
set_tests_properties(scripted_playthrough_window PROPERTIES SKIP_RETURN_CODE 77)
