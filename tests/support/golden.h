// Golden files: a test's output compared byte for byte with a file kept beside the test; with
// TVX_UPDATE_GOLDEN set (to anything but "0") the file is written from the output instead.
//
// A golden file may take a part that several of them share from a file of its own: a line
//   <!--#include NAME-->
// stands for the whole of NAME (a file in the same folder, which may itself include others), its
// line ends made those of the include line (CRLF or LF). Updating keeps the include where the
// output still holds that part.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/support.h"

inline std::string read_golden(const std::string& path);

namespace golden_detail {
inline const std::string include_open = "<!--#include ", include_close = "-->";

// The included file's text (its own includes expanded), with the line ends of the line that names it.
inline std::string included(const std::filesystem::path& folder, const std::string& name, bool crlf) {
    std::string text = read_golden((folder / name).string()), out;
    for (char c : text) {
        if (c == '\n' && crlf && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}
// Calls each(line_start, line_end_with_newline, name, crlf) for each include line of text.
template <class F> void for_each_include(const std::string& text, F each) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        size_t body_end = end == std::string::npos ? text.size() : end;
        bool crlf = body_end > at && text[body_end - 1] == '\r';
        if (crlf) --body_end;
        std::string line = text.substr(at, body_end - at);
        if (line.starts_with(include_open) && line.ends_with(include_close))
            each(at, next, line.substr(include_open.size(), line.size() - include_open.size() - include_close.size()), crlf);
        at = next;
    }
}
}  // namespace golden_detail

// The golden file's text with its includes expanded; empty when it does not exist.
inline std::string read_golden(const std::string& path) {
    namespace gd = golden_detail;
    std::string text = read_file(path), out;
    size_t done = 0;
    gd::for_each_include(text, [&](size_t at, size_t next, const std::string& name, bool crlf) {
        out += text.substr(done, at - done);
        out += gd::included(std::filesystem::path(path).parent_path(), name, crlf);
        done = next;
    });
    return out + text.substr(done);
}

// What an update writes: the output, with each part that the old golden file took from an
// include given back as that include line.
inline std::string golden_folded(const std::string& path, const std::string& got) {
    namespace gd = golden_detail;
    std::string old = read_file(path), out = got;
    gd::for_each_include(old, [&](size_t at, size_t next, const std::string& name, bool crlf) {
        std::string part = gd::included(std::filesystem::path(path).parent_path(), name, crlf);
        size_t found = part.empty() ? std::string::npos : out.find(part);
        if (found != std::string::npos) out.replace(found, part.size(), old.substr(at, next - at));
    });
    return out;
}

inline bool golden_update_wanted() {
    const char* u = std::getenv("TVX_UPDATE_GOLDEN");
    return u && *u && std::string(u) != "0";
}

// Compares got with the golden file at path (or writes it, see above).
inline void expect_golden_file(const std::string& path, const std::string& got) {
    if (golden_update_wanted()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::string text = golden_folded(path, got);
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "no golden file " << path;
        return;
    }
    EXPECT_EQ(got, read_golden(path)) << "differs from golden file " << path;
}

#ifdef TVX_TEST_DATA
// A golden file of the test program's own folder: golden/<name> under it.
inline std::string golden_path(const std::string& name) { return std::string(TVX_TEST_DATA) + "/golden/" + name; }
// Compares got with the test program's golden file `name` (or writes it, see above).
inline void expect_folder_golden(const std::string& name, const std::string& got) {
    expect_golden_file(golden_path(name), got);
}
#endif
