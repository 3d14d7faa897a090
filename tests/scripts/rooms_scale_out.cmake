# Two room servers on one PostgreSQL: the games meet in a room across them, the host's
# game over the lossy relay.
add_test(NAME scripted_rooms_scale_out
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/rooms_scale_out.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> $<TARGET_FILE:lossy_relay>
                 ${CMAKE_CURRENT_SOURCE_DIR}/scripts ${CMAKE_BINARY_DIR}/test-tmp/rooms-scale-out)
set_tests_properties(scripted_rooms_scale_out PROPERTIES SKIP_RETURN_CODE 77)
# Listening on every address, a room server sharing its rooms must be told how players
# reach it.
add_test(NAME room_server_on_all_addresses_needs_advertise
         COMMAND tharnvale-server --room-port 0 --bind 0.0.0.0 --postgres "dbname=none")
set_tests_properties(room_server_on_all_addresses_needs_advertise PROPERTIES
                     PASS_REGULAR_EXPRESSION "option --advertise HOST is needed")
