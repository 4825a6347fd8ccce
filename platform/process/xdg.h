// The desktop's file-type associations (XDG): the MIME type of a file name from the shared
// MIME globs, the default application of a type, and the desktop entries of applications.
// envp null = this process's environment.
#pragma once

#include <string>
#include <vector>

// Runs a helper program (looked up on PATH, argument vector) and returns the first line it
// writes; "" when it cannot be run, fails or writes nothing.
std::string helper_first_line(const std::vector<std::string>& args, const char* const* envp);
// The desktop entry file of an application id, searched in the data directories; "" when none.
std::string xdg_desktop_file(const std::string& id, const char* const* envp);
// The value of a key of a desktop entry's [Desktop Entry] group, escapes resolved.
std::string xdg_entry_value(const std::string& file, const char* key);

// The MIME type of a file name by the "mime/globs2" files of the data directories (the
// heaviest, then the longest, matching pattern); "" when no pattern matches.
std::string xdg_mime_type_of(const std::string& file_name, const char* const* envp);
// The desktop id of the default application of a MIME type: `xdg-mime query default`, else
// the [Default Applications] of the mimeapps.list files in their XDG order; "" when none.
std::string xdg_default_application(const std::string& mime_type, const char* const* envp);
