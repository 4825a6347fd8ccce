// Whole-process benchmarks of 4GL programs beside Lua: a private install root whose bin/ is the
// build's, the programs written and compiled there, and each side timed as a whole process.
// Needs TVX_BIN_DIR (the install tree's bin/).
#pragma once

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class program_root {
public:
    // files: name and text of each program; every ".spl" is compiled (without a dictionary).
    explicit program_root(const std::vector<std::pair<const char*, const char*>>& files) {
        char tmpl[] = "/tmp/tvxbenchXXXXXX";
        dir_ = mkdtemp(tmpl);
        std::filesystem::create_directories(dir_ / "root/lib");
        std::filesystem::create_symlink(TVX_BIN_DIR, dir_ / "root/bin");
        const char* user = std::getenv("USER");
        std::ofstream(dir_ / "root/lib/tvxuser") << (user ? user : "root")
                                                 << ":5:N::Bench::A:::0:\nroot:5:N::Bench::A:::0:\n";
        talvex_ = (dir_ / "root").string();
        ok_ = true;
        for (const auto& [name, text] : files) {
            std::ofstream(dir_ / name) << text;
            std::string n = name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".spl") == 0)
                ok_ = ok_ && run("'" + talvex_ + "/bin/tvxcompile' -l -n " + n + " > /dev/null") == 0;
        }
    }
    ~program_root() { std::filesystem::remove_all(dir_); }
    program_root(const program_root&) = delete;
    program_root& operator=(const program_root&) = delete;

    bool ok() const { return ok_; }
    // The work folder and the install root.
    std::string dir() const { return dir_.string(); }
    const std::string& talvex() const { return talvex_; }
    // A command run in the root's work folder with TALVEX set: its exit status, -1 on a signal.
    int run(const std::string& command) const {
        std::string full = "cd '" + dir_.string() + "' && TALVEX='" + talvex_ + "' " + command;
        int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The command that runs a compiled program in batch mode, its results going to out.
    std::string tvxrun(const std::string& program, const std::string& args, const char* out) const {
        return "'" + talvex_ + "/bin/tvxrun' -b -p " + out + " " + program + " " + args;
    }
    // A file of the work folder, its lines ended by '\n'.
    std::string read(const char* name) const {
        std::ifstream in(dir_ / name);
        std::string all, line;
        while (std::getline(in, line)) all += line + "\n";
        return all;
    }

private:
    std::filesystem::path dir_;
    std::string talvex_;
    bool ok_ = false;
};

// Times command once per iteration; after each run the text of out must be accepted, or the
// benchmark stops with an error. The mean seconds go to *mean.
inline void run_timed(benchmark::State& state, const program_root& root, const std::string& command,
                      const char* out, const std::function<bool(const std::string&)>& accept, double* mean) {
    int runs = 0;
    double sum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = root.run(command);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        if (rc != 0 || !accept(root.read(out))) {
            state.SkipWithError("the program failed or gave a wrong result");
            return;
        }
        sum += s;
        ++runs;
    }
    if (runs) *mean = sum / runs;
}

inline bool have_lua(benchmark::State& state) {
    if (std::system("command -v lua5.4 > /dev/null") == 0) return true;
    state.SkipWithError("lua5.4 is not installed (apt-get install lua5.4)");
    return false;
}
