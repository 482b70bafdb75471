# Libraries from the system that the layers link.
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(nlohmann_json REQUIRED)
# matio and the reference LAPACKE, LAPACK and BLAS archives, as imported
# targets (shared with the installed package).
include(QuorvantSystemLibraries)
if(QUORVANT_MISSING_LIBRARIES)
  list(JOIN QUORVANT_MISSING_LIBRARIES ", " missing)
  message(FATAL_ERROR "Not found: ${missing} (scripts/install-deps.sh installs them)")
endif()
# The machine's shared reference BLAS, which the equivalence tests load
# privately to compare with.
find_file(QUORVANT_REF_BLAS_SHARED libblas.so.3 PATHS ${QUORVANT_LIBRARY_DIR}/blas NO_DEFAULT_PATH)
