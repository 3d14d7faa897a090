# The inventory, stats, loot and settings windows played from the heads-up display.

# Inventory filters and previews, equipment by its buttons, free points spent and applied,
# a bag's loot taken; on a fresh profile (it makes its character).
# A fixed seed: the fallen NPC's drops are drawn.
add_test(NAME script_inventory_stats
         COMMAND tharnvale --quiet --seed 4 --scene Start
                 --profile ${CMAKE_BINARY_DIR}/test-tmp/script_inventory_stats
                 --script ${CMAKE_CURRENT_SOURCE_DIR}/scripts/inventory_stats.txt)
add_test(NAME script_inventory_stats_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_inventory_stats)
set_tests_properties(script_inventory_stats_fresh_profile PROPERTIES
                     FIXTURES_SETUP inventory_stats_profile)
set_tests_properties(script_inventory_stats PROPERTIES FIXTURES_REQUIRED inventory_stats_profile)

# Every control of the settings window, then a second run on the same profile that finds the
# values, the marks and the engine settings kept.
add_test(NAME scripted_settings
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/settings.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/settings)
