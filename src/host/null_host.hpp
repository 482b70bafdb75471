#pragma once
// A host that shows nothing and is never interrupted, with the default
// storage for result arrays: for work that needs a host only for its storage
// or runs unattended (merging the parts of a run, benchmarks, tests).

#include <string_view>

#include "quorvant/host.hpp"

namespace quorvant {

class NullHost : public HostServices {
 public:
  void print_line(std::string_view) override {}
  void check_interrupt() override {}
};

}  // namespace quorvant
