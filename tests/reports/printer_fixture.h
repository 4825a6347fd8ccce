// The printer fixtures of this folder: files under printers/, and its "printers" file with the
// @DIR@ marks pointing at a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/install.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "tests/support/support.h"

inline std::string fixture(const std::string& name) {
    return read_file(std::string(TVX_TEST_DATA) + "/printers/" + name);
}

inline std::string printers_for(const std::string& dir) {
    std::string printers = fixture("printers");
    for (size_t at; (at = printers.find("@DIR@")) != std::string::npos;) printers.replace(at, 5, dir);
    return printers;
}

// Lays out the lib/ folder of a private install root under `root`: the printer entries (their
// devices in that folder), the capability file and a user file naming the login and root at
// security level 3.
inline void write_printer_lib(const temp_dir& root) {
    root.write("lib/printers", printers_for(root.str()));
    root.write("lib/printcap", fixture("printcap"));
    const char* user = std::getenv("USER");
    root.write("lib/tvxuser", std::string(user ? user : "root") + ":3:N::Test User::A:::0:\nroot:3:N::Test User::A:::0:\n");
}

// A test with a private install root holding the printer lib/ folder, in batch mode; a job left
// open is given up at the end.
class printer_root_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_printer_lib(tmp);
        saved_batch = batch_mode;
        batch_mode = 1;
        install_root_reset();
    }
    void TearDown() override {
        if (printer_current) printer_abort(false);
        batch_mode = saved_batch;
        install_root_reset();
    }

    temp_dir tmp;
    scoped_env root{"TALVEX", tmp.str().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env slave{"TVXSLAVE", nullptr};
    int saved_batch = 0;
};
