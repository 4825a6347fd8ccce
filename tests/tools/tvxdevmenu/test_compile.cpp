// A compile started from the menu: the real compiler of the install tree on fixture sources,
// with a dictionary and a user file of its own; the menu shows the compiler's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

#include "tests/files/dict_support.h"
#include "tests/support/recorded_keys.h"
#include "tests/support/support.h"
#include "tools/tvxdevmenu/devmenu.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> shown;
void keep_message(const std::string& m) { shown.push_back(m); }

class menu_compile : public dict_engines {
protected:
    void SetUp() override {
        dict_engines::SetUp();
        if (HasFatalFailure()) return;
        const passwd* pw = getpwuid(geteuid());
        std::ofstream(root.path() / "lib" / "tvxuser") << (pw ? pw->pw_name : "root") << ":9:N::Test User::A:::7:\n";
        fs::create_directory_symlink(TVX_BIN_DIR, root.path() / "bin");
        std::string dict = prefix("dict");
        dict_content c;
        c.objects = {{"cust", 1, 54, "/data/shop/cust", 'I', '4', ' ', 'Y'}};
        ASSERT_EQ(c.make(dict), 0);
        rdbms_reset();
        fs::create_directories(root.path() / "src");
        for (const char* f : {"good.spl", "bad.spl"})
            fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / f, root.path() / "src" / f);
        dm_reset();
        dm.perms = PERM_SHELL | PERM_QUERY | PERM_4GL;
        dm.install_dir = root.str() + "/";
        dm.source_dir = root.str() + "/src/";
        dm.data_dir = root.str() + "/src";
        dm_set_env("TVXDICT", dict);
        dm_msg.show = keep_message;
        shown.clear();
    }
};
}  // namespace

TEST_P(menu_compile, CompilesAndShowsErrors) {
    dm.current_name = "good";
    EXPECT_EQ(dm_spl_command(3), 1);
    EXPECT_TRUE(fs::exists(root.path() / "src" / "good.op6"));
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(dm_work_field(0, WE_NAME), "good");
    dm.current_name = "bad";
    EXPECT_EQ(dm_compile_file(), 0);
    EXPECT_FALSE(fs::exists(root.path() / "src" / "bad.op6"));
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("nosuch"), std::string::npos) << shown.back();
}

// The same through the program: Compile chosen from the command bar on each file; the compiler's
// errors are shown in a message box, and the good source gets its operations table.
TEST_P(menu_compile, CompileFromTheCommandBar) {
    recorded_keys keys("Down \"c\" Enter Down \"c\" Esc");
    scoped_env dict("TVXDICT", dm_getenv("TVXDICT"));
    std::string src = root.str() + "/src";
    std::string cmd = "cd " + src + " && " + std::string(TVX_BIN_DIR) + "/tvxdevmenu -s " + src + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    std::string text = keys.log();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_FALSE(fs::exists(root.path() / "src" / "bad.op6"));
    EXPECT_TRUE(fs::exists(root.path() / "src" / "good.op6")) << text;
    EXPECT_NE(text.find("nosuch"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(engines, menu_compile, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& info) { return std::string(engine_name(info.param)); });
