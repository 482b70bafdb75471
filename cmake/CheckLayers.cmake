# Checks that every layer includes only the layers it may use.
#
#   cmake -DROOT=<source folder> -P cmake/CheckLayers.cmake
#
# Reads every #include "..." of the sources and headers under ROOT/src,
# ROOT/apps, ROOT/python and ROOT/matlab. A file in src/<layer>/ belongs to
# <layer>, a file in apps/cli/ to cli, one in python/ or matlab/ to that
# front end. An include by path ("motion/events.hpp") names the layer it reaches;
# the public API (include/quorvant/) may be included by every layer. An
# include of a project header by its bare name ("events.hpp") is refused too:
# it would hide which layer the code comes from. Fails naming every file and
# include that break a rule.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: pass -DROOT=<source folder>")
endif()

# What each layer may include besides itself and the public API.
set(uses_numerics "")
set(uses_host "")
set(uses_motion numerics host)
set(uses_collision motion numerics host)
set(uses_flight collision motion numerics host)
set(uses_driver flight collision motion numerics host)
set(uses_io driver flight collision motion numerics host)
set(uses_study io driver flight collision motion numerics host)
set(uses_analysis io driver flight collision motion numerics host)
set(uses_runs analysis io driver flight collision motion numerics host)
set(uses_sampling driver flight collision motion numerics host)
set(uses_mex io driver flight collision motion numerics host)
# The front ends sit on the library, never on each other.
set(uses_cli runs sampling analysis study mex io driver flight collision motion numerics host)
set(uses_python runs sampling analysis study io driver flight collision motion numerics host)
set(uses_matlab analysis mex io driver flight collision motion numerics host)
set(layers numerics host motion collision flight driver io study analysis runs sampling mex cli python matlab)

file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/src/*.cpp ${ROOT}/src/*.hpp ${ROOT}/src/*.h
     ${ROOT}/apps/*.cpp ${ROOT}/apps/*.hpp ${ROOT}/apps/*.h
     ${ROOT}/python/*.cpp ${ROOT}/python/*.hpp ${ROOT}/matlab/*.cpp ${ROOT}/matlab/*.hpp)
list(SORT files)
set(faults "")
set(checked 0)
foreach(file ${files})
  if(file MATCHES "^src/([^/]+)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(file MATCHES "^apps/([^/]+)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(file MATCHES "^(python|matlab)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    list(APPEND faults "${file}: not inside a layer folder")
    continue()
  endif()
  if(NOT layer IN_LIST layers)
    list(APPEND faults "${file}: folder '${layer}' is not a known layer")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  get_filename_component(file_dir ${ROOT}/${file} DIRECTORY)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(included MATCHES "^quorvant/")
      continue()
    endif()
    if(included MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST layers)
      set(target ${CMAKE_MATCH_1})
      if(NOT target STREQUAL layer AND NOT target IN_LIST uses_${layer})
        list(APPEND faults "${file}: layer '${layer}' may not include \"${included}\" (layer '${target}')")
      endif()
    elseif(EXISTS ${file_dir}/${included})
      list(APPEND faults "${file}: include \"${included}\" by its path from the source folder")
    endif()
    # Anything else is a header from outside the project ("mex.h").
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers.cmake: no sources found under ${ROOT}/src or ${ROOT}/apps")
endif()
if(faults)
  list(LENGTH faults fault_count)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "Layering: ${fault_count} include(s) break the rules (cmake/CheckLayers.cmake)")
endif()
message(STATUS "Layering: ${checked} files include only what their layer may use")
