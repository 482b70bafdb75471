#pragma once
// The target precision as the commands take it.

#include <string>

namespace quorvant::cli {

// "1%" -> 0.01, "0.01" -> 0.01; NaN when it is no share between 0 and 1.
double precision_share(const std::string& text);

}  // namespace quorvant::cli
