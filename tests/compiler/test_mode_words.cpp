// Modes named by words: MODE's ICON clause takes named constants and refuses a second icon, and a
// CASE of a SWITCH names the built-in modes "next" and "prev", which are reserved words.
#include "tests/compiler/statement_table.h"

namespace {

// Compiles short sources through the inherited fixture and compares either the reported messages
// or the records left in the table. MODE's icon is read from one byte of the mode record, while a
// CASE value is reached by way of the SWITCH operation and its linked cases. Mode offsets serve as
// the expected CASE values, so they are looked up after the compile that produced them.
class mode_words : public compiled_table {};

}  // namespace

TEST_F(mode_words, IconTakesNamedConstants) {
    ASSERT_TRUE(compile_clean("mode m1 icon question_icon\nmode m2 icon is blank_icon\nmode m3 icon 254\n"
                              "procedure p\nend-procedure\n")) << result.output;
    // Both named constants become plain numbers in the same byte a literal uses. 254 is the
    // largest icon accepted, as the next test has 255 refused.
    EXPECT_EQ(at(mode("m1"))[MODE_ICON], 9);
    EXPECT_EQ(at(mode("m2"))[MODE_ICON], 10);
    EXPECT_EQ(at(mode("m3"))[MODE_ICON], 254);
}

TEST_F(mode_words, FaultyIconsGiveTheirDiagnostics) {
    // The icon 0 case shows that a stored zero cannot stand for "no icon yet". The ban on a second
    // icon also spans two statements naming one mode.
    const diagnostic_case cases[] = {
        {"second icon", "mode m1 icon 3 icon 5\n", {"ERROR  Duplicate or incompatible clause - 'icon'"}},
        {"second icon after icon 0", "mode m1 icon 0 icon 5\n", {"ERROR  Duplicate or incompatible clause - 'icon'"}},
        {"icon of an earlier statement", "mode find icon 3\nmode find icon 4\n",
         {"ERROR  Duplicate or incompatible clause - 'icon'"}},
        {"colour constant too large", "mode m1 icon red\n", {"ERROR  Numeric value invalid or out of range - 'red'"}},
        {"too large", "mode m1 icon 255\n", {"ERROR  Numeric value invalid or out of range - '255'"}},
        {"decimals", "mode m1 icon 2.5\n", {"ERROR  Numeric value invalid or out of range - '2.5'"}},
        {"a name", "mode m1 icon x\n", {"ERROR  Numeric-literal expected - 'x'"}},
        {"SECURITY takes no constants", "mode m1 security true\n", {"ERROR  Numeric-literal expected - 'true'"}},
    };
    expect_diagnostics(cases, [&](const std::string& s) { compile(s + "procedure p\nend-procedure\n"); });
}

TEST_F(mode_words, CaseNamesTheModesNextAndPrev) {
    ASSERT_TRUE(compile_clean("field n pic 9\nscreen s\ndetail\nswitch screen-mode\ncase next PREV\nset n = 1\n"
                              "case find show\nset n = 2\nend-switch\nend-screen\n")) << result.output;
    std::vector<uint32_t> ops = detail("s");
    ASSERT_FALSE(ops.empty());
    ASSERT_EQ(at(ops[0])[OPR_OPCODE], OP_SWITCH);
    // The cases are linked: OPR_B of the operation gives the first and OPR_B of that case the
    // next, while OPR_A heads a case's own values.
    uint32_t first_case = be24(ops[0], OPR_B);
    // Each case keeps its values in reverse source order.
    const struct { uint32_t c; std::vector<int32_t> modes; std::vector<uint16_t> sizes; } want[] = {
        {first_case, {static_cast<int32_t>(mode("prev")), static_cast<int32_t>(mode("next"))}, {0x2100, 0x2100}},
        {be24(first_case, OPR_B), {-1, static_cast<int32_t>(mode("find"))}, {0x2500, 0x2100}},
    };
    for (const auto& w : want) {
        std::vector<int32_t> modes;
        std::vector<uint16_t> sizes;
        for (uint32_t n : nodes(be24(w.c, OPR_A))) {
            // CASEV_VALUE is an offset to a 32-bit number, hence the second lookup. For "find
            // show" the reversed list gives -1 with size word 0x2500, then find's mode offset with
            // 0x2100.
            modes.push_back(get_be32(at(be24(n, CASEV_VALUE))));
            sizes.push_back(be16(n, CASEV_SIZEWORD));
        }
        EXPECT_EQ(modes, w.modes);
        EXPECT_EQ(sizes, w.sizes);
    }
    compile("field n pic 9\nscreen s\ndetail\nswitch screen-mode\ncase nothing\nset n = 1\nend-switch\nend-screen\n");
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"ERROR  Literal value expected - 'nothing'"});
}
