# Checks that every C++ source and header of the project is formatted as
# .clang-format says.
#
#   cmake -DROOT=<source folder> -DCLANG_FORMAT=<program> -P check_style.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/include/*.hpp ${ROOT}/apps/*.cpp ${ROOT}/apps/*.hpp
     ${ROOT}/python/*.cpp ${ROOT}/python/*.hpp ${ROOT}/matlab/*.cpp ${ROOT}/tests/*.cpp ${ROOT}/tests/*.hpp
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.hpp)
list(FILTER files EXCLUDE REGEX "^tests/layering/broken_tree/")
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE report)
list(LENGTH files checked)
if(NOT status EQUAL 0)
  # clang-format names each file and line it would change.
  string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: error" places "${report}")
  list(TRANSFORM places REPLACE ":[0-9]+:[0-9]+: error$" "")
  list(REMOVE_DUPLICATES places)
  list(JOIN places "\n  " listing)
  message(FATAL_ERROR "not formatted as .clang-format says (clang-format -i FILE):\n  ${listing}")
endif()
message(STATUS "${checked} sources formatted as .clang-format says")
