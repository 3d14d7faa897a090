# The player's death and resurrection, the adverts and the developer starters.

# The heads-up display at the first frame of the open world and the single arena, on a
# fresh profile each time (it makes its character).
tharnvale_scripted_run(hud_worlds Start)
add_test(NAME script_hud_worlds_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_hud_worlds)
set_tests_properties(script_hud_worlds_fresh_profile PROPERTIES FIXTURES_SETUP hud_worlds_profile)
set_tests_properties(script_hud_worlds PROPERTIES FIXTURES_REQUIRED hud_worlds_profile)

# Three game processes on one profile: killed at a shrine and the process killed with it,
# the death resumed and returned from, the character alive at the shrine.
add_test(NAME scripted_death
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/death.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/death)

# The developer start scene, the test field's teleport panel and enchant simulator.
tharnvale_scripted_run(dev_start DevStart)
tharnvale_scripted_run(dev_start_command DevStart)

# A rewarded video closed early, and one that never loads.
tharnvale_scripted_run(death_video_closed Start)
add_test(NAME script_death_video_closed_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_death_video_closed)
set_tests_properties(script_death_video_closed_fresh_profile PROPERTIES
                     FIXTURES_SETUP death_video_closed_profile)
set_tests_properties(script_death_video_closed PROPERTIES
                     FIXTURES_REQUIRED death_video_closed_profile)
