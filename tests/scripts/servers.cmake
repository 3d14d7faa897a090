# The shared servers: their tests start tharnvale-server as a process, so it is built first.
add_dependencies(test_engine_servers tharnvale-server)
add_dependencies(test_engine_servers lossy_relay)
add_dependencies(test_game_online tharnvale-server)

# The game on a database server: two profiles on one server keep their accounts apart and
# one identity reaches one account, as on one file; a wrong server key stops the game; the
# server drains and exits 0 on SIGTERM.
add_test(NAME scripted_database_server
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/database_server.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/database-server)

# The lossy relay the server tests put between client and server names a bad option.
add_test(NAME lossy_relay_names_a_bad_option COMMAND lossy_relay --to 127.0.0.1:7000 --loss 2)
set_tests_properties(lossy_relay_names_a_bad_option PROPERTIES
                     PASS_REGULAR_EXPRESSION "option --loss needs a share from 0 to 1")
