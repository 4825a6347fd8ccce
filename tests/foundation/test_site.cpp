/*
 * Checks how the installation folders, the site file lib/environs and the locale settings follow
 * from the environment. TALVEX or else the program's path gives the root, the root gives the bin
 * and lib folders, and the site file in lib supplies variables that are not set yet. The locale
 * code then turns variables into formatting characters, names and numbers. Because the results are
 * kept in process-wide state, the tests set variables through scoped_env, guard the locale globals
 * and resolve the root again after changing its source. environs_read depends on the root, so
 * install_root has to run before it.
 */
#include "foundation/install.h"
#include "foundation/locale.h"
#include "foundation/message_box.h"
#include "foundation/site.h"
#include "tests/foundation/format_state_guard.h"
#include "tests/support/cases.h"
#include "tests/support/private_root.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

int boxes = 0;
std::string last_box;
// Installed as message_box_hook, it records the box instead of showing one. Caption and text are
// joined by '|' so that one comparison covers both.
void count_box(const char* caption, const char* text, int) {
    ++boxes;
    last_box = std::string(caption) + "|" + text;
}

// Restores the locale state that locale_from_env changes: the formatting state, and the
// weekday names and the input time-out besides.
struct locale_guard : format_state_guard {
    // Just the seven pointers are saved, not the text they point to.
    const char* days[7];
    // The value is taken when the guard is constructed, so a guard must be declared before the
    // locale code runs.
    int timeout = input_timeout_minutes;
    locale_guard() { std::memcpy(days, weekday_names, sizeof days); }
    ~locale_guard() {
        std::memcpy(weekday_names, days, sizeof days);
        input_timeout_minutes = timeout;
    }
};

}  // namespace

TEST(InstallRoot, FromProgramPath) {
    auto root_of = [](const char* program) {
        char root[TVX_PATH_MAX];
        root_from_program_path(program, root, sizeof root);
        return std::string(root);
    };
    // The program name and its folder are dropped and the separator is kept:
    // "/apps/tvx/bin/tvxrun" gives "/apps/tvx/". Where nothing remains in front of that folder, as
    // with "bin/tvxrun" or "/bin/tvxrun", the default "/talvex/" is used. Backslashes split the
    // path too, but the closing separator is a forward slash. A path ending in a separator has an
    // empty program name, so just "bin/" is dropped.
    expect_results<const char*, const char*>(root_of, {
        {"/apps/tvx/bin/tvxrun", "/apps/tvx/"},
        {"C:\\apps\\tvx\\bin\\tvxrun.exe", "C:\\apps\\tvx/"},
        {"tvxrun", "/talvex/"},
        {"bin/tvxrun", "/talvex/"},
        {"/bin/tvxrun", "/talvex/"},
        {"/opt/talvex/bin/", "/opt/talvex/"},
    });
}

// Resolved once; after a reset the next use resolves again from the environment of then.
TEST(InstallRoot, ResolvedOnceUntilReset) {
    scoped_env net("NETTALVEX", nullptr);
    scoped_env a("TALVEX", "/srv/a");
    install_root_once();
    EXPECT_STREQ(tvx_bin_dir(), "/srv/a/bin/");
    // The variable changes here, but the folders stay at /srv/a because install_root_once has
    // resolved them already.
    scoped_env b("TALVEX", "/srv/b");
    install_root_once();
    EXPECT_STREQ(tvx_bin_dir(), "/srv/a/bin/");
    install_root_reset();
    // Between the reset and the next resolve the root reads as empty, not as the old path.
    EXPECT_STREQ(tvx_root(), "");
    install_root_once();
    EXPECT_STREQ(tvx_root(), "/srv/b/");
    EXPECT_STREQ(tvx_lib_dir(), "/srv/b/lib/");
}

