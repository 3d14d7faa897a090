# The world objects in the game: two runs on one profile (world_objects.sh), the first
# resting, trading, fighting a boss through its fog wall and opening the gate behind it, the
# second finding the wall down and the gate open; at the default frame time and at 30 frames
# a second, so the fades, the fight and the cut-scene hold at either rate.
add_test(NAME scripted_world_objects
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/world_objects.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/world-objects)
add_test(NAME scripted_world_objects_30fps
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/world_objects.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/world-objects-30
                 --frame-time 0.0333333)

# The hub's serving volumes and the single arena's wall and keeper (world_objects_hub.txt).
tharnvale_scripted_run(world_objects_hub Start)
add_test(NAME script_world_objects_hub_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_world_objects_hub)
set_tests_properties(script_world_objects_hub_fresh_profile PROPERTIES FIXTURES_SETUP world_hub_profile)
set_tests_properties(script_world_objects_hub PROPERTIES FIXTURES_REQUIRED world_hub_profile)
