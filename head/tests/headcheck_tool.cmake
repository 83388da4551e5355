# Runs headcheck as the build does: it writes bv from the stand-in given as
# a user's head, and on a copy with a changed row it fails, names the row and
# leaves no bv behind (not even one from an earlier run).
# RUN: the command that runs a program of the build (wine in the cross
# build), with | between its words; empty on Linux.
string(REPLACE "|" ";" RUN "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${RUN} ${HEADCHECK} ${STANDIN} ${WORK}/bv.cpp RESULT_VARIABLE rc ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "headcheck refused the stand-in (${rc}):\n${log}")
endif()
file(READ ${WORK}/bv.cpp bv)
string(FIND "${bv}" "const XYZ builtinbv[HEADSIZE] = {\n    {-0.020263, 0.704144, 0.032351},\n" at)
if(at LESS 0)
  message(FATAL_ERROR "bv.cpp does not begin with vertex 1:\n${bv}")
endif()

file(READ ${STANDIN} head)
string(REPLACE "\nv -0.020263 0.704144 0.032351\n" "\nv -0.020264 0.704144 0.032351\n" broken "${head}")
if(broken STREQUAL head)
  message(FATAL_ERROR "vertex 1 of ${STANDIN} is not where the test expects it")
endif()
file(WRITE ${WORK}/broken.obj "${broken}")
execute_process(COMMAND ${RUN} ${HEADCHECK} ${WORK}/broken.obj ${WORK}/bv.cpp RESULT_VARIABLE rc ERROR_VARIABLE log)
set(want "headcheck: ${WORK}/broken.obj is not the Poser 4 Business Man head:\n"
         "  vertex 1 is at (-0.020264, 0.704144, 0.032351), not (-0.020263, 0.704144, 0.032351)\n")
string(CONCAT want ${want})
if(NOT rc EQUAL 1 OR NOT log STREQUAL want)
  message(FATAL_ERROR "headcheck on a changed row: status ${rc}, said:\n${log}\nwanted:\n${want}")
endif()
if(EXISTS ${WORK}/bv.cpp)
  message(FATAL_ERROR "headcheck refused the head but left ${WORK}/bv.cpp")
endif()
message(STATUS "headcheck writes bv from a passing head and nothing from a failing one")
