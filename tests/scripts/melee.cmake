# Melee fights in the hub as a player meets it, each on a fresh profile (each makes its own
# character): a swordsman's sword lands on the player's character; the player's sword lands
# on a villager; the player fells a villager by mouse clicks alone.
foreach(run melee_npc_hits_player melee_player_hits_npc melee_player_kills_npc)
  tharnvale_scripted_run(${run} Start)
  add_test(NAME script_${run}_fresh_profile
           COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_${run})
  set_tests_properties(script_${run}_fresh_profile PROPERTIES FIXTURES_SETUP ${run}_profile)
  set_tests_properties(script_${run} PROPERTIES FIXTURES_REQUIRED ${run}_profile)
endforeach()