TEST(InstallRoot, WithAndWithoutTalvex) {
    scoped_env net("NETTALVEX", nullptr);
    {
        scoped_env t("TALVEX", "/srv/tvx");
        install_root();
        EXPECT_STREQ(tvx_root(), "/srv/tvx/");
        EXPECT_STREQ(tvx_bin_dir(), "/srv/tvx/bin/");
        EXPECT_STREQ(tvx_lib_dir(), "/srv/tvx/lib/");
        // Without NETTALVEX the network folders are the same as the local ones, and no network
        // root counts as being in force.
        EXPECT_STREQ(tvx_net_root(), "/srv/tvx/");
        EXPECT_STREQ(tvx_net_lib_dir(), "/srv/tvx/lib/");
        EXPECT_FALSE(net_root_in_force());
    }
    {
        // An empty TALVEX is treated like an unset one, so the root comes from the path of the
        // running program.
        scoped_env t("TALVEX", "");
        install_root();
        // The test program lives in build/tests/: the root is the build folder.
        auto exe = std::filesystem::canonical("/proc/self/exe");
        // The first parent_path drops the program's name and the second its folder, the same two
        // steps that turn "/x/bin/prog" into "/x/".
        EXPECT_EQ(std::string(tvx_root()), exe.parent_path().parent_path().string() + "/");
        EXPECT_EQ(std::string(tvx_bin_dir()), std::string(tvx_root()) + "bin/");
    }
    {
        set_program_path("/usr/local/tvx/bin/tvxrun");
        scoped_env t("TALVEX", nullptr);
        install_root();
        EXPECT_STREQ(tvx_root(), "/usr/local/tvx/");
        // The path is process-wide, so it is withdrawn before other tests resolve a root.
        set_program_path(nullptr);
    }
}

TEST(InstallRoot, NetworkRoot) {
    temp_dir d;
    scoped_env t("TALVEX", d.str().c_str());
    message_box_hook = count_box;
    // The counter is set to zero once for the three blocks below. It has to stay at 1 after the
    // first, which shows that the later two open no box.
    boxes = 0;
    std::string root = d.str() + "/";
    {
        // A local directory: the warning once, NETTALVEX emptied, everything from the root.
        std::filesystem::create_directory(d.path() / "local");
        scoped_env n("NETTALVEX", (d.str() + "/local").c_str());
        install_root();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(last_box,
                  "TALVEX|The NETTALVEX environment does not point to a\nnetwork directory.  This setting will be "
                  "ignored!");
        EXPECT_STREQ(std::getenv("NETTALVEX"), "");
        EXPECT_EQ(std::string(tvx_net_root()), root);
        EXPECT_EQ(std::string(tvx_net_lib_dir()), root + "lib/");
    }
    {
        // A directory that cannot be accessed is dropped silently.
        scoped_env n("NETTALVEX", (d.str() + "/missing").c_str());
        install_root();
        EXPECT_EQ(boxes, 1);
        EXPECT_STREQ(std::getenv("NETTALVEX"), "");
        EXPECT_EQ(std::string(tvx_net_root()), root);
    }
    {
        // A path that starts with two separators counts as a network directory.
        std::string unc = "/" + d.str() + "/local";
        scoped_env n("NETTALVEX", unc.c_str());
        install_root();
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(net_root_in_force());
        EXPECT_EQ(std::string(tvx_net_root()), unc + "/");
        EXPECT_EQ(std::string(tvx_net_lib_dir()), unc + "/lib/");
        // A network root moves the network lib folder and leaves the local one below TALVEX.
        EXPECT_EQ(std::string(tvx_lib_dir()), root + "lib/");
    }
    message_box_hook = nullptr;
    // Resolved once more after NETTALVEX has left its scope, so that the network root of the last
    // block does not stay in force.
    install_root();
}

TEST(SiteFile, LineForms) {
    // The name and value a line sets; none when it sets nothing.
    using setting = std::optional<std::pair<std::string, std::string>>;
    auto parsed = [](const char* line) -> setting {
        char name[512], value[512];
        if (!environs_parse_line(line, name, sizeof name, value, sizeof value)) return std::nullopt;
        return std::pair<std::string, std::string>(name, value);
    };
    // "set" is optional, its case does not matter, and a blank or a tab may follow it. Blanks
    // around the name and the value are cut, as is a closing carriage return, while blanks inside
    // the value stay. A line needs a name, an '=' and a value that is not empty after trimming, so
    // "TVXPATH =   " sets nothing.
    expect_results<const char*, setting>(parsed, {
        {"set TVXPATH=/data", {{"TVXPATH", "/data"}}},
        {"SET TVXPATH = /data", {{"TVXPATH", "/data"}}},
        {"TVXPATH=/data", {{"TVXPATH", "/data"}}},
        {"TVXPATH = /data", {{"TVXPATH", "/data"}}},
        {"  \tTVXPATH=/data with blanks  \r", {{"TVXPATH", "/data with blanks"}}},
        {"Set\tX=1", {{"X", "1"}}},
        {"# TVXPATH=/data", std::nullopt},
        {"TVXPATH=", std::nullopt},
        {"TVXPATH =   ", std::nullopt},
        {"", std::nullopt},
        {"set", std::nullopt},
        {"set TVXPATH", std::nullopt},
        {"TVXPATH /data", std::nullopt},
        {"=value", std::nullopt},
    });
}

