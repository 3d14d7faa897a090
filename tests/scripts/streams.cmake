# The streams in the game: two runs of tharnvale build and read each other's avatar stream
# through a room of one tharnvale-server (the host's stream built in the guest that joins
# after it, the guest's in the host, each reading the other's position from the records,
# the guest's gone from the host when the guest leaves), and no call or record is dropped.
add_test(NAME scripted_streams_server
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/room_games.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/streams-server - host=streams_host.txt
                 guest=streams_guest.txt)
set_tests_properties(scripted_streams_server PROPERTIES TIMEOUT 150)
