# The system libraries that the layers link by path, as imported targets:
#
#   Quorvant::matio             the MAT-file library (io, analysis)
#   Quorvant::reference_lapack  the reference LAPACKE, LAPACK and BLAS from
#                               their static archives, with the Fortran run time
#
# Both the build (cmake/QuorvantDependencies.cmake) and the installed package
# (QuorvantConfig.cmake) include this file, so a program built against the
# package links the very archives the project's own programs link.
#
# Sets QUORVANT_MISSING_LIBRARIES to the list of what was not found (empty when
# all was); the caller decides whether that ends the configuration.

set(QUORVANT_MISSING_LIBRARIES "")
if(TARGET Quorvant::matio AND TARGET Quorvant::reference_lapack)
  return()
endif()

find_library(QUORVANT_MATIO matio)
find_path(QUORVANT_MATIO_INCLUDE_DIR matio.h)

# The reference LAPACKE, LAPACK and BLAS, linked from their static archives
# into every program and module, with their symbols kept inside it. The
# eigenvalue call (and the BLAS routines LAPACK calls) then run the same
# machine code whatever BLAS or LAPACK the process loads: one first on the
# library path, one preloaded, the one a host such as Octave has already
# loaded, or the machine's libblas.so.3 / liblapack.so.3 switched to another
# implementation. The reference builds live in their own folders; the
# archives directly in the library folder may point at another implementation.
set(QUORVANT_LIBRARY_DIR /usr/lib)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUORVANT_LIBRARY_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
find_file(QUORVANT_REF_BLAS_ARCHIVE libblas.a PATHS ${QUORVANT_LIBRARY_DIR}/blas NO_DEFAULT_PATH)
find_file(QUORVANT_REF_LAPACK_ARCHIVE liblapack.a PATHS ${QUORVANT_LIBRARY_DIR}/lapack NO_DEFAULT_PATH)
find_file(QUORVANT_REF_LAPACKE_ARCHIVE liblapacke.a PATHS ${QUORVANT_LIBRARY_DIR} NO_DEFAULT_PATH)
# The archives are Fortran: their error handler writes through the Fortran
# run-time library (its shared object, which does no linear algebra).
find_library(QUORVANT_GFORTRAN NAMES gfortran libgfortran.so.5)

foreach(found QUORVANT_MATIO QUORVANT_MATIO_INCLUDE_DIR QUORVANT_REF_BLAS_ARCHIVE QUORVANT_REF_LAPACK_ARCHIVE
              QUORVANT_REF_LAPACKE_ARCHIVE QUORVANT_GFORTRAN)
  if(NOT ${found})
    list(APPEND QUORVANT_MISSING_LIBRARIES ${found})
  endif()
endforeach()
if(QUORVANT_MISSING_LIBRARIES)
  return()
endif()

add_library(Quorvant::matio UNKNOWN IMPORTED)
set_target_properties(Quorvant::matio PROPERTIES
  IMPORTED_LOCATION ${QUORVANT_MATIO} INTERFACE_INCLUDE_DIRECTORIES ${QUORVANT_MATIO_INCLUDE_DIR})

add_library(Quorvant::reference_lapack INTERFACE IMPORTED)
target_link_libraries(Quorvant::reference_lapack INTERFACE
  ${QUORVANT_REF_LAPACKE_ARCHIVE} ${QUORVANT_REF_LAPACK_ARCHIVE} ${QUORVANT_REF_BLAS_ARCHIVE} ${QUORVANT_GFORTRAN} m)
# Nothing from the archives is exported from a program or module that links
# them, so no other object can bind to them, and ours bind to them alone.
target_link_options(Quorvant::reference_lapack INTERFACE "LINKER:--exclude-libs,libblas.a:liblapack.a:liblapacke.a")