TEST(SiteFile, ReadIntoEnvironmentKeepingSetVariables) {
    private_root site;
    temp_dir& d = site.root;
    scoped_env a("TVXT_A", nullptr), b("TVXT_B", "before"), c("TVXT_C", ""), e("TVXT_E", nullptr);
    scoped_env inj("TVXT_INJECTED", nullptr);
    // One line of 7 + 600 + 15 = 622 characters with a second assignment at its end. Neither
    // variable may be set from it, and the "ok" from the line that follows shows that reading goes
    // on afterwards.
    std::string overlong = "TVXT_E=" + std::string(600, 'x') + "TVXT_INJECTED=1";
    d.write("lib/environs", "# a comment\nset TVXT_A = /data\nTVXT_B=after\nTVXT_C=filled\n" + overlong +
                                "\nTVXT_INJECTED=ok\n");
    install_root();
    environs_read();
    EXPECT_STREQ(std::getenv("TVXT_A"), "/data");
    EXPECT_STREQ(std::getenv("TVXT_B"), "before");
    // A variable that exists with an empty value counts as set, so "filled" is not taken over.
    EXPECT_STREQ(std::getenv("TVXT_C"), "");
    EXPECT_EQ(std::getenv("TVXT_E"), nullptr);  // overlong line skipped whole
    EXPECT_STREQ(std::getenv("TVXT_INJECTED"), "ok");
}

// Without a site file (or with a folder where it would be) the environment stays as it was.
TEST(SiteFile, MissingFileIsNormal) {
    private_root site;
    temp_dir& d = site.root;
    install_root();
    auto environment = [] {
        // The strings are copied and sorted, so the comparison is by content and does not depend
        // on the order of the environment.
        std::vector<std::string> all;
        for (char** e = environ; *e; ++e) all.push_back(*e);
        std::sort(all.begin(), all.end());
        return all;
    };
    std::vector<std::string> before = environment();
    environs_read();
    EXPECT_EQ(environment(), before);
    // Linux lets a directory be opened for reading and fails at the read, so this takes another
    // path than the absent file above.
    std::filesystem::create_directories(d.path() / "lib" / "environs");
    environs_read();
    EXPECT_EQ(environment(), before);
}

TEST(Locale, FromEnvironment) {
    private_root site;
    temp_dir& d = site.root;
    locale_guard g;
    scoped_env dp("TVXDECPT", ",");
    scoped_env cur("TVXCURRENCY", "Lx");
    scoped_env df("TVXDATEFMT", "2");
    scoped_env yo("TVXYEAROFFSET", "-543x");
    scoped_env mo("TVXMONTHS", " Jan ,\tFeb");
    scoped_env wd("TVXWEEKDAYS", nullptr);
    scoped_env to("TVXTIMEOUT", "abc");
    // TVXWEEKDAYS is unset in the environment and given here, so the names can arrive only if
    // locale_init reads the site file before it evaluates the variables.
    d.write("lib/environs", "TVXWEEKDAYS=Su,Mo,Tu,We,Th,Fr,Sa\n");
    locale_init();
    // "Lx" gives its first character, and a decimal comma swaps the second and third characters of
    // the default "$.,1~-". The date format 2 replaces the 1.
    EXPECT_STREQ(locale_chars, "L,.2~-");
    // The number is read up to the first character that does not belong to it, so "-543x" gives
    // -543. "abc" has no digits, and the time-out below becomes 0.
    EXPECT_EQ(year_offset, -543);
    EXPECT_STREQ(month_names[0], "Jan");
    EXPECT_STREQ(month_names[1], "Feb");
    // A list that is too short leaves the remaining months empty instead of keeping their former
    // names.
    for (int i = 2; i < 12; ++i) EXPECT_STREQ(month_names[i], "") << i;
    EXPECT_STREQ(weekday_names[0], "Su");
    EXPECT_STREQ(weekday_names[6], "Sa");
    EXPECT_EQ(input_timeout_minutes, 0);
}

TEST(Locale, UnchangedByUnknownValues) {
    temp_dir d;
    locale_guard g;
    scoped_env t("TALVEX", d.str().c_str());
    scoped_env dp("TVXDECPT", "x");
    scoped_env df("TVXDATEFMT", "7");
    scoped_env cur("TVXCURRENCY", "");
    scoped_env to("TVXTIMEOUT", "15");
    locale_from_env();
    // "x", "7" and the empty currency are ignored one by one, while the valid time-out beside them
    // still takes effect.
    EXPECT_STREQ(locale_chars, "$.,1~-");
    EXPECT_EQ(input_timeout_minutes, 15);
    {
        scoped_env dp2("TVXDECPT", ".");
        locale_from_env();
        EXPECT_STREQ(locale_chars, "$.,1~-");
    }
}
