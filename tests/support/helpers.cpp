/*
 * Gives tests a temporary folder and environment settings that last as long as the objects holding
 * them, and the common start of a test program. Both classes undo their work in the destructor, so
 * nested settings of one variable unwind in reverse order.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

temp_dir::temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tvxtest.XXXXXX";
    // mkdtemp replaces the X's in the string itself, so tmpl then holds the real name.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

temp_dir::~temp_dir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string temp_dir::write(const std::string& name, const std::string& content) const {
    auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << content;
    return p.string();
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as empty.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

scoped_env::scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) {
        had_ = true;
        // Copied, since setenv may invalidate the pointer from getenv.
        old_ = v;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

scoped_env::~scoped_env() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

int run_tests(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
