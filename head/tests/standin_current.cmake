# Runs the stand-in generator into WORK and compares every file it makes
# with the committed one in SOURCE.
# RUN: the command that runs a program of the build (wine in the cross
# build), with | between its words; empty on Linux.
string(REPLACE "|" ";" RUN "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/samples)
execute_process(COMMAND ${RUN} ${STANDIN} ${WORK}/standin-head.obj ${WORK}/samples
                RESULT_VARIABLE rc ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "standin failed:\n${log}")
endif()
set(pairs standin-head.obj head/data/standin-head.obj)
file(GLOB made RELATIVE ${WORK}/samples ${WORK}/samples/*)
file(GLOB kept RELATIVE ${SOURCE}/samples ${SOURCE}/samples/*)
list(SORT made)
list(SORT kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "samples/ holds ${kept}; the generator makes ${made}")
endif()
foreach(f ${made})
  list(APPEND pairs samples/${f} samples/${f})
endforeach()
while(pairs)
  list(POP_FRONT pairs new old)
  set(new ${WORK}/${new})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${new} ${SOURCE}/${old} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${old} is not what head/standin makes now; run it again:\n"
                        "  standin head/data/standin-head.obj samples")
  endif()
endwhile()
message(STATUS "the stand-in and ${made} are current")
