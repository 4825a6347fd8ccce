// The language-file routines in process, on a real SQLite database: program entries, the colon
// form of display texts, trailing blanks, common translations and the texts never looked up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/files/rdbms_support.h"
#include "foundation/install.h"
#include "frontend/lang_files.h"
#include "tests/support/cases.h"
#include "tests/support/support.h"

namespace {

class lang_files : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_env talvex{"TALVEX", dir.str().c_str()};
    scoped_env database{"TVXDATABASE", "@lang"};
    scoped_env engine{"TVXDBENGINE", nullptr};
    scoped_env lang_dir{"TVXLANGDIR", (dir.str() + "/lang").c_str()};
    scoped_env language{"TVXLANGUAGE", "FR"};

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "lib");
        std::filesystem::create_directories(dir.path() / "lang");
        install_root();
        rdbms_reset();
        ASSERT_EQ(open_lang_files(), 1);
    }
    void TearDown() override {
        close_lang_files();
        rdbms_reset();
        install_root_reset();
    }
};

TEST_F(lang_files, ProgramsGetIdsInOrderAndKeepThem) {
    // Each system and source added in turn: the id it then has.
    using system_and_source = std::pair<const char*, const char*>;
    auto added = [](system_and_source p) {
        add_lang_program(p.first, p.second);
        return lang_program_id();
    };
    expect_results<system_and_source, int>(added, {
        {{"", "sales/prog.spl"}, 1},
        {{"sales", "/elsewhere/prog.op6"}, 1},     // the same pair
        {{"", "sales/invoices.spl"}, 2},
        {{"", "a\\b\\invoices.spl"}, 3},           // system b
        {{"b", "invoices"}, 3},
        {{"verylongsystemname", "c/invoices_and_more.spl"}, 4},  // both cut to 10 characters
        {{"verylongsy", "invoices_a"}, 4},
    });
    // Reopened, the files still hold the entries.
    ASSERT_EQ(open_lang_files(), 1);
    add_lang_program("", "sales/invoices.spl");
    EXPECT_EQ(lang_program_id(), 2);
}

TEST_F(lang_files, TranslationsWithTheColonFormTrailingBlanksAndCommonEntries) {
    add_lang_program("", "sales/prog.spl");
    struct {
        const char* text;
        char kind;
        const char* translation;  // stored with update_lang_text
        const char* shown;        // what insert_lang_text then gives
        bool known;               // the entry of an earlier case
    } cases[] = {
        {"Name   :", 'D', "Nom :", "Nom    :", false},
        {"Name:", 'D', "Nom :", "Nom :", true},
        {"Total  ", 'G', "Summe", "Summe  ", false},
        {"Total", 'G', "Summe", "Summe", true},
        {"Hello", 'M', "Salut", "Salut", false},
    };
    for (const auto& c : cases) {
        // Unknown: the text itself comes back, and it is entered without a translation.
        if (!c.known) {
            EXPECT_EQ(insert_lang_text(c.text, -1, c.kind), c.text) << c.text;
        }
        EXPECT_EQ(update_lang_text(c.text, -1, c.translation, -1, c.kind), 0) << c.text;
        EXPECT_STREQ(insert_lang_text(c.text, -1, c.kind), c.shown) << c.text;
    }
    // A translation stored while the program had none of its own is common to every program.
    add_lang_program("", "sales/other.spl");
    EXPECT_STREQ(insert_lang_text("Hello", -1, 'M'), "Salut");
    EXPECT_STREQ(insert_lang_text("Name   :", -1, 'D'), "Nom    :");
}

TEST_F(lang_files, TextsWithoutLettersOrLongerThanEightyAreNeverLookedUp) {
    add_lang_program("", "sales/prog.spl");
    std::string long_text(81, 'a');
    for (const std::string& text : {std::string("----"), std::string("12 34"), long_text}) {
        EXPECT_EQ(insert_lang_text(text.c_str(), -1, 'G'), text.c_str()) << text;
        EXPECT_EQ(update_lang_text(text.c_str(), -1, "x", -1, 'G'), -1) << text;
    }
    std::string eighty(80, 'a');
    EXPECT_EQ(update_lang_text(eighty.c_str(), -1, long_text.c_str(), -1, 'G'), -1);
    EXPECT_EQ(update_lang_text(eighty.c_str(), -1, "b", -1, 'G'), 0);
    EXPECT_STREQ(insert_lang_text(eighty.c_str(), -1, 'G'), "b");
    // Closed, nothing is converted.
    close_lang_files();
    EXPECT_EQ(insert_lang_text(eighty.c_str(), -1, 'G'), eighty.c_str());
    EXPECT_EQ(update_lang_text(eighty.c_str(), -1, "b", -1, 'G'), -1);
}

TEST_F(lang_files, SettingsDecideWhetherConversionIsActive) {
    struct {
        const char* dir;
        const char* code;
        int result;
    } cases[] = {
        {"", "FR", 0}, {nullptr, "FR", 0}, {"/tmp", "", 0}, {"/tmp", nullptr, 0},
        {"/tmp", "FREN", -1}, {"/tmp", "FR1", -1}, {"/tmp", "F-", -1},
    };
    for (const auto& c : cases) {
        scoped_env d("TVXLANGDIR", c.dir);
        scoped_env l("TVXLANGUAGE", c.code);
        EXPECT_EQ(open_lang_files(), c.result) << (c.dir ? c.dir : "-") << " " << (c.code ? c.code : "-");
        const char* hello = "Hello";
        EXPECT_EQ(insert_lang_text(hello, -1, 'G'), hello);
    }
}

}  // namespace
