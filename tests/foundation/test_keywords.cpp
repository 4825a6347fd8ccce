/*
 * Checks the keyword table in both directions: a spelling goes through keyword_lookup() to a code,
 * keyword_token() reduces the code to a token, and keyword_name() turns the token back into a
 * word. Several spellings may share a token, so the way back gives the first spelling in table
 * order, not the one looked up. A lookup that finds nothing gives 0, which is why tokens start at
 * 1. The tests only read the table, so they can run in any order.
 */
#include "foundation/keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

TEST(Keywords, EveryWordFoundAndNamedBack) {
    std::map<int, std::string> first;  // token -> first name in table order
    for (int i = 0; i < keyword_count; ++i) {
        const keyword_entry& e = keyword_table[i];
        EXPECT_EQ(keyword_lookup(e.name), e.code) << e.name;
        // emplace() leaves an existing key alone, so the earliest spelling of a token stays. "!="
        // and "<>" both have 3000, and keyword_name(3000) must give "!=".
        first.emplace(keyword_token(e.code), e.name);
    }
    for (int i = 0; i < keyword_count; ++i) {
        const keyword_entry& e = keyword_table[i];
        const char* back = keyword_name(e.code);
        // Stops here on null, because the next line compares the pointer with a std::string, which
        // must not be done with a null pointer.
        ASSERT_NE(back, nullptr) << e.name;
        EXPECT_EQ(back, first[keyword_token(e.code)]) << e.name;
        EXPECT_EQ(keyword_token(keyword_lookup(back)), keyword_token(e.code)) << e.name;
    }
}

TEST(Keywords, TableShapeAndOrder) {
    // The entry just past keyword_count is an end marker. Its name "\x7f" sorts after the other
    // ASCII characters, and its code 0 is the same value a failed lookup gives.
    EXPECT_STREQ(keyword_table[keyword_count].name, "\x7f");
    EXPECT_EQ(keyword_table[keyword_count].code, 0);
    EXPECT_EQ(keyword_table_check(), nullptr);
    std::set<std::string> names;
    for (int i = 0; i < keyword_count; ++i) {
        // insert() reports false for a name already seen: synonyms may share a code, but a
        // spelling may stand in the table once.
        EXPECT_TRUE(names.insert(keyword_table[i].name).second) << keyword_table[i].name;
        int t = keyword_token(keyword_table[i].code);
        EXPECT_GT(t, 0);
        // The same upper limit shows in SpellingsAndSynonyms, where keyword_name(4851) finds
        // nothing.
        EXPECT_LE(t, 4850);
    }
}

// Pins the numeric codes themselves, flags included, so that renumbering the table shows up here.
// The low 16 bits are the token and the bits above are flags: 268435896 is 0x10000000 | 440, and
// 152178652 is 0x09120000 | 4060.
TEST(Keywords, FixedCodes) {
    struct {
        const char* word;
        int32_t code;
    } cases[] = {
        {"!=", 3000},        {"<>", 3000},        {"%", 3520},         {"%=", 3540},       {"(", 2370},
        {")", 3730},         {"*", 2780},         {"*=", 2790},        {"+", 3280},        {"+=", 3290},
        {",", 715},          {"-", 2700},         {"-=", 2710},        {"/", 1190},        {"/=", 1200},
        {"<", 2400},         {"less", 2400},      {"less_than", 2400}, {"<=", 2410},       {"=", 1510},
        {">", 1950},         {"greater", 1950},   {"greater_than", 1950}, {">=", 1960},    {"[", 2590},
        {"]", 3800},         {"{", 2380},         {"}", 3740},         {"@", 0x10000000 | 1056},
        {"count", 0x09100000 | 820}, {"sum", 0x09100000 | 4240}, {"avg", 0x09100000 | 350},
        {"average", 0x09100000 | 350}, {"max", 0x09100000 | 2630}, {"min", 0x09100000 | 2690},
        {"not", 2980},       {"between", 268435896}, {"and", 270532818}, {"or", 270535758},
        {"space", 152178652}, {"spaces", 152178652},
    };
    for (auto& c : cases) EXPECT_EQ(keyword_lookup(c.word), c.code) << c.word;
}

