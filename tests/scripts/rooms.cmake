# The rooms in the game: two runs of tharnvale meet in a room of one tharnvale-server, each
# with a ticket of the server's database; the option needs its key.
add_test(NAME scripted_rooms_server
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/rooms_server.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-server)
add_test(NAME script_room_server_needs_key
         COMMAND tharnvale --quiet --room-server 127.0.0.1:7001 --frames 1)
set_tests_properties(script_room_server_needs_key PROPERTIES
                     PASS_REGULAR_EXPRESSION "option --room-server needs --server-key FILE")
