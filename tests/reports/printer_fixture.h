// The printer fixtures of this folder: files under printers/, and its "printers" file with the
// @DIR@ marks pointing at a folder of the test's own.
#pragma once

#include <string>

#include "tests/support/support.h"

inline std::string fixture(const std::string& name) {
    return read_file(std::string(TVX_TEST_DATA) + "/printers/" + name);
}

inline std::string printers_for(const std::string& dir) {
    std::string printers = fixture("printers");
    for (size_t at; (at = printers.find("@DIR@")) != std::string::npos;) printers.replace(at, 5, dir);
    return printers;
}
