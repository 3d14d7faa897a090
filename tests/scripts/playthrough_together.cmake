# Two players together through one tharnvale-server, with a player's input only: as guests
# from fresh profiles by the sign-in screen, a summon sign placed at the open world's summon
# panel and taken by the other, the sellsword fought side by side, the host leaving by the
# pause menu and the sellsword fighting on as the ally's (room_games.sh plays the games).
add_test(NAME scripted_playthrough_together
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/playthrough-together -
                 host=playthrough_together_host.txt ally=playthrough_together_ally.txt)
# Real time across processes: played alone, so a loaded machine does not change the fight.
set_tests_properties(scripted_playthrough_together PROPERTIES TIMEOUT 150 RUN_SERIAL TRUE)
