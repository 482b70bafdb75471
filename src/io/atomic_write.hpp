#pragma once
// Writing a file so that its path never holds a partial file: the content
// goes to a temporary file beside it, which is then renamed over it.

#include <functional>
#include <string>

namespace quorvant {

// What the function that fills the temporary file reports.
enum class WriteOutcome { written, cannot_create, cannot_write };

// Puts the whole file temporary in place as path: syncs it to the disk,
// renames it over path and syncs the folder, so that a power loss after the
// call leaves the old file or the new one. A failure raises a HostError
// ("quorvant:fileError") naming path; a failed rename keeps the temporary
// and says where it is.
void install_temporary(const std::string& temporary, const std::string& path);

// Calls fill(temporary) to create and fill a temporary file in the folder
// of path (named by temporary_name, recorded for the signal handlers while it
// exists), then installs it as path (install_temporary). A failure to fill it (an outcome other
// than written, a HostError thrown by fill) removes the temporary and raises
// a HostError ("quorvant:fileError") that names path: "cannot create the
// file", "cannot write the file", or the error fill threw. A failed rename
// keeps the whole temporary and raises "cannot replace the file (...); what
// was to be written is kept in '<temporary>'".
void write_atomically(const std::string& path, const std::function<WriteOutcome(const std::string&)>& fill);

// The same for a file that holds text.
void write_text_atomically(const std::string& path, const std::string& text);

}  // namespace quorvant
