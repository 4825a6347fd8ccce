// Customisation files: the grammar of list blocks, entry blocks and key lines (golden dumps),
// syntax messages with their line numbers, and the two forms: ".qsf" along TVXQSFPATH and
// enciphered ".zrd" files found through TVXZRDDIR and "zrd.index".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "foundation/cipher.h"
#include "platform/registry/keystore.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/screen_run.h"

namespace {

// The ".zrd" files are read with the built-in key: the machine tree is an empty one.
struct builtin_key {
    temp_dir machine;
    builtin_key() { ks_set_root_dir(ks_root::local_machine, machine.str()); }
    ~builtin_key() { ks_set_root_dir(ks_root::local_machine, ""); }
};

}  // namespace

TEST(custom_file, every_key_and_word_parses_to_the_golden_entries) {
    on_first_level level;
    shown_messages shown;
    load_custom_text(test_file("custom/orders.qsf").c_str(), "/sites/orders.qsf");
    expect_golden(dump_custom(custom_lists()), "custom/orders.dump");
    EXPECT_STREQ(custom_file_path(), "/sites/orders.qsf");
    // Only the two key-level messages: the second list of a field, and the scale with the path.
    EXPECT_EQ(shown.count("Invalid/unknown Screen Cust entry"), 0) << shown.text();
    EXPECT_EQ(shown.count("Screen cust: Can't have both allowed and disallowed for same field"), 1) << shown.text();
    EXPECT_EQ(shown.count("(line 25) Scaling factor invalid: /sites/orders.qsf"), 1) << shown.text();
}

TEST(custom_file, colour_and_attribute_words) {
    struct {
        const char* word;
        uint16_t colour;
    } colours[] = {{"red", 0xFC00}, {" white ", 0xFFFF}, {"255", 0xFC00}, {"16711680", 0x801F},
                   {"nosuch", 0},   {"-5", 0},           {"", 0},          {"65280", 0x83E0}};
    for (auto& c : colours) EXPECT_EQ(custom_colour(c.word), c.colour) << "'" << c.word << "'";
    EXPECT_EQ(custom_attrs(" bold , underline,left "), 0x20 | 0x80 | 0xC);
    EXPECT_EQ(custom_attrs("centre, right"), 0x4);  // "centre" is not a word of the list
    EXPECT_EQ(custom_attrs("prompt,data,fixed"), 0x1000 | 0x2000 | 0x800);
}

