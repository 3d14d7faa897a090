# Three players in one room of one tharnvale-server, each a guest with its own profile in
# real time: a summon sign placed, used by an ally, an invasion, the host leaving.
add_test(NAME scripted_rooms_three_players
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/rooms_three_players.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players)
set_tests_properties(scripted_rooms_three_players PROPERTIES TIMEOUT 150)

# The same through a bad network: each game reaches the rooms through its own relay that
# drops 5% of the datagrams and holds the rest 100 ms.
add_executable(lossy-relay ${CMAKE_CURRENT_SOURCE_DIR}/tools/lossy_relay_main.cpp)
target_include_directories(lossy-relay PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME scripted_rooms_three_players_lossy
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/rooms_three_players.sh $<TARGET_FILE:tharnvale>
                 $<TARGET_FILE:tharnvale-server> ${CMAKE_CURRENT_SOURCE_DIR}/scripts
                 ${CMAKE_BINARY_DIR}/test-tmp/rooms-three-players-lossy $<TARGET_FILE:lossy-relay>)
set_tests_properties(scripted_rooms_three_players_lossy PROPERTIES TIMEOUT 150)
