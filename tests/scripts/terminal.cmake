# The headless demo `make run` plays without a display (scripts/demo.txt), on a fresh profile
# as `make run` gives it: offline sign-in, a new character, the world, a fight won.
add_test(NAME script_demo_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_demo)
add_test(NAME script_demo
         COMMAND tharnvale --quiet --profile ${CMAKE_BINARY_DIR}/test-tmp/script_demo
                 --script ${PROJECT_SOURCE_DIR}/scripts/demo.txt)
set_tests_properties(script_demo_fresh_profile PROPERTIES FIXTURES_SETUP demo_profile)
set_tests_properties(script_demo PROPERTIES FIXTURES_REQUIRED demo_profile)