// An underscore may be left out or written as a hyphen, but a doubled underscore, a leading
// hyphen, a trailing extra letter or capitals make the word unknown.
TEST(Keywords, SpellingsAndSynonyms) {
    int32_t end_confirm = keyword_lookup("end_confirm");
    // If end_confirm itself were missing, its two rows below would compare 0 with 0 and pass.
    ASSERT_NE(end_confirm, 0);
    struct {
        const char* word;
        const char* same_as;  // null: not a keyword
    } cases[] = {
        {"endconfirm", "end_confirm"}, {"end-confirm", "end_confirm"}, {"data-base", "data_base"},
        {"nobell", "no_bell"},         {"no-prompt", "no_prompt"},     {"select", "select"},
        {"SELECT", nullptr},           {"end__menu", nullptr},         {"-select", nullptr},
        {"selectx", nullptr},          {"", nullptr},                  {"colour", "color"},
        {"centre", "center"},          {"are", "is"},                  {"descending", "desc"},
        {"unique", "distinct"},        {"numeric", "decimal"},         {"number", "decimal"},
        {"when", "where"},             {"rows", "line"},               {"picture", "pic"},
        {"fields", "define"},          {"proc", "procedure"},
    };
    for (auto& c : cases) {
        int32_t code = keyword_lookup(c.word);
        if (!c.same_as)
            EXPECT_EQ(code, 0) << c.word;
        else
            EXPECT_EQ(keyword_token(code), keyword_token(keyword_lookup(c.same_as))) << c.word;
    }
    EXPECT_STREQ(keyword_name(3000), "!=");
    EXPECT_STREQ(keyword_name(0x7FFF0000 | 3000), "!=");  // only the low 16 bits count
    EXPECT_EQ(keyword_name(0), nullptr);
    EXPECT_EQ(keyword_name(4851), nullptr);
    // The KW_ constants are bare tokens, so a looked-up code must lose its flags before it is
    // compared with one.
    EXPECT_EQ(KW_SELECT, keyword_token(keyword_lookup("select")));
    EXPECT_EQ(KW_NE, 3000);
}

// Spellings of one word share a token and its class flags; words that only look alike keep
// tokens of their own.
TEST(Keywords, SynonymGroups) {
    std::map<int, std::vector<const keyword_entry*>> by_token;
    for (int i = 0; i < keyword_count; ++i) by_token[keyword_token(keyword_table[i].code)].push_back(&keyword_table[i]);
    int groups = 0;
    for (auto& [token, entries] : by_token) {
        if (entries.size() < 2) continue;
        ++groups;
        // Compares whole codes, not tokens, so spellings of one word must agree in their flags
        // too.
        for (const keyword_entry* e : entries)
            EXPECT_EQ(e->code, entries.front()->code) << e->name << " and " << entries.front()->name;
    }
    // Giving a second spelling to a word that had one raises this count; adding a spelling to an
    // existing group does not.
    EXPECT_EQ(groups, 124);

    struct {
        const char* word;
        const char* other;
        bool same;
    } cases[] = {
        {"val", "num", true},
        {"gmt_date_time", "date_time", true},
        {"gmt_date_time", "gmt", false},
        {"gm_time", "gmt", true},
        {"char", "ascii_char", false},
        {"chr", "ascii_char", true},
        {"search_mode", "search", true},
        {"set_background_image", "set_background", true},
        {"get_field_value_alpha", "get_field_value", true},
        {"get_field_value_numeric", "get_field_value", false},
        {"no_hide", "always_show", true},
        {"always_add", "always_show", true},
        {"flashing", "blink", true},
        {"no_warnings", "no_title", true},
        {"returning", "return", true},
        {"tree_view", "tree_menu", true},
        {"current", "currency", true},
        {"save", "push", true},
        {"restore", "pop", true},
        {"prn", "csv", true},
        {"isam", "indexed", true},
        {"outer", "optional", false},
        {"outer", "oj", false},
    };
    for (auto& c : cases) {
        int32_t a = keyword_lookup(c.word), b = keyword_lookup(c.other);
        // Both words must exist, since two missing words would give the same token and look like
        // synonyms.
        ASSERT_NE(a, 0) << c.word;
        ASSERT_NE(b, 0) << c.other;
        EXPECT_EQ(keyword_token(a) == keyword_token(b), c.same) << c.word << " / " << c.other;
    }
    EXPECT_STREQ(keyword_name(keyword_lookup("outer")), "outer");
    EXPECT_STREQ(keyword_name(keyword_lookup("char")), "char");
    EXPECT_STREQ(keyword_name(keyword_lookup("returning")), "return");
}

// Zero means a match, otherwise the sign gives the order, with a prefix before the longer word.
// The first argument may lack an underscore that the second has, but may not have an extra one.
TEST(Keywords, CompareRules) {
    EXPECT_EQ(keyword_cmp("end_menu", "end_menu"), 0);
    EXPECT_EQ(keyword_cmp("endmenu", "end_menu"), 0);
    EXPECT_EQ(keyword_cmp("end__menu", "end_menu"), -1);
    EXPECT_LT(keyword_cmp("abc", "abd"), 0);
    EXPECT_GT(keyword_cmp("abd", "abc"), 0);
    EXPECT_GT(keyword_cmp("abcd", "abc"), 0);
    EXPECT_LT(keyword_cmp("ab", "abc"), 0);
}
