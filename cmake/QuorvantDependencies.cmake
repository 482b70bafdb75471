# Libraries from the system that the layers link.
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(nlohmann_json REQUIRED)
find_library(QUORVANT_MATIO matio REQUIRED)
find_path(QUORVANT_MATIO_INCLUDE_DIR matio.h REQUIRED)

# The reference BLAS, LAPACK and LAPACKE, linked from their static archives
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
find_file(QUORVANT_REF_BLAS_ARCHIVE libblas.a PATHS ${QUORVANT_LIBRARY_DIR}/blas NO_DEFAULT_PATH REQUIRED)
find_file(QUORVANT_REF_LAPACK_ARCHIVE liblapack.a PATHS ${QUORVANT_LIBRARY_DIR}/lapack NO_DEFAULT_PATH REQUIRED)
find_file(QUORVANT_REF_LAPACKE_ARCHIVE liblapacke.a PATHS ${QUORVANT_LIBRARY_DIR} NO_DEFAULT_PATH REQUIRED)
# The archives are Fortran: their error handler writes through the Fortran
# run-time library (its shared object, which does no linear algebra).
find_library(QUORVANT_GFORTRAN NAMES gfortran libgfortran.so.5 REQUIRED)
add_library(quorvant_reference_lapack INTERFACE)
target_link_libraries(quorvant_reference_lapack INTERFACE
  ${QUORVANT_REF_LAPACKE_ARCHIVE} ${QUORVANT_REF_LAPACK_ARCHIVE} ${QUORVANT_REF_BLAS_ARCHIVE} ${QUORVANT_GFORTRAN} m)
# Nothing from the archives is exported from a program or module that links
# them, so no other object can bind to them, and ours bind to them alone.
target_link_options(quorvant_reference_lapack INTERFACE "LINKER:--exclude-libs,libblas.a:liblapack.a:liblapacke.a")
# The machine's shared reference BLAS, which the equivalence tests load
# privately to compare with.
find_file(QUORVANT_REF_BLAS_SHARED libblas.so.3 PATHS ${QUORVANT_LIBRARY_DIR}/blas NO_DEFAULT_PATH)
