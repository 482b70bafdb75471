#pragma once
// Owning handles of the MAT library's files and variables.

#include <matio.h>

#include <memory>

namespace quorvant {

struct MatCloser {
  void operator()(mat_t* mat) const { Mat_Close(mat); }
};
struct MatVarFreer {
  void operator()(matvar_t* var) const { Mat_VarFree(var); }
};
using MatFile = std::unique_ptr<mat_t, MatCloser>;
using MatVar = std::unique_ptr<matvar_t, MatVarFreer>;

}  // namespace quorvant
