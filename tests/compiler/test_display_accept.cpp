// A DISPLAY in the DETAIL or AFTER of a data grid that shows a field the screen's query selects
// is compiled as a read-only ACCEPT of the grid (the real tvxcompile on small sources; the
// table's bytes read through the shared layout definitions); the colour pair reader leaves a
// function-key ON to the ACCEPT.
#include "tests/compiler/statement_table.h"

namespace {

const std::string declarations =
    "field f pic x(5)\n"
    "object m type memory\n  record ma pic x(4) mn pic 9(3)v9 mc pic x(6) end-record\n  key is ma unique\n";

class display_accept : public compiled_table {
protected:
    bool compile_grid(const std::string& heading, const std::string& body, const std::string& kind = "data-grid") {
        return compile(declarations + "screen g\n" + kind + " occurs 5\n" + heading + "\ndetail\n" + body +
                       "\nend-screen\n");
    }
    // The ACCEPT and DISPLAY operations of a chain as letters A and D, an ACCEPT's VALIDATIONS
    // block in brackets after it.
    std::string shapes(uint32_t first) const {
        std::string s;
        for (uint32_t op : chain(first)) {
            int code = at(op)[OPR_OPCODE];
            if (code == OP_DISPLAY) s += 'D';
            if (code != OP_ACCEPT) continue;
            s += 'A';
            uint32_t d = be24(op, OPR_A);
            if (be16(op, OPR_W) >= ACD_VALIDATIONS + 3 && be24(d, ACD_VALIDATIONS))
                s += "[" + shapes(be24(d, ACD_VALIDATIONS)) + "]";
        }
        return s;
    }
    std::string shapes() const { return shapes(be24(entry("g"), PROC_DETAIL)); }
    std::vector<uint32_t> accepts() const {
        std::vector<uint32_t> out;
        for (uint32_t op : detail("g"))
            if (at(op)[OPR_OPCODE] == OP_ACCEPT) out.push_back(op);
        return out;
    }
    std::string literal(uint32_t chain) const {
        if (!chain || at(chain)[OPR_OPCODE] != OP_PUSH_TEXT_ITEM) return "?";
        uint16_t item = be16(chain, OPR_A_WORD);
        const unsigned char* items = at(header(OPH_TEXT_ITEMS));
        return text(get_be24(items + item * TXI_SIZE + TXI_TEXT));
    }
};

}  // namespace

