// Test support: the program hooks for test programs, and small helpers.
#pragma once

#include <filesystem>
#include <string>

// Thrown by the test programs' tidy_up, so that a test can assert that a fatal path was
// taken and with which exit code. `message` holds the last fatal_error/fatal_msg/io_error text.
struct tidy_up_exit {
    int code;
    std::string message;
};

// What the hooks saw last (reset by reset_hooks).
struct hook_record {
    std::string fatal_text;    // formatted fatal_error or fatal_msg text
    std::string io_operation;  // operation text of the last io_error
    int io_status = 0;         // status of the last io_error
    int free_one_file_calls = 0;
    int free_one_file_result = -1;  // what free_one_file answers
    int last_msg_block = -1;        // number given to the last load_msg_block
};
extern hook_record hooks_seen;
void reset_hooks();
// Installs the test programs' program hooks and key commands (run_tests does).
void install_test_hooks();
void install_test_key_commands();

// Before every test case of every test program, the state that a program resolves on first
// use (the install root) is forgotten, so that each case resolves it from its own environment,
// as it would in a process of its own.

// A temporary directory removed with its contents when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Writes a file below the directory and returns its full path.
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file; empty when it does not exist.
std::string read_file(const std::string& path);

// Sets or unsets an environment variable for the life of the object.
class scoped_env {
public:
    scoped_env(const char* name, const char* value);  // value null = unset
    ~scoped_env();
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// Runs the test program's tests (after its main has installed what its libraries need).
int run_tests(int argc, char** argv);
