#pragma once
// Writing a file so that its path never holds a partial file: the content
// goes to a temporary file beside it, which is then renamed over it.

#include <functional>
#include <string>

namespace quorvant {

// What the function that fills the temporary file reports.
enum class WriteOutcome { written, cannot_create, cannot_write };

// Calls fill(temporary) to create and fill a temporary file in the folder
// of path, then renames it to path. A failure to fill it (an outcome other
// than written, a HostError thrown by fill) removes the temporary and raises
// a HostError ("quorvant:fileError") that names path: "cannot create the
// file", "cannot write the file", or the error fill threw. A failed rename
// keeps the whole temporary and raises "cannot replace the file (...); what
// was to be written is kept in '<temporary>'".
void write_atomically(const std::string& path, const std::function<WriteOutcome(const std::string&)>& fill);

// The same for a file that holds text.
void write_text_atomically(const std::string& path, const std::string& text);

}  // namespace quorvant
