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
# The structure library (gemmi) that reads PDB and mmCIF files for `prepare`,
# with the parser library its CIF reader includes. Both are header-only and
# used inside the study layer's sources alone, so the installed package needs
# neither.
find_path(QUORVANT_GEMMI_INCLUDE_DIR gemmi/pdb.hpp)
find_path(QUORVANT_PEGTL_INCLUDE_DIR tao/pegtl.hpp)
if(NOT QUORVANT_GEMMI_INCLUDE_DIR OR NOT QUORVANT_PEGTL_INCLUDE_DIR)
  message(FATAL_ERROR "Not found: gemmi/pdb.hpp or tao/pegtl.hpp (scripts/install-deps.sh installs gemmi-dev and "
                      "tao-pegtl-dev)")
endif()
# The machine's shared reference BLAS, which the equivalence tests load
# privately to compare with.
find_file(QUORVANT_REF_BLAS_SHARED libblas.so.3 PATHS ${QUORVANT_LIBRARY_DIR}/blas NO_DEFAULT_PATH)
