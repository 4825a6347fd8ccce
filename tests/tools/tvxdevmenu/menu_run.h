// The development menu program in a private install root, driven by key scripts on the
// recording back end: a user file of its own, and recording stand-ins for the programs it
// starts (each writes its argument vector and its exact environment to the root's calls/).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <vector>

#include "tests/support/run_captured.h"
#include "tests/support/support.h"

extern char** environ;

struct menu_result {
    int status = -1;
    std::string output;  // standard output and error
    std::string log;     // the recording back end's calls
};

class menu_root {
public:
    // perms: the permission bits of the user file's line; level: the security level.
    explicit menu_root(int perms = 7, int level = 5) {
        const passwd* pw = getpwuid(geteuid());
        std::string line = ":" + std::to_string(level) + ":N::Test User::A:::" + std::to_string(perms) + ":\n";
        std::string users = std::string(pw ? pw->pw_name : "root") + line;
        if (const char* u = std::getenv("USER")) users += u + line;
        if (const char* l = getlogin()) users += l + line;
        root_.write("lib/tvxuser", users);
        std::filesystem::create_directories(root_.path() / "calls");
        std::filesystem::create_directories(root_.path() / "src");
        for (const char* tool : {"tvxscrdesign", "tvxrptdesign", "tvxrun", "tvxjobs", "tvxcompile", "tvxbuilder",
                                 "tvxquery", "tvxquerydef", "tvxtext"})
            stand_in(tool);
    }
    std::string root() const { return root_.str(); }
    std::string src() const { return root_.str() + "/src"; }
    std::string bin(const std::string& tool) const { return root_.str() + "/bin/" + tool; }
    void put(const std::string& name, const std::string& text = "x\n") const { root_.write("src/" + name, text); }
    bool has(const std::string& name) const { return access((src() + "/" + name).c_str(), F_OK) == 0; }
    // Makes the source file `name` an hour older than `than`.
    void make_older(const std::string& name, const std::string& than) const {
        std::filesystem::last_write_time(src() + "/" + name,
                                         std::filesystem::last_write_time(src() + "/" + than) - std::chrono::hours(1));
    }

    // A stand-in that records each start as calls/<tool>.<n>.argv and .env (one entry a line).
    void stand_in(const std::string& tool) const {
        std::string calls = root_.str() + "/calls/";
        // the start's number is claimed with an exclusive create, so that two starts left
        // running side by side never take the same one
        root_.write("bin/" + tool, "#!/bin/sh\nmkdir -p " + calls + "\nn=0\n"
                                   "while ! (set -C; : > " + calls + tool + ".$n.claim) 2>/dev/null; do n=$((n+1)); done\n"
                                   "f=" + calls + tool + ".$n\n"
                                   "tr '\\0' '\\n' < /proc/$$/environ > $f.env.tmp\n"
                                   "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > $f.argv.tmp\n"
                                   "mv $f.env.tmp $f.env\nmv $f.argv.tmp $f.argv\n");
        chmod(bin(tool).c_str(), 0755);
    }
    // The argument vector of the n-th start of the tool (empty when it did not start); a
    // program started without waiting is given a moment to write its record.
    std::vector<std::string> argv_of(const std::string& tool, int n = 0, bool wait = false) const {
        std::string f = root_.str() + "/calls/" + tool + "." + std::to_string(n) + ".argv";
        for (int k = 0; wait && k < 200 && access(f.c_str(), F_OK) != 0; ++k) usleep(20000);
        return lines(f);
    }
    std::vector<std::string> env_of(const std::string& tool, int n = 0) const {
        std::vector<std::string> e = lines(root_.str() + "/calls/" + tool + "." + std::to_string(n) + ".env");
        std::sort(e.begin(), e.end());
        return e;
    }
    // The environment the menu is started with (sorted): this process's, with the root and the
    // key script settings, without a display.
    std::vector<std::string> menu_env(const std::string& keys, const std::string& log) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string s = *e;
            for (const char* drop : {"TALVEX=", "NETTALVEX=", "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                     "TVXKEYSCRIPT=", "TVXKEYLOG=", "CWD="})
                if (s.rfind(drop, 0) == 0) s.clear();
            if (!s.empty()) env.push_back(s);
        }
        env.push_back("TALVEX=" + root_.str());
        env.push_back("CWD=" + src());
        env.push_back("TVXKEYSCRIPT=" + keys);
        env.push_back("TVXKEYLOG=" + log);
        for (const auto& x : extra_env) env.push_back(x);
        std::sort(env.begin(), env.end());
        return env;
    }
    std::vector<std::string> extra_env;

    // Runs bin/tvxdevmenu of the build tree with the arguments and the key script.
    menu_result run(const std::vector<std::string>& args, const std::string& script) const {
        temp_dir t;
        std::string keys = t.write("keys.txt", script);
        std::string log = t.str() + "/calls.log";
        std::vector<std::string> env = menu_env(keys, log);
        captured_run c = run_captured(std::string(TVX_BIN_DIR) + "/tvxdevmenu", args, src(), &env);
        return {c.status, c.output, read_file(log)};
    }
    // Runs on the source folder (-s) as run() does; the menu must end with 0.
    menu_result run_on_src(const std::string& script) const {
        menu_result r = run({"-s", src()}, script);
        EXPECT_EQ(r.status, 0) << r.output << r.log;
        return r;
    }

private:
    static std::vector<std::string> lines(const std::string& path) {
        std::vector<std::string> out;
        std::string text = read_file(path), line;
        for (char c : text) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }
    temp_dir root_;
};
