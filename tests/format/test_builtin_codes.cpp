// The table of built-in codes: one name per code, results of a known type whose size words fit
// it, and the codes other code names.
#include "format/builtin_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(BuiltinCodes, EveryCodeHasItsOwnNameAndASoundResult) {
    std::set<std::string> names;
    int codes = 0;
    for (int code = 0; code <= BI_LAST; ++code) {
        SCOPED_TRACE(code);
        const bi_entry* e = bi_code(code);
        if (!e) continue;
        ++codes;
        EXPECT_TRUE(names.insert(e->name).second) << e->name << " names two codes";
        bool numeric = (e->size & 0x7800) != 0;
        switch (e->result) {
            case 'N': case 'D': case 'T': case 'J': EXPECT_TRUE(numeric) << e->name; break;
            case 'A': case 'S': EXPECT_TRUE(!numeric && e->size > 0) << e->name; break;
            case 0: EXPECT_EQ(e->size, 0) << e->name; break;  // the argument's type
            default: ADD_FAILURE() << e->name << " has result " << int(e->result);
        }
    }
    EXPECT_EQ(codes, 200);
    // Codes that are not built-in functions.
    for (int code : {-1, 0, 118, 122, BI_LAST + 1}) EXPECT_EQ(bi_code(code), nullptr) << code;
}

TEST(BuiltinCodes, NamedCodes) {
    EXPECT_STREQ(bi_code(BI_CHAR)->name, "char");
    EXPECT_STREQ(bi_code(BI_PAGE_NO)->name, "page_no");
    EXPECT_STREQ(bi_code(BI_DRILL_DOWN_LEVEL)->name, "drill_down_level");
    for (int code = BI_OLE_FIRST - 1; code <= BI_OLE_LAST + 1; ++code) {
        bool ole = std::strncmp(bi_code(code)->name, "ole_", 4) == 0;
        EXPECT_EQ(ole, code >= BI_OLE_FIRST && code <= BI_OLE_LAST) << code;
    }
}
