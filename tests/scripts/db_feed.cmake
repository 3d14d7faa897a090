# The game on a database server over PostgreSQL whose change feed is cut: the sign-in watch
# ends and the game leaves for the disconnected state (skips without PostgreSQL).
add_test(NAME scripted_db_feed_lost
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/db_feed_lost.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/db-feed-lost)
set_tests_properties(scripted_db_feed_lost PROPERTIES SKIP_RETURN_CODE 77)
