# Sources are picked up by folder, so a new facility or subsystem only adds files.
function(tharnvale_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Components register themselves from static initialisers, so the engine and the game are
# object libraries: every executable links all of their objects, none is dropped. With
# THARNVALE_SHARED_CORE those objects are linked once, into tharnvale_core, and every
# executable loads that.
function(tharnvale_link_all target)
  if(THARNVALE_SHARED_CORE)
    target_link_libraries(${target} PRIVATE tharnvale_core)
  else()
    target_link_libraries(${target} PRIVATE tharnvale_game tharnvale_engine)
  endif()
endfunction()

# Executables that open the desktop window (the game, its window tests and benchmarks).
function(tharnvale_link_desktop target)
  target_link_libraries(${target} PRIVATE tharnvale_desktop)
endfunction()
