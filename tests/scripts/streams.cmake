# The streams in the game: two runs of tharnvale build and read each other's avatar stream
# through a room of one tharnvale-server.
add_test(NAME scripted_streams_server
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/streams_server.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/streams-server)
