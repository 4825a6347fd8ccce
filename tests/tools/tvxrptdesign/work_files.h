// Whether the report painter left any of its work files in a folder.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/support.h"

// True when the folder holds a file named as the painter's work files are (R1..., R2..., .R3...).
inline bool work_files_left(const temp_dir& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string n = e.path().filename().string();
        if (n.rfind("R1", 0) == 0 || n.rfind("R2", 0) == 0 || n.rfind(".R3", 0) == 0) return true;
    }
    return false;
}
