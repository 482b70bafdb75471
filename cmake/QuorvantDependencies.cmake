# Libraries from the system that the layers link.
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(nlohmann_json REQUIRED)
find_library(QUORVANT_MATIO matio REQUIRED)
find_path(QUORVANT_MATIO_INCLUDE_DIR matio.h REQUIRED)

# Reference BLAS/LAPACK: link them by their own directories and keep those
# directories on the run path, so that an OpenBLAS installed as the system
# default is not picked up by our programs.
set(QUORVANT_LIBRARY_DIR /usr/lib)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUORVANT_LIBRARY_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(QUORVANT_REF_BLAS_DIR ${QUORVANT_LIBRARY_DIR}/blas)
set(QUORVANT_REF_LAPACK_DIR ${QUORVANT_LIBRARY_DIR}/lapack)
find_library(QUORVANT_BLAS NAMES blas PATHS ${QUORVANT_REF_BLAS_DIR} NO_DEFAULT_PATH)
find_library(QUORVANT_LAPACK NAMES lapack PATHS ${QUORVANT_REF_LAPACK_DIR} NO_DEFAULT_PATH)
if(NOT QUORVANT_BLAS)
  find_library(QUORVANT_BLAS NAMES blas REQUIRED)
endif()
if(NOT QUORVANT_LAPACK)
  find_library(QUORVANT_LAPACK NAMES lapack REQUIRED)
endif()
find_library(QUORVANT_LAPACKE NAMES lapacke REQUIRED)
set(CMAKE_BUILD_RPATH ${QUORVANT_REF_BLAS_DIR} ${QUORVANT_REF_LAPACK_DIR})
set(CMAKE_INSTALL_RPATH ${QUORVANT_REF_BLAS_DIR} ${QUORVANT_REF_LAPACK_DIR})
