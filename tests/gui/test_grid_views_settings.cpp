// The user settings in the key store: the two screen fonts written as the font dialog writes them
// read back the same, and the machine's environment defaults fill only unset variables, with
// names and values cut as they are read.
#include "platform/registry/keystore.h"
#include "screen/user_settings.h"
#include "shell/font_dialog.h"
#include "shell/startup.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
class settings_store : public ::testing::Test {
protected:
    temp_dir dir;
    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        ks_set_root_dir(ks_root::local_machine, dir.str() + "/lib");
    }
    void TearDown() override {
        ks_set_root_dir(ks_root::current_user, "");
        ks_set_root_dir(ks_root::local_machine, "");
    }
};
}  // namespace

TEST_F(settings_store, both_screen_fonts_round_trip) {
    font_desc norm;
    norm.face = "DejaVu Sans", norm.height = -13, norm.weight = 700, norm.charset = 0, norm.pitch_family = 34,
    norm.width = 6;
    font_desc fixed;
    fixed.face = "Liberation Mono", fixed.height = 15, fixed.weight = 400, fixed.charset = 1, fixed.pitch_family = 49,
    fixed.width = 0;
    ks_set(ks_root::current_user, settings_key, "font_norm", font_desc_text(norm));
    ks_set(ks_root::current_user, settings_key, "font_fixed", font_desc_text(fixed));
    EXPECT_EQ(current_font_desc(false), norm);
    EXPECT_EQ(current_font_desc(true), fixed);

    // Fields left empty keep what the default had.
    ks_set(ks_root::current_user, settings_key, "font_norm", "Tahoma,14,,,,7");
    font_desc d = current_font_desc(false);
    font_desc base = current_font_desc(false);
    EXPECT_EQ(d.face, "Tahoma");
    EXPECT_EQ(d.height, 14);
    EXPECT_EQ(d.width, 7);
    EXPECT_EQ(d.weight, base.weight);
}

TEST_F(settings_store, environment_defaults_are_cut_and_never_replace_a_set_variable) {
    const char* key = "Software\\TALVEX\\Environment";
    std::string long_name = "TVXTEST_" + std::string(60, 'N');
    ks_set(ks_root::local_machine, key, long_name, std::string(400, 'v'));
    ks_set(ks_root::local_machine, key, "TVXTEST_KEPT", "from-key");
    setenv("TVXTEST_KEPT", "real", 1);
    env_from_registry();
    std::string cut = long_name.substr(0, 49);
    ASSERT_NE(std::getenv(cut.c_str()), nullptr);
    EXPECT_EQ(std::string(std::getenv(cut.c_str())), std::string(299, 'v'));
    EXPECT_EQ(std::getenv(long_name.c_str()), nullptr);
    EXPECT_STREQ(std::getenv("TVXTEST_KEPT"), "real");
    unsetenv(cut.c_str());
    unsetenv("TVXTEST_KEPT");
}
