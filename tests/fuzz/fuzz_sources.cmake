# The fuzz targets and the sources they need beyond their own, relative to
# the repository root; shared by the libFuzzer build (tests/fuzz/libfuzzer)
# and the corpus replay of the normal test build (tests/fuzz/CMakeLists.txt).
set(QUORVANT_FUZZ_TARGETS parameter_file result_file input_check)
set(QUORVANT_FUZZ_LIBRARY_SOURCES
  src/driver/parameter_file.cpp
  src/driver/parameters.cpp
  src/driver/preconditions.cpp
  src/driver/dipole.cpp
  src/numerics/blocked_sum.cpp
  src/numerics/matrix_product.cpp
  src/numerics/scaled_norm.cpp
  src/mex/host/host_services.cpp
  src/mex/host/input_check.cpp)
set(QUORVANT_FUZZ_APP_SOURCES
  apps/quorvant/result_files.cpp
  apps/quorvant/summary.cpp)
