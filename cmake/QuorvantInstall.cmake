# What `cmake --install build --prefix P` puts under P:
#
#   bin/quorvant                          the command line
#   include/quorvant/*.hpp                the public API (the internal headers
#                                         beside the sources stay behind)
#   lib/libquorvant_<layer>.a             every layer the target `quorvant` links
#   lib/quorvant/objects-*/...            the program variant of the random streams
#   lib/cmake/Quorvant/                   the CMake package: find_package(Quorvant)
#                                         gives Quorvant::quorvant
#   lib/python3.X/...                     the Python module (python/CMakeLists.txt)
#
# A program built against the package links Quorvant::quorvant, as the
# project's own programs link `quorvant`: the layers, the random streams of
# a program (initial-exec TLS) and, through the package's config, OpenMP,
# nlohmann_json, matio and the reference LAPACKE, LAPACK and BLAS archives
# (cmake/QuorvantSystemLibraries.cmake).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUORVANT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvant CACHE STRING
    "Install folder of the CMake package, relative to CMAKE_INSTALL_PREFIX")

# The project's targets that `roots` link, directly or through others,
# roots included; imported targets (the system's) are left out.
function(quorvant_linked_targets out)
  set(pending ${ARGN})
  set(found "")
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported OR item IN_LIST found)
      continue()
    endif()
    list(APPEND found ${item})
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The layers come from what `quorvant` links (src/CMakeLists.txt), so a new
# layer is installed once it is part of the library. The random streams are
# an object file among the interface's sources (the program variant: a module
# loaded at run time is not built against the package).
quorvant_linked_targets(quorvant_installed_targets quorvant)
list(APPEND quorvant_installed_targets quorvant_random_stream)
target_sources(quorvant INTERFACE $<INSTALL_INTERFACE:$<TARGET_OBJECTS:Quorvant::random_stream>>)
target_include_directories(quorvant_headers INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# A sanitized library needs the sanitizers' run times in the program too.
if(QUORVANT_SANITIZE)
  target_link_options(quorvant INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()
# Quorvant::numerics, Quorvant::flight, ..., Quorvant::quorvant.
foreach(target ${quorvant_installed_targets})
  string(REGEX REPLACE "^quorvant_" "" export_name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
endforeach()

install(TARGETS ${quorvant_installed_targets} EXPORT QuorvantTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvant)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quorvant DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.hpp")

# The command line. Libraries it links from outside the system's folders
# (an MPI of its own) stay found from the installed program.
set_target_properties(quorvant_cli PROPERTIES INSTALL_RPATH_USE_LINK_PATH TRUE)
install(TARGETS quorvant_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The package: its config finds what the layers link from the system, then
# loads the exported targets.
install(EXPORT QuorvantTargets NAMESPACE Quorvant:: DESTINATION ${QUORVANT_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorvantConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/QuorvantConfig.cmake INSTALL_DESTINATION ${QUORVANT_INSTALL_CMAKEDIR})
# 0.x: a minor version may change the API.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/QuorvantConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/QuorvantConfig.cmake ${PROJECT_BINARY_DIR}/package/QuorvantConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/QuorvantSystemLibraries.cmake
        DESTINATION ${QUORVANT_INSTALL_CMAKEDIR})
