// The text built-ins. A table of 4GL expressions is compiled into one program by the real
// tvxcompile and run by the real tvxrun -b; each result comes back as a RETURNING value. Text
// results are returned between brackets, so that leading and trailing blanks show. Beside it,
// in-process checks of what a 4GL program cannot reach or see: texts without storage behind
// them, texts of the greatest length, and the calling convention on the stack.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bi_families.h"
#include "engine/builtins.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "tests/engine/engine_run.h"

namespace {

struct expr_case {
    const char* expr;
    std::string expected;  // a text between its brackets, a number as digits
};

// Fields every expression may use: long1000 holds 100 times "abcdefghij"; s is a string field
// holding X (NUL bytes after it); blank5 is never set (five blanks); hello10 holds hello.
const char* const prologue =
    "local field long1000 pic x(1000) s pic x(5) type string blank5 pic x(5) hello10 pic x(10)\n"
    "  i pic 9(4)\n"
    "  for i = 1 to 100\n"
    "    set long1000 = concat(sub_string(long1000, 1, i * 10 - 10), \"abcdefghij\")\n"
    "  end-for\n"
    "  set s = \"X\"\n"
    "  set hello10 = \"hello\"\n";

const std::vector<expr_case> text_cases = {
    // sub_string: positions from 1, a from below 1 is 1, a to below 1 or before from is empty
    {"sub_string(\"ABCDEF\", 2, 4)", "BCD"},
    {"sub_string(\"ABCDEF\", 0, 2)", "AB"},
    {"sub_string(\"ABCDEF\", 4, 99)", "DEF"},
    {"sub_string(\"ABC\", 5, 9)", ""},
    {"sub_string(\"ABC\", 2, 0)", ""},
    {"sub_string(\"ABC\", 1.5, 2.4)", "B"},
    {"sub_string(\"ABC\", -3, 1)", "A"},
    {"sub_string(\"ABC\", 0.6, 1)", "A"},
    {"sub_string(\"ABC\", 3, 3)", "C"},
    {"sub_string(\"ABC\", 4, 4)", ""},
    {"sub_string(\"ABC\", 2, 9999999999)", "BC"},
    {"sub_string(\"ABC\", 9999999999, 9999999999)", ""},
    {"sub_string(\" A B \", 2, 4)", "A B"},
    // justify: exactly the width, trailing white bytes dropped, leading ones kept
    {"justify(\"AB  \", 5)", "   AB"},
    {"right_justify(\"ABCDEF\", 3)", "DEF"},
    {"justify(\"AB\", -4)", ""},
    {"justify(\" AB\", 4)", "  AB"},
    {"justify(\" \", 3)", "   "},
    {"justify(\"AB\", 2.5)", " AB"},
    {"justify(concat(\"AB\", chr(9)), 3)", " AB"},
    {"justify(blank5, 2)", "  "},
    // left_justify: leading white bytes go, nothing is added
    {"left_justify(\"  AB \")", "AB "},
    {"left_justify(\"   \")", ""},
    {"left_justify(concat(chr(9), \" X\"))", "X"},
    {"left_justify(\"AB\")", "AB"},
    // concat: blanks kept, a piece ends at its first NUL byte
    {"concat(\"AB \", \"CD\")", "AB CD"},
    {"concat(\"A\", s, \"B\")", "AXB"},
    {"concat(\"B\", chr(0), \"C\")", "BC"},
    {"concat(blank5, \"|\")", "     |"},
    {"concat(\" A \")", " A "},
    // str_concat, string_concat: each piece without its trailing blanks, its leading ones kept
    {"string_concat(\"AB  \", \" CD  \")", "AB CD"},
    {"str_concat(\"AB  \", \" CD  \")", "AB CD"},
    {"str-concat(\"A \", s, \" B \", blank5)", "AX B"},
    {"strconcat(\"B\", chr(0), \"C \")", "BC"},
    // case: ASCII letters only; the accented letters of the 8-bit character set stay as they are
    {"upper_case(\"a1b\")", "A1B"},
    {"lower_case(\"AbC-Z\")", "abc-z"},
    {"upper_case(\"caf\xe9 \xe0 la cr\xe8me\")", "CAF\xe9 \xe0 LA CR\xe8ME"},
    {"lower_case(\"\xc9T\xc9 \xc0 PARIS\")", "\xc9t\xc9 \xc0 paris"},
    {"upper_case(blank5)", "     "},
    {"lower_case(sub_string(\"ABC\", 5, 9))", ""},
    // chr: the rounded number's low 8 bits
    {"chr(321)", "A"},
    {"chr(65.4)", "A"},
    {"chr(65.5)", "B"},
    {"concat(chr(233), chr(-23))", "\xe9\xe9"},
    // idx: the selector is rounded and clamped to the values
    {"idx(2, \"x\", \"y\", \"z\")", "y"},
    {"idx(0, \"x\", \"y\")", "x"},
    {"idx(7, \"x\", \"y\")", "y"},
    {"idx(1.5, \"x\", \"y\", \"z\")", "y"},
    {"idx(2.5, \"x\", \"y\", \"z\")", "z"},
    {"idx(-3, \"x\", \"y\")", "x"},
    {"idx(3, \"only\")", "only"},
};

const std::vector<expr_case> number_cases = {
    // ascii: the first byte; an empty text counts as a blank
    {"ascii(\"A\")", "65"},
    {"asc(\" A\")", "32"},
    {"ascii(sub_string(\"ABC\", 5, 9))", "32"},
    {"ascii(left_justify(\"   \"))", "32"},
    {"ascii_num(blank5)", "32"},
    {"ascii(chr(233))", "233"},
    {"ascii(lower_case(\"\xc9\"))", "201"},
    // str_len: without trailing white bytes
    {"str_len(\"AB  \")", "2"},
    {"string_length(\" \")", "0"},
    {"str_len(sub_string(\"ABC\", 5, 9))", "0"},
    {"str_len(concat(\"A\", chr(9)))", "1"},
    {"str_len(\" A\")", "2"},
    {"str_len(blank5)", "0"},
    {"str_len(long1000)", "1000"},
    // texts longer than a size word describes, up to the longest a built-in makes: 8000 bytes
    {"str_len(concat(long1000, long1000, long1000))", "3000"},
    {"ascii(sub_string(concat(long1000, long1000, long1000), 2047, 2047))", "103"},
    {"str_len(sub_string(concat(long1000, long1000, long1000), 2048, 3000))", "953"},
    {"ascii(sub_string(concat(long1000, long1000, long1000), 2999, 3000))", "105"},
    {"str_len(justify(\"AB\", 9000))", "8000"},
    {"str_len(justify(\"AB\", 9999999999))", "8000"},
    {"ascii(justify(\"AB\", 9000))", "32"},
    {"ascii(sub_string(justify(\"AB\", 9000), 7999, 8000))", "65"},
    {"str_len(upper_case(concat(long1000, long1000, long1000)))", "3000"},
    {"ascii(sub_string(upper_case(concat(long1000, long1000, long1000)), 2047, 2047))", "71"},
    {"ascii(sub_string(upper_case(concat(long1000, long1000, long1000)), 3000, 3000))", "74"},
    {"str_len(concat(justify(\"a\", 5000), long1000, long1000, long1000, long1000))", "8000"},
    {"ascii(sub_string(concat(justify(\"a\", 5000), long1000, long1000, long1000, long1000), 8000, 8000))", "106"},
    {"str_len(string_concat(justify(\"a\", 5000), long1000, long1000, long1000, long1000))", "8000"},
    {"str_len(left_justify(concat(justify(\"a\", 2500), long1000)))", "1001"},
    {"str_len(idx(2, \"x\", concat(long1000, long1000, long1000)))", "3000"},
    {"idx(2, 10, 20, 30)", "20"},
    // pattern: the position of the first match in the text taken as a line
    {"pattern(\"hello world\", \"wor\")", "7"},
    {"pattern(\"hello world\", \"xyz\")", "0"},
    {"pattern(\"hello world\", \"^wor\")", "0"},
    {"pattern(\"hello world\", \"^hel\")", "1"},
    {"pattern(\"hello world\", \"l*o\")", "3"},
    {"pattern(\"hello world\", \"d$\")", "11"},
    {"pattern(\"abc\", \"[b-c]\")", "2"},
    {"pattern(\"abc\", \"?c\")", "2"},
    {"pattern(s, \"X$\")", "1"},
    {"pattern(hello10, \"llo\")", "3"},
    {"pattern(\"hello\", hello10)", "0"},  // the pattern's own blanks count
    // reserved: the keyword's code, 0 for another word
    {"reserved(\"TODAY \")", std::to_string(keyword_lookup("today"))},
    {"reserved(\"Sub_String\")", std::to_string(keyword_lookup("sub_string"))},
    {"reserved(\"customer\")", "0"},
    {"reserved(\" \")", "0"},
};

std::string source_of_cases() {
    std::ostringstream src;
    src << "procedure main\nreturning\n";
    for (size_t i = 0; i < text_cases.size(); ++i) src << "  t" << i << " pic x(60)\n";
    for (size_t i = 0; i < number_cases.size(); ++i) src << "  n" << i << " pic s9(10)\n";
    src << prologue;
    for (size_t i = 0; i < text_cases.size(); ++i)
        src << "  set t" << i << " = concat(\"[\", " << text_cases[i].expr << ", \"]\")\n";
    for (size_t i = 0; i < number_cases.size(); ++i) src << "  set n" << i << " = " << number_cases[i].expr << "\n";
    src << "end-procedure\n";
    return src.str();
}

TEST(string_builtins, ExpressionsCompiledAndRunGiveTheirResults) {
    engine_root root;
    temp_dir src;
    std::string name = root.copy_program(src.write("strings.spl", source_of_cases()));
    ASSERT_EQ(root.compile(name), 0) << read_file(root.dir() + "/strings.err");
    run_result r = root.run("strings", {});
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream lines(r.params);
    std::string line;
    for (const expr_case& c : text_cases) {
        ASSERT_TRUE(std::getline(lines, line)) << c.expr;
        EXPECT_EQ(line, "[" + c.expected + "]") << c.expr;
    }
    for (const expr_case& c : number_cases) {
        ASSERT_TRUE(std::getline(lines, line)) << c.expr;
        EXPECT_EQ(line, c.expected) << c.expr;
    }
    EXPECT_FALSE(std::getline(lines, line));
}

// The stack as the compiled code leaves it: texts by address and length (a longer one as the
// built-ins leave it).
void push_text(const char* bytes, size_t length) {
    int at = ++expr_stack.top;
    expr_set_text(at, bytes, length, 'A');
}

void push_number(double v) {
    int at = ++expr_stack.top;
    expr_stack.value[at].number = v;
    expr_stack.size[at] = 0x4000;
    expr_stack.type[at] = 'N';
}

std::string top_text() {
    return std::string(expr_stack.value[expr_stack.top].text, expr_text_length(expr_stack.top));
}

TEST(string_builtins, EveryCodeOfTheFamilyHasARoutine) {
    for (int code : {6, 7, 13, 40, 45, 48, 64, 68, 69, 85, 86, 87, 97}) {
        EXPECT_NE(bi_strings(code), nullptr) << code;
        EXPECT_EQ(bi_family(code), bi_strings(code)) << code;
    }
    for (int code : {0, 1, 8, 84, 94, 202, 203}) EXPECT_EQ(bi_strings(code), nullptr) << code;
}

// A text of length 0 with nothing behind it (the sanitizer build sees any read of it).
TEST(string_builtins, AsciiOfATextWithoutBytesIsABlankAndReadsNothing) {
    std::unique_ptr<char[]> nothing(new char[0]);
    expr_stack.top = -1;
    push_number(7);  // below the call: stays
    push_text(nothing.get(), 0);
    bi_dispatch(6, 1);
    ASSERT_EQ(expr_stack.top, 1);
    EXPECT_EQ(expr_stack.value[1].number, 32.0);
    EXPECT_EQ(expr_stack.type[1], 'N');
    EXPECT_EQ(expr_stack.value[0].number, 7.0);
    expr_stack.top = -1;
}

// Texts of the greatest length a value holds: the copy takes exactly that much of the arena and
// reads nothing past the argument.
TEST(string_builtins, CaseOfTheLongestTextStaysWithinTextAndArena) {
    const size_t longest = 2047;
    std::unique_ptr<char[]> text(new char[longest]);
    for (size_t i = 0; i < longest; ++i) text[i] = static_cast<char>('a' + i % 26);
    for (int code : {97, 48}) {
        tmp_reset();
        expr_stack.top = -1;
        push_text(text.get(), longest);
        bi_dispatch(code, 1);
        ASSERT_EQ(expr_stack.top, 0);
        EXPECT_EQ(expr_stack.size[0], longest);
        EXPECT_EQ(tmp_in_use(), longest);
        std::string out = top_text();
        EXPECT_EQ(out[0], code == 97 ? 'A' : 'a');
        EXPECT_EQ(out[longest - 1], static_cast<char>((code == 97 ? 'A' : 'a') + (longest - 1) % 26));
    }
    // Four of them joined, and a width beyond the limit: cut to the longest text a built-in
    // makes. Its size word stays that of the longest text a size word describes, so that what
    // reads the size word takes its beginning; its whole length is beside the slot.
    tmp_reset();
    expr_stack.top = -1;
    for (int i = 0; i < 4; ++i) push_text(text.get(), longest);
    bi_dispatch(13, 4);
    EXPECT_EQ(expr_stack.size[0], longest);
    EXPECT_EQ(expr_text_length(0), EXPR_TEXT_MAX);
    EXPECT_EQ(tmp_in_use(), EXPR_TEXT_MAX);
    EXPECT_EQ(top_text(), (std::string(text.get(), longest) + std::string(text.get(), longest) +
                           std::string(text.get(), longest) + std::string(text.get(), longest))
                              .substr(0, EXPR_TEXT_MAX));
    expr_stack.top = -1;
    push_text("AB", 2);
    push_number(9000);
    bi_dispatch(69, 2);
    EXPECT_EQ(expr_stack.size[0], longest);
    EXPECT_EQ(expr_text_length(0), EXPR_TEXT_MAX);
    EXPECT_EQ(expr_stack.type[0], 'S');
    EXPECT_EQ(top_text(), std::string(EXPR_TEXT_MAX - 2, ' ') + "AB");
    // Another text in the same slot has its own length again.
    push_text("CD", 2);
    bi_dispatch(45, 1);
    EXPECT_EQ(expr_text_length(1), 2u);
    expr_stack.top = 0;
    push_text(expr_stack.value[0].text, longest);
    EXPECT_EQ(expr_text_length(1), 2047u) << "a text pushed by address has only its size word";
    expr_stack.top = -1;
    // After the reset the arena's bytes serve other texts: no slot keeps a whole length.
    push_text("AB", 2);
    push_number(9000);
    bi_dispatch(69, 2);
    tmp_reset();
    EXPECT_EQ(expr_text_length(0), longest);
    expr_stack.top = -1;
}

// Two long texts that differ only after their first 2047 bytes compare by their whole length.
TEST(string_builtins, LongTextsCompareByTheirWholeLength) {
    const std::string piece(2000, 'x');
    for (const char* last : {"y", "x"}) {
        tmp_reset();
        expr_stack.top = -1;
        push_text(piece.data(), piece.size());
        push_text(piece.data(), piece.size());
        bi_dispatch(13, 2);
        push_text(piece.data(), piece.size());
        push_text(piece.data(), piece.size() - 1);
        push_text(last, 1);
        bi_dispatch(13, 3);
        ASSERT_EQ(expr_stack.top, 1);
        EXPECT_EQ(expr_compare(CMP_EQUAL), *last == 'x' ? 1 : 0) << last;
        expr_stack.top = -1;
    }
    tmp_reset();
}

// str_concat on the stack as a call leaves it.
TEST(string_builtins, StringConcatCutsTrailingBlanksOfEachPiece) {
    struct {
        std::vector<std::string> pieces;
        std::string result;
    } cases[] = {
        {{"AB  ", " CD  "}, "AB CD"},
        {{"AB", std::string("X\0Y ", 4), "Z"}, "ABXZ"},
        {{"  ", "A\0\0", " B"}, "A B"},
        {{std::string(1500, 'a'), std::string(1500, 'b')}, std::string(1500, 'a') + std::string(1500, 'b')},
        {{std::string(5000, 'a') + "  ", std::string(5000, 'b')}, std::string(5000, 'a') + std::string(3000, 'b')},
    };
    for (const auto& c : cases) {
        expr_stack.top = -1;
        for (const std::string& p : c.pieces) push_text(p.data(), p.size());
        bi_dispatch(85, static_cast<int>(c.pieces.size()));
        ASSERT_EQ(expr_stack.top, 0);
        EXPECT_EQ(expr_stack.type[0], 'S');
        EXPECT_EQ(top_text(), c.result);
    }
    expr_stack.top = -1;
    tmp_reset();
}

// sub_string and left_justify address their argument; the others leave texts of their own.
TEST(string_builtins, CutsAreViewsOfTheArgument) {
    const char text[] = "  ABCDEF";
    expr_stack.top = -1;
    push_text(text, 8);
    push_number(4);
    push_number(6);
    bi_dispatch(87, 3);
    ASSERT_EQ(expr_stack.top, 0);
    EXPECT_EQ(expr_stack.value[0].text, text + 3);
    EXPECT_EQ(expr_stack.size[0], 3);
    expr_stack.top = -1;
    push_text(text, 8);
    bi_dispatch(45, 1);
    EXPECT_EQ(expr_stack.value[0].text, text + 2);
    EXPECT_EQ(expr_stack.size[0], 6);
    EXPECT_EQ(expr_stack.type[0], 'S');
    expr_stack.top = -1;
}

// idx hands on the selected value with its own size word and type letter.
TEST(string_builtins, IdxKeepsTheSelectedValueAsItIs) {
    expr_stack.top = -1;
    push_number(2);
    push_text("x", 1);
    int at = ++expr_stack.top;
    expr_stack.value[at].number = 45000;
    expr_stack.size[at] = 0x4080;
    expr_stack.type[at] = 'D';
    push_text("z", 1);
    bi_dispatch(40, 4);
    ASSERT_EQ(expr_stack.top, 0);
    EXPECT_EQ(expr_stack.value[0].number, 45000);
    EXPECT_EQ(expr_stack.size[0], 0x4080);
    EXPECT_EQ(expr_stack.type[0], 'D');
    expr_stack.top = -1;
}

}  // namespace
