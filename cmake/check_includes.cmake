# The include order of the code, checked on every test run:
#   cmake -DROOT=<tree> -P cmake/check_includes.cmake
#
# engine/ never includes game/. Inside game/, the folders form layers, bottom to top:
#
#   base, data, online, progression, app/sound, camera_input, characters, ai, world, ui, app
#
# A file includes only its own layer and the layers below it. A file belongs to the longest
# layer that prefixes its path (game/app/sound/x.h is in app/sound, game/app/x.h in app).
# Where a lower layer must reach a higher one, the lower one declares an interface or event
# and the higher one implements or sets it (game/base/application.h is one). The sound
# manager sits low inside app because characters, spells and windows all play sounds, while
# it reads its volumes from the settings record. Tests and benchmarks are exempt.
#
# Every offending include is printed as FILE:LINE with the two layers; any makes it fail.

set(LAYERS base data online progression app/sound camera_input characters ai world ui app)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_includes: pass -DROOT=<source tree>")
endif()

function(layer_rank path out)
  set(best -1)
  set(bestlen 0)
  set(rank 0)
  foreach(layer ${LAYERS})
    string(LENGTH "${layer}/" len)
    string(SUBSTRING "${path}/" 0 ${len} head)
    if(head STREQUAL "${layer}/" AND len GREATER bestlen)
      set(best ${rank})
      set(bestlen ${len})
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

set(failures 0)
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
     ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
foreach(file ${files})
  file(STRINGS ${ROOT}/${file} lines)
  set(lineno 0)
  string(REGEX MATCH "^(engine|game)/" top "${file}")
  string(REGEX REPLACE "^game/" "" inside "${file}")
  if(top STREQUAL "game/")
    layer_rank("${inside}" own)
    if(own EQUAL -1)
      message("${file}: the folder is in no layer; add it to cmake/check_includes.cmake")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
  endif()
  foreach(line IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"game/([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(top STREQUAL "engine/")
      message("${file}:${lineno}: the engine includes the game (game/${target})")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    layer_rank("${target}" theirs)
    if(theirs GREATER own)
      list(GET LAYERS ${own} ownname)
      if(theirs EQUAL -1)
        set(theirname "no layer")
      else()
        list(GET LAYERS ${theirs} theirname)
      endif()
      message("${file}:${lineno}: ${ownname} includes game/${target} (${theirname}), a higher layer")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "check_includes: ${failures} include(s) against the layer order")
endif()
message("check_includes: the include order holds")
