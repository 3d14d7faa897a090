# The creation screen, the shrine, travel, loading and summon windows, each played through
# the game on a fresh profile (they make their own characters).
function(tharnvale_windows_run name)
  tharnvale_scripted_run(${name} Start)
  add_test(NAME script_${name}_fresh_profile
           COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_${name})
  set_tests_properties(script_${name}_fresh_profile PROPERTIES FIXTURES_SETUP ${name}_profile)
  set_tests_properties(script_${name} PROPERTIES FIXTURES_REQUIRED ${name}_profile)
endfunction()

# A character made on the creation screen by the player's own input, from a fresh profile's
# offline sign-in to the lobby, with the preview's record and the stored appearance checked.
tharnvale_windows_run(character_creation)
# The summon and invade panel over the room service's stand-in and its scripted flags.
tharnvale_windows_run(summon_panel)
# The shrine, its abyss, the travel shrine and a trader's action list in the open world,
# reached through its world objects; a loading tip on the way in.
tharnvale_windows_run(shrine_travel)