// Which items of a screen become entries of the grid and which stay displays.
TEST_F(display_accept, OnlyLoneSelectedFieldsOfADataGridBecomeEntries) {
    struct {
        const char* what;
        std::string heading, body;
        const char* kind;
        const char* shapes;
    } cases[] = {
        {"a selected field", "select ma mn from m", "display ma @ 4, 2", "data-grid", "A"},
        {"a field the query does not select", "select ma from m", "display mn @ 4, 2", "data-grid", "D"},
        {"a program field", "select ma from m", "display f @ 4, 2", "data-grid", "D"},
        {"SELECT * selects every field of the object", "select * from m", "display mc @ 4, 2", "data-grid", "A"},
        {"the primary object's fields", "primary m", "display mn @ 4, 2", "data-grid", "A"},
        {"an expression", "select ma mn from m", "display mn + 1 @ 4, 2", "data-grid", "D"},
        {"a PROMPT", "select ma from m", "display ma @ 4, 2 prompt", "data-grid", "D"},
        {"a DIM item", "select ma from m", "display ma @ 4, 2 dim", "data-grid", "D"},
        {"a SCALE", "select ma mn from m", "display mn @ 4, 2 scale 2", "data-grid", "D"},
        {"a REVIEW screen", "select ma from m", "display ma @ 4, 2", "review", "D"},
        {"a later item of the statement follows on", "select ma mn from m", "display 'x' @ 4, 2 ma", "data-grid", "DD"},
        {"after a CONFIRM", "select ma mn from m", "accept mn @ 4, 2\nconfirm\nend-confirm\ndisplay ma @ 4, 20",
         "data-grid", "AD"},
        {"inside a VALIDATIONS block", "select ma mn from m",
         "accept mn @ 4, 2 validations\ndisplay ma @ 4, 20\nend-validations", "data-grid", "A[D]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(compile_grid(c.heading, c.body, c.kind)) << result.output;
        EXPECT_EQ(shapes(), c.shapes) << result.output;
    }
}

// The entry takes the item's position, size, picture, title, colours and appearance, is marked
// read-only, in the section and made from a DISPLAY, and joins the screen's chain of entries.
TEST_F(display_accept, TheEntryTakesTheItemsPlacesAndJoinsTheChain) {
    ASSERT_TRUE(compile_grid("select ma mn mc from m",
                             "accept ma @ 4, 2 title 'Code'\n"
                             "display mn @ 4, 10 pic zz9.9 title 'Qty' @ 3, 10 colour blue on red bold right inverse\n"
                             "display mc @ 4, 20 italic underline centre\n"
                             "accept f @ 4, 30"))
        << result.output;
    std::vector<uint32_t> ops = accepts();
    ASSERT_EQ(ops.size(), 4u) << result.output;
    uint32_t qty = be24(ops[1], OPR_A), name = be24(ops[2], OPR_A), last = be24(ops[3], OPR_A);
    EXPECT_EQ(be24(qty, ACD_PREV), ops[0]);
    EXPECT_EQ(be24(name, ACD_PREV), ops[1]);
    EXPECT_EQ(be24(last, ACD_PREV), ops[2]);

    EXPECT_EQ(be16(qty, ACD_FLAGS), 0x5080);
    EXPECT_EQ(be24(qty, ACD_FIELD), field("mn"));
    EXPECT_EQ(be24(qty, ACD_ROW), 4u);
    EXPECT_EQ(be24(qty, ACD_COL), 10u);
    EXPECT_EQ(text(be24(qty, ACD_PICTURE)), "zz9.9");
    EXPECT_EQ(be16(qty, ACD_WIDTH), 5);
    EXPECT_EQ(literal(be24(qty, ACD_TITLE)), "Qty");
    EXPECT_EQ(be24(qty, ACD_TITLE_ROW), 3u);
    EXPECT_EQ(be24(qty, ACD_TITLE_COL), 10u);
    EXPECT_NE(be24(qty, ACD_FG), 0u);
    EXPECT_NE(be24(qty, ACD_BG), 0u);
    EXPECT_EQ(be16(qty, ACD_LOOK), DPA_BOLD | DPA_RIGHT | DPA_INVERSE);
    EXPECT_EQ(be16(ops[1], OPR_W), ACD_BG + 3) << "the length reaches the colours";

    // Italic and underline are not kept; centring is.
    EXPECT_EQ(be16(name, ACD_FLAGS), 0x5080);
    EXPECT_EQ(be16(name, ACD_LOOK), DPA_CENTRE);
    EXPECT_EQ(be16(name, ACD_SIZEWORD), be16(field("mc"), FD_SIZEWORD));
    EXPECT_EQ(be16(name, ACD_WIDTH), 6);
    EXPECT_EQ(be16(ops[2], OPR_W), ACD_MIN_SIZE);
}

// The colour pair ends where a function-key block starts: ON DOWN-ARROW after a foreground is
// the ACCEPT's block, ON and a colour its background.
TEST_F(display_accept, AColourPairLeavesAFunctionKeyBlockToTheAccept) {
    ASSERT_TRUE(compile(declarations +
                        "screen s\ndetail\n"
                        "accept f @ 1, 1 colour blue on down-arrow\nset f = 'a'\nend-on\n"
                        "accept f @ 2, 1 colour blue on red on up-arrow\nend-on\n"
                        "end-screen\n"))
        << result.output;
    std::vector<uint32_t> ops;
    for (uint32_t op : detail("s"))
        if (at(op)[OPR_OPCODE] == OP_ACCEPT) ops.push_back(op);
    ASSERT_EQ(ops.size(), 2u);
    uint32_t a = be24(ops[0], OPR_A), b = be24(ops[1], OPR_A);
    EXPECT_NE(be24(a, ACD_FG), 0u);
    EXPECT_EQ(be24(a, ACD_BG), 0u);
    std::vector<uint32_t> keys = nodes(be24(a, ACD_KEYS));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(be16(keys[0], AKN_KEY), ACCK_DOWN_ARROW);
    EXPECT_NE(be24(b, ACD_BG), 0u);
    keys = nodes(be24(b, ACD_KEYS));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(be16(keys[0], AKN_KEY), ACCK_UP_ARROW);
}
