# The trader's, blacksmith's and trainer's windows, reached through the hub's world objects:
# two runs on one fresh profile, the first buying, selling, enchanting, learning and attuning
# (trade_windows.txt), the second finding all of it stored (trade_windows_stored.txt).
set(trade_profile ${CMAKE_BINARY_DIR}/test-tmp/script_trade_windows)
add_test(NAME script_trade_windows_fresh_profile
         COMMAND ${CMAKE_COMMAND} -E rm -rf ${trade_profile})
foreach(run trade_windows trade_windows_stored)
  add_test(NAME script_${run}
           COMMAND tharnvale --quiet --scene Start --profile ${trade_profile}
                   --script ${CMAKE_CURRENT_SOURCE_DIR}/scripts/${run}.txt)
endforeach()
set_tests_properties(script_trade_windows_fresh_profile PROPERTIES FIXTURES_SETUP trade_fresh)
set_tests_properties(script_trade_windows PROPERTIES FIXTURES_REQUIRED trade_fresh
                                                    FIXTURES_SETUP trade_stored)
set_tests_properties(script_trade_windows_stored PROPERTIES FIXTURES_REQUIRED trade_stored)
