# Names, stored data, profile files and threads: each run on a fresh profile.
tharnvale_scripted_run(db_character_names Start)
add_test(NAME script_db_character_names_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_db_character_names)
set_tests_properties(script_db_character_names_fresh_profile PROPERTIES
                     FIXTURES_SETUP db_character_names_profile)
set_tests_properties(script_db_character_names PROPERTIES FIXTURES_REQUIRED db_character_names_profile)
