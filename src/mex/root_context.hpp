#pragma once
// The per-call runtime context of the MEX binding and its reference stack.
// Nothing here needs the host's headers, so the variable-size arrays and
// their tests can use it without the host.

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

namespace quorvant::mexrt {

// Objects that live during one call and must be released if an error ends
// it: each entry is an object and the function that releases it.
class ReferenceStack {
 public:
  using Release = void (*)(void* object);

  void push(void* object, Release release) { entries_.push_back({object, release}); }
  // Forgets the newest entry for object (its owner released it normally).
  void remove(void* object) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->object == object) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  // Releases every entry, newest first, and empties the stack.
  void release_all() noexcept {
    while (!entries_.empty()) {
      const Entry entry = entries_.back();
      entries_.pop_back();
      entry.release(entry.object);
    }
  }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    void* object;
    Release release;
  };
  std::vector<Entry> entries_;
};

// What the context is created from: the entry function's name, the runtime
// version the module was built against and a signature of the build.
struct CreationRecord {
  const char* function_name;
  std::int32_t runtime_version;
  std::array<std::uint32_t, 4> build_signature;
  bool first_time;  // set while the module is loaded, cleared by the first initialisation
};

// A function that runs lockee(context, data) while holding the module lock.
using Lockee = void (*)(void* context, void* data);
using ModuleLockFunction = void (*)(Lockee lockee, void* context, void* data);

struct RootContext {
  const CreationRecord* record = nullptr;
  ModuleLockFunction lock_function = nullptr;
  int processor_count = 1;
  const char* encoding = "windows-1252";
  // The host's query of its interrupt flag, fetched at every initialisation.
  bool (*interrupt_pending)() = nullptr;
  ReferenceStack references;
};

}  // namespace quorvant::mexrt
