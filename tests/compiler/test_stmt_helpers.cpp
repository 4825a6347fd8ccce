#include "compiler/stmt_helpers.h"

#include <gtest/gtest.h>

#include <string>

TEST(StmtHelpers, CheckNameClassifiesAndFolds) {
    struct Case {
        const char* name;
        int result;
        const char* folded;
    };
    const Case cases[] = {
        {"Cust-Name", 0, "cust-name"}, {"", 1, ""},         {"a.b", 2, "a.b"},
        {"123", 3, "123"},             {"select", 4, "select"}, {"$Total%", 0, "$total%"},
    };
    for (const auto& c : cases) {
        std::string buf = c.name;
        EXPECT_EQ(check_name(buf.data()), c.result) << c.name;
        EXPECT_EQ(buf, c.folded) << c.name;
    }
}

TEST(StmtHelpers, FieldWidthByTypeAndSizeWord) {
    struct Case {
        int type;
        uint16_t size;
        int flag;
        int width;
    };
    const Case cases[] = {
        {'D', 0x2080, 0, 11},
        {'J', 0x2100, 0, 20},
        {'T', 0x2100, 0, 8},
        {'A', 30, 0, 30},
        {'N', 0x2000 | (7 << 5) | 2 | 0x0400, 0, 11},  // 7 digits, 2 decimals, signed
        {'N', 0x2000 | (7 << 5) | 2 | 0x0400, '1', 12},
        {'N', 0x2000 | (5 << 5), 0, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(field_width(c.type, c.size, c.flag), c.width) << c.type;
}

TEST(StmtHelpers, IsTypeMatchesLetters) {
    EXPECT_TRUE(is_type(30, 'A'));
    EXPECT_FALSE(is_type(0x2000 | 5 << 5, 'A'));
    EXPECT_TRUE(is_type(0x2080, 'D'));
    EXPECT_TRUE(is_type(0x2100, 'T'));
    EXPECT_TRUE(is_type(0x1000 | 5 << 5, 'Z'));
    EXPECT_TRUE(is_type(1, 'X'));
    EXPECT_FALSE(is_type(1, 'Q'));
}
