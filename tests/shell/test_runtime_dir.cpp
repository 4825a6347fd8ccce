// The run-time folder the toolkit is given when the session has none.
#include "shell/startup.h"
#include "tests/support/support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

int mode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

std::string env_or_none(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "(none)";
}

TEST(runtime_dir, made_for_the_user_when_the_session_has_none) {
    temp_dir tmp;
    scoped_env base("TMPDIR", tmp.str().c_str());
    std::string dir = tmp.str() + "/runtime-" + std::to_string(geteuid());
    {
        scoped_env none("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(runtime_dir_prepare(), dir);
        EXPECT_EQ(mode_of(dir), 0700);
        EXPECT_EQ(env_or_none("XDG_RUNTIME_DIR"), dir);
    }
    {
        // One left with a wider mode by someone of this user is narrowed again.
        scoped_env none("XDG_RUNTIME_DIR", nullptr);
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(runtime_dir_prepare(), dir);
        EXPECT_EQ(mode_of(dir), 0700);
    }
    {
        // A link in its place is not followed: no folder is given.
        scoped_env none("XDG_RUNTIME_DIR", nullptr);
        fs::remove(dir);
        fs::create_directory(tmp.str() + "/elsewhere");
        fs::create_directory_symlink(tmp.str() + "/elsewhere", dir);
        EXPECT_EQ(runtime_dir_prepare(), "");
        EXPECT_EQ(env_or_none("XDG_RUNTIME_DIR"), "(none)");
    }
    {
        // The session's own is kept.
        scoped_env own("XDG_RUNTIME_DIR", "/run/user/4242");
        EXPECT_EQ(runtime_dir_prepare(), "/run/user/4242");
        EXPECT_EQ(env_or_none("XDG_RUNTIME_DIR"), "/run/user/4242");
    }
}

}  // namespace
