// The text editor's plain logic: its command line, loading a file into the edit buffer (plain,
// or re-flowed to the window width in formatted mode) and writing the buffer back.
#pragma once

#include <string>

// The edit buffer's capacity in characters (the text with CR LF line ends, without its NUL).
constexpr int TEXT_BUFFER_SIZE = 55000;

struct text_options {
    int depth = 20, width = 80, text_width = 80, start_row = 1, start_col = 0;
    int reserved = 0;        // -r: columns of each line's prefix kept out of the editing
    bool formatted = false;  // re-flow on load, wrap on save
    bool box = false, heading = false, double_line = false;
    bool fixed = true;       // fixed layout (-f, default), -v off
    bool view_only = false;  // -n
    std::string heading_text;
    std::string file;
};

// Reads the command line. 0 accepted; 1 usage (show text_usage); 2 refused with *message.
int text_parse(int argc, const char* const* argv, text_options& opt, std::string* message);
// The usage lines for the program name (its path's last part, lower-cased).
std::string text_usage(const char* program);

// Loads the file into the edit buffer (buffer) and keeps the file's text as loaded (loaded).
// False with *message ("Can't open file (name)", "File too large", ...): exit code 1.
bool text_load(const text_options& opt, std::string& buffer, std::string& loaded, std::string* message);
// The edit buffer of a file's text: plain (CR and NUL dropped, CR LF at each line end) or
// re-flowed. False when the result would not fit in the edit buffer.
bool text_to_buffer(const text_options& opt, const std::string& file, std::string& buffer);

// The lines to write for the edit buffer, with LF line ends.
std::string text_from_buffer(const text_options& opt, const std::string& buffer, const std::string& loaded);

// Writes the text to the file in text form (every LF as CR LF), through a temporary file in the
// same folder renamed over it, so that a failed save leaves the file as it was.
// 0, or 3 with *message.
int text_save(const std::string& path, const std::string& text, std::string* message);
