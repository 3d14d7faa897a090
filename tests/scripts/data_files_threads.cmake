# Names, stored data, profile files and threads: each run on a fresh profile.
tharnvale_scripted_run(db_character_names Start)
add_test(NAME script_db_character_names_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/test-tmp/script_db_character_names)
set_tests_properties(script_db_character_names_fresh_profile PROPERTIES
                     FIXTURES_SETUP db_character_names_profile)
set_tests_properties(script_db_character_names PROPERTIES FIXTURES_REQUIRED db_character_names_profile)
# One process a profile, only this game's database files, secrets private.
add_test(NAME scripted_profile_files
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/profile_files.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/profile-files)
# A stored guest the database refuses: told once, no login loop.
add_test(NAME scripted_db_guest_refused
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/db_guest_refused.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/db-guest-refused)
# Quitting with database answers due: one start-up a run (no object made on a worker).
add_test(NAME scripted_db_quit_once
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/db_quit_once.sh $<TARGET_FILE:tharnvale>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/db-quit-once)
