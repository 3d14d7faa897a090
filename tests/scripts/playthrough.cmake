# The game played as a player plays it, with a player's input only (playthrough_offline.sh).
add_test(NAME scripted_playthrough_offline
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/playthrough_offline.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/playthrough-offline)
