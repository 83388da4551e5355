# Runs the stand-in generator into WORK and compares every file it makes
# with the committed one in SOURCE.
# RUN: the command that runs a program of the build (wine in the cross
# build), with | between its words; empty on Linux.
string(REPLACE "|" ";" RUN "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/samples ${WORK}/otherhead)
execute_process(COMMAND ${RUN} ${STANDIN} ${WORK}/standin-head.obj ${WORK}/samples ${WORK}/otherhead
                RESULT_VARIABLE rc ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "standin failed:\n${log}")
endif()
# Pairs every file the generator made in WORK/MADE with the committed one in
# SOURCE/KEPT, which must hold the same names; NAMES gets the names.
function(pairfolder made kept names)
  file(GLOB new RELATIVE ${WORK}/${made} ${WORK}/${made}/*)
  file(GLOB old RELATIVE ${SOURCE}/${kept} ${SOURCE}/${kept}/*)
  list(SORT new)
  list(SORT old)
  if(NOT new STREQUAL old)
    message(FATAL_ERROR "${kept}/ holds ${old}; the generator makes ${new}")
  endif()
  foreach(f ${new})
    list(APPEND pairs ${made}/${f} ${kept}/${f})
  endforeach()
  set(pairs ${pairs} PARENT_SCOPE)
  set(${names} ${new} PARENT_SCOPE)
endfunction()
set(pairs standin-head.obj head/data/standin-head.obj)
pairfolder(samples samples made)
pairfolder(otherhead tests/otherhead others)
while(pairs)
  list(POP_FRONT pairs new old)
  set(new ${WORK}/${new})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${new} ${SOURCE}/${old} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${old} is not what head/standin makes now; run it again:\n"
                        "  standin head/data/standin-head.obj samples tests/otherhead")
  endif()
endwhile()
message(STATUS "the stand-in, ${made} and ${others} are current")
