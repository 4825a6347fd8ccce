// The compiler's view of the built-in functions against the one table of built-in codes: every
// name of the table is found by the front end's lookup, every entry's code is in the table, and
// a call's result comes from the table, never from an earlier call.
#include "tests/frontend/expr_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/builtin_codes.h"
#include "foundation/keywords.h"
#include "frontend/builtin.h"

namespace {

constexpr bool VALUE = false;

}  // namespace

TEST(builtin_view, EveryNameOfTheTableIsFoundByTheFrontEndsLookup) {
    for (int code = 1; code <= BI_LAST; ++code) {
        const bi_entry* e = bi_code(code);
        if (!e) continue;
        SCOPED_TRACE(e->name);
        int32_t token = keyword_lookup(e->name);
        ASSERT_NE(token, 0) << "not a keyword";
        if (code == BI_CHAR) {
            // The front end tells "char" by its text and compiles it with an entry of its own.
            EXPECT_EQ(builtin_char_entry.code, BI_CHAR);
            continue;
        }
        const builtin_entry* view = builtin_find(token);
        ASSERT_NE(view, nullptr) << "no entry for the keyword";
        if (code == BI_STRING_CONCAT) {
            // The keyword table gives str_concat and string_concat the keyword of concat; the
            // front end tells them by their spelling and compiles them with an entry of its own.
            EXPECT_STREQ(bi_code(view->code)->name, "concat");
            EXPECT_EQ(builtin_string_concat_entry.code, BI_STRING_CONCAT);
            EXPECT_EQ(builtin_string_concat_entry.token, view->token);
        } else {
            EXPECT_EQ(view->code, code);
        }
    }
}

TEST(builtin_view, EveryEntryNamesACodeOfTheTable) {
    int entries = 0;
    for (const builtin_entry* e = builtin_table; e->token; ++e, ++entries)
        EXPECT_NE(bi_code(e->code), nullptr) << "entry " << entries << " code " << e->code;
    EXPECT_NE(bi_code(builtin_char_entry.code), nullptr);
    EXPECT_NE(bi_code(builtin_string_concat_entry.code), nullptr);
    EXPECT_GT(entries, 190);
}

TEST_F(expr_test, ACallsResultTypeDoesNotCarryIntoTheNextCall) {
    // idx takes the type of its first value; a call without values has the table's result.
    compile("idx(1, t)", VALUE);
    EXPECT_EQ(expr_type.alpha, 20);
    EXPECT_EQ(expr_type.letter, 'A');
    SetUp();
    compile("idx(1)", VALUE);
    EXPECT_EQ(diags(), "");
    EXPECT_EQ(expr_type.alpha, 0);
    EXPECT_EQ(expr_type.letter, 'N');
}
