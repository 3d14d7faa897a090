# The first screens a new player meets, without a display: the window cannot open, so the run
# goes on headless and each screenshot is a warning (the window run of the same script, with
# its screenshots read back, is tests/engine/desktop/game_screens_window_test.cpp). On a fresh
# profile each time, as the terms show only until they are accepted.
add_test(NAME script_ui_screens
         COMMAND tharnvale --quiet --window --profile ${CMAKE_BINARY_DIR}/test-tmp/script_ui_screens
                 --script ${CMAKE_CURRENT_SOURCE_DIR}/scripts/ui_screens.txt)
add_test(NAME script_ui_screens_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_ui_screens)
set_tests_properties(script_ui_screens_fresh_profile PROPERTIES FIXTURES_SETUP ui_screens_profile)
set_tests_properties(script_ui_screens PROPERTIES FIXTURES_REQUIRED ui_screens_profile
                     ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