// The first syntax error of a load is shown with its line number (comments and blank lines
// counted); later ones are silent, and the rest of the file is still read.
TEST(custom_file, a_syntax_error_shows_one_message_with_its_line) {
    struct {
        const char* text;
        const char* message;  // "" for none
        const char* dump;
    } cases[] = {
        {"# comment\n\nscreen s\n{\n  accept\n  {\n    bogus = 1\n    nosuch = 2\n    name = a\n  }\n}\n",
         "(line 7) Invalid/unknown Screen Cust entry: bogus",
         "list 's'\n  entry kind 1\n    name 'a'\n"},
        {"screen\n{\n}\nmenu\n{\n}\n", "(line 1) Invalid/unknown Screen Cust entry: screen", "list ''\n"},
        {"screen s\n{\n  accept\n  {\n    suppress\n  }\n}\n", "(line 5) Invalid/unknown Screen Cust entry: ",
         "list 's'\n  entry kind 1\n"},
        {"screen s\n{\n  trigger\n  {\n    trigger_point = whenever\n    type = windows\n  }\n}\n",
         "(line 5) Invalid/unknown Screen Cust entry: whenever", "list 's'\n  entry kind 6\n    flags 0x50\n"},
        {"screen s\n  accept\n", "(line 2) Invalid/unknown Screen Cust entry: accept", "list 's'\n"},
        {"report r\n{\n}\n", "(line 1) Invalid/unknown Screen Cust entry: report r", ""},
        // A file that ends inside a list block keeps it, without the block's finish: no ACCEPT
        // entry is made for the trigger's field.
        {"screen s\n{\n  trigger\n  {\n    name = f\n    trigger_point = before_accept\n    run = x\n  }\n", "",
         "list 's'\n  entry kind 6\n    name 'f'\n    flags 0x20000\n    run 'x'\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        on_first_level level;
        shown_messages shown;
        load_custom_text(c.text, "/x.qsf");
        EXPECT_EQ(dump_custom(custom_lists()), c.dump);
        if (*c.message) {
            EXPECT_EQ(shown.count("Invalid/unknown Screen Cust entry"), 1) << shown.text();
            EXPECT_EQ(shown.count(c.message), 1) << shown.text();
        } else {
            EXPECT_EQ(shown.count("Invalid/unknown"), 0) << shown.text();
        }
    }
}

TEST(custom_file, a_default_that_names_a_field_is_a_reference) {
    struct {
        const char* line;
        bool reference;
    } cases[] = {{"default = cust", true},         {"default = inv.cust[2]", true}, {"default = $total%", true},
                 {"default = 12.5", false},        {"default = -3", false},         {"default = 'cust'", false},
                 {"default = two words", false},   {"default = \"x\"\"y\"", false}};
    for (auto& c : cases) {
        custom_entry e;
        parse_custom_entry(&e, c.line);
        EXPECT_EQ((e.flags & CF_DEFAULT_REF) != 0, c.reference) << c.line;
        std::free(e.default_text);
    }
}

// --- The two forms, found for a real program -----------------------------------------------------

namespace {

// A compiled program in a private root; loading it reads its customisation.
struct custom_program {
    engine_root root;
    std::string op6;
    explicit custom_program(const std::string& source_name, const std::string& table_name = "") {
        std::string src = root.dir() + "/" + source_name;
        std::filesystem::copy_file(std::string(TVX_TEST_DATA) + "/custom/inv.spl", src);
        EXPECT_EQ(root.compile(src), 0);
        op6 = root.dir() + "/" + std::filesystem::path(source_name).stem().string() + ".op6";
        if (!table_name.empty()) {
            std::string renamed = root.dir() + "/" + table_name;
            std::filesystem::rename(op6, renamed);
            op6 = renamed;
        }
        engine_messages_register();
        set_level(first_level);
    }
    ~custom_program() { unload_table(first_level); }
    bool loaded = false;
    std::string load() {
        if (loaded) unload_table(first_level);
        loaded = true;
        EXPECT_EQ(load_program(op6.c_str(), 1, 0), 0);
        return dump_custom(custom_lists());
    }
};

const char* inv_text = "screen inv\n{\n  accept\n  {\n    name = part\n    allowed = 'A'\n  }\n}\n";

// Loading the program ends it with the fatal error `text`.
void expect_load_fatal(custom_program& p, const std::string& text) {
    try {
        p.load();
        ADD_FAILURE() << "no fatal error";
    } catch (const tidy_up_exit&) {
        EXPECT_EQ(hooks_seen.fatal_text, text);
    }
}

}  // namespace

TEST(custom_file, a_qsf_file_is_found_along_its_path) {
    custom_program p("inv.spl");
    temp_dir a, b;
    b.write("inv.qsf", inv_text);
    {
        scoped_env path("TVXQSFPATH", (a.str() + ";" + b.str()).c_str());
        scoped_env zrd("TVXZRDDIR", nullptr);
        EXPECT_EQ(p.load(), "list 'inv'\n  entry kind 1\n    name 'part'\n    flags 0x1000000\n    run ''A''\n");
        EXPECT_EQ(custom_file_path(), b.str() + "/inv.qsf");
    }
    // Without the setting the program has no customisation, and loading again replaces the lists.
    scoped_env path("TVXQSFPATH", nullptr);
    EXPECT_EQ(p.load(), "");
    EXPECT_EQ(custom_file_path(), nullptr);
}

// A file enciphered elsewhere deciphers to its known text: the key and the cipher of every
// installation that keeps the built-in key text.
TEST(custom_file, a_known_zrd_file_deciphers_to_its_text) {
    builtin_key key;
    std::string plain = test_file("custom/zrd/inv.txt");
    std::string fixture = std::string(TVX_TEST_DATA) + "/custom/zrd/inv.zrd";
    if (std::getenv("TVX_UPDATE_GOLDEN")) write_zrd(fixture, plain);
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(test_file("custom/zrd/inv.zrd"), plain);
    EXPECT_EQ(zrd_read(fixture.c_str(), "7"), plain);
}

TEST(custom_file, a_zrd_file_is_found_through_its_index_and_checked) {
    builtin_key key;
    temp_dir dir;
    write_zrd(dir.str() + "/zrd.index", "# site index\ninv.zrd,7\nOTHER.ZRD,3\ntvxinst.zrd,1\n# zrd.index,0\n");
    // The program's table has another name: the source name in its identification counts.
    custom_program p("inv.spl", "renamed.op6");
    scoped_env qsf("TVXQSFPATH", nullptr);
    scoped_env zrd("TVXZRDDIR", dir.str().c_str());
    zrd_index_forget();
    // Listed but missing: fatal.
    expect_load_fatal(p, "ZRD: Required file not present (inv.zrd) - aborting");
    // Present with the wrong check word (written for index value 8): fatal.
    write_zrd(dir.str() + "/inv.zrd", std::string(inv_text) + "# check: inv.zrd,8\n");
    expect_load_fatal(p, "ZRD: invalid ZRD file (inv.zrd) - aborting");
    write_zrd(dir.str() + "/inv.zrd", std::string(inv_text) + "# check: inv.zrd,7\n");
    EXPECT_EQ(p.load(), "list 'inv'\n  entry kind 1\n    name 'part'\n    flags 0x1000000\n    run ''A''\n");
    EXPECT_EQ(custom_file_path(), dir.str() + "/inv.zrd");
    std::string value;
    EXPECT_TRUE(zrd_index_lookup(dir.str().c_str(), "Other.zrd", value));
    EXPECT_EQ(value, "3");
    EXPECT_FALSE(zrd_index_lookup(dir.str().c_str(), "none.zrd", value));
    zrd_index_forget();
}

TEST(custom_file, a_zrd_setting_without_an_index_or_a_listing) {
    builtin_key key;
    temp_dir dir;
    custom_program p("inv.spl");
    scoped_env zrd("TVXZRDDIR", dir.str().c_str());
    zrd_index_forget();
    expect_load_fatal(p, "ZRD: Required ZRD index file missing (" + dir.str() + "/zrd.index)");
    zrd_index_forget();
    // An index that does not list the program: no customisation, and no file is looked for.
    write_zrd(dir.str() + "/zrd.index", "other.zrd,1\n# zrd.index,0\n");
    EXPECT_EQ(p.load(), "");
    zrd_index_forget();
    // An index whose own check word is wrong is refused.
    write_zrd(dir.str() + "/zrd.index", "inv.zrd,1\n");
    expect_load_fatal(p, "ZRD: invalid ZRD file (zrd.index) - aborting");
    zrd_index_forget();
}
