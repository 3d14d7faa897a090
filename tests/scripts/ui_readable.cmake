# The first screens a new player meets, headless (the window run of the same script, with its
# screenshots read back, is tests/engine/desktop/game_screens_window_test.cpp); on a fresh
# profile each time, as the terms show only until they are accepted.
tharnvale_scripted_run(ui_screens Start)
add_test(NAME script_ui_screens_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_ui_screens)
set_tests_properties(script_ui_screens_fresh_profile PROPERTIES FIXTURES_SETUP ui_screens_profile)
set_tests_properties(script_ui_screens PROPERTIES FIXTURES_REQUIRED ui_screens_profile)
