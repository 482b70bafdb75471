# Installs the build into a fresh prefix and uses it as a user would:
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_DIR=... -DEXAMPLE=... -DSOURCE_INCLUDE_DIR=...
#         -DBIN_DIR=... -DINCLUDE_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#         [-DPYTHON=... -DPYTHON_DIR=...] -P check_install.cmake
#
# BIN_DIR, INCLUDE_DIR and PYTHON_DIR are relative to the prefix. The
# prefix is installed under one name and moved to another before anything
# uses it, so nothing in it may name the folder it was installed to. Then:
# the layout (the program, the public headers and only them, the package), a
# project of its own (CONSUMER_DIR) configured and built against the package,
# its program run on EXAMPLE, the installed program run on the same inputs,
# and the installed Python module imported from the prefix and run on them
# too: all three must give the same results bit for bit.

cmake_minimum_required(VERSION 3.25)
foreach(required BUILD_DIR WORK_DIR CONSUMER_DIR EXAMPLE SOURCE_INCLUDE_DIR BIN_DIR INCLUDE_DIR GENERATOR
                 CXX_COMPILER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_install.cmake: pass -D${required}=...")
  endif()
endforeach()

# Runs a command; a failure ends the test with its output.
function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()
function(require_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run_step("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
file(RENAME ${WORK_DIR}/installed ${prefix})

# The layout.
require_file(${prefix}/${BIN_DIR}/quorvant)
file(GLOB include_entries RELATIVE ${prefix}/${INCLUDE_DIR} ${prefix}/${INCLUDE_DIR}/*)
if(NOT include_entries STREQUAL "quorvant")
  message(FATAL_ERROR "${prefix}/${INCLUDE_DIR} should hold the folder quorvant alone, holds: ${include_entries}")
endif()
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/${INCLUDE_DIR}/quorvant ${prefix}/${INCLUDE_DIR}/quorvant/*)
file(GLOB public_headers RELATIVE ${SOURCE_INCLUDE_DIR}/quorvant ${SOURCE_INCLUDE_DIR}/quorvant/*.hpp)
list(SORT installed_headers)
list(SORT public_headers)
if(NOT installed_headers STREQUAL public_headers)
  message(FATAL_ERROR "installed headers (${installed_headers}) are not the public API (${public_headers})")
endif()

# A project of its own, which finds the package through the prefix alone.
run_step("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
         -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
file(STRINGS ${WORK_DIR}/consumer/CMakeCache.txt package_dir REGEX "^Quorvant_DIR:")
string(REGEX REPLACE "^[^=]*=" "" package_dir "${package_dir}")
string(FIND "${package_dir}" "${prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the consumer found the package in ${package_dir}, not under ${prefix}")
endif()
require_file(${package_dir}/QuorvantConfigVersion.cmake)
run_step("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run_step("the consumer's program" ${WORK_DIR}/consumer/app ${EXAMPLE} ${WORK_DIR}/ran.json ${WORK_DIR}/app.json)
message(STATUS "consumer: ${step_output}")

# The installed program: its built-in examples, and a run of the same inputs.
run_step("quorvant example" ${prefix}/${BIN_DIR}/quorvant example)
if(NOT step_output MATCHES "default")
  message(FATAL_ERROR "quorvant example lists no 'default':\n${step_output}")
endif()
run_step("quorvant run" ${prefix}/${BIN_DIR}/quorvant run ${WORK_DIR}/ran.json --output ${WORK_DIR}/cli.json
         --threads 2 --quiet)
# Both files are written by write_result_file: from "results" on (the arrays)
# they must be the same text.
foreach(file app cli)
  file(READ ${WORK_DIR}/${file}.json text)
  string(FIND "${text}" "\"results\":" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${WORK_DIR}/${file}.json has no results")
  endif()
  string(SUBSTRING "${text}" ${at} -1 ${file}_results)
endforeach()
if(NOT app_results STREQUAL cli_results)
  message(FATAL_ERROR "the consumer's results (${WORK_DIR}/app.json) differ from the installed program's (${WORK_DIR}/cli.json)")
endif()

# The installed Python module, from the prefix.
if(PYTHON)
  set(code [=[
import pathlib, sys
import quorvant
ran, app_results, prefix = sys.argv[1:]
assert pathlib.Path(quorvant.__file__).resolve().is_relative_to(pathlib.Path(prefix).resolve()), quorvant.__file__
mine = quorvant.run(quorvant.load_params(ran), threads=1)
theirs = quorvant.load_results(app_results)
assert sorted(mine.keys()) == sorted(theirs.keys()) and len(mine.keys()) == 7, (mine.keys(), theirs.keys())
for name in mine.keys():
    assert mine[name].shape == theirs[name].shape and mine[name].tobytes() == theirs[name].tobytes(), name
print(quorvant.__file__)
]=])
  run_step("the installed Python module" ${CMAKE_COMMAND} -E env PYTHONPATH=${prefix}/${PYTHON_DIR}
           ${PYTHON} -c "${code}" ${WORK_DIR}/ran.json ${WORK_DIR}/app.json ${prefix})
  message(STATUS "Python module: ${step_output}")
endif()
message(STATUS "installed prefix: program, library, headers, package and module agree")
