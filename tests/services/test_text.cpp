// The text toolkit of the API programs: key=value lists, pairs, words, the scanner and the
// growable array.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/grow_array.h"
#include "services/api/text.h"
#include "tests/support/cases.h"

namespace {

using pairs = std::vector<std::pair<std::string, std::string>>;

// The text of a buffer the toolkit made, which is then freed; "(none)" when it made none.
std::string taken(str_buf* b) {
    if (!b) return "(none)";
    // The string copies the text before sbuf_free releases it. The buffer must hold text here,
    // because a string cannot be built from a null pointer.
    std::string text = b->text;
    sbuf_free(b);
    return text;
}

// Parses into a list of its own and copies the pairs out in list order before the list is freed.
// The parser's return value is passed on only when the caller gives a place for it.
pairs parsed(const char* text, int* result = nullptr) {
    kv_list* l = kv_list_new();
    int r = parse_kv_list(l, text);
    if (result) *result = r;
    pairs out;
    for (int i = 0; i < kv_list_count(l); ++i) {
        kv_pair* p = kv_list_at(l, i);
        // Both texts must be non-null to become strings. The parser stores no pair with an empty
        // key or value, so none with a null text is expected here.
        out.emplace_back(p->key.text, p->value.text);
    }
    kv_list_free(l);
    return out;
}

struct list_case {
    const char* text;
    pairs expected;
};

TEST(KeyValueList, ParsesPairsAsWritten) {
    const list_case cases[] = {
        {"a=1,b='two',c=\"three\"", {{"a", "1"}, {"b", "two"}, {"c", "three"}}},
        {"  a = 1 ,  b = 'two'  , c =  \"three\"  ", {{"a", "1"}, {"b", "two"}, {"c", "three"}}},
        {"\ta\t=\t1\t,b=2", {{"a", "1"}, {"b", "2"}}},
        // The last pair's bare value, without blanks after it.
        {"first=x, last=bare value   ", {{"first", "x"}, {"last", "bare value"}}},
        // A quoted comma stays; text after the closing quote up to the comma is ignored.
        {"a=\"x, y\" junk, b=2", {{"a", "x, y"}, {"b", "2"}}},
        // Doubled quotes of either kind stand for one.
        {"a=\"say \"\"hi\"\"\", b='it''s'", {{"a", "say \"hi\""}, {"b", "it's"}}},
        // Empty values, bare or quoted, and empty keys are not stored.
        {"a=, b='', c=\"\", d=5", {{"d", "5"}}},
        {"=4", {}},
        {"program[0]=one, program[1]=two", {{"program[0]", "one"}, {"program[1]", "two"}}},
        {"no pair here", {}},
        {"a=1, trailing", {{"a", "1"}}},
    };
    // Comparing the vectors checks order and number as well, so a swapped or extra pair fails too.
    for (const list_case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
    // Starts at 0 so that the -1 expected for an empty text can only come from the parser.
    int r = 0;
    EXPECT_TRUE(parsed("", &r).empty());
    EXPECT_EQ(r, -1);
}

TEST(KeyValueList, LooksKeysUpInAnyCase) {
    kv_list* l = kv_list_new();
    ASSERT_EQ(parse_kv_list(l, "Host=broker, PORT=7001"), 0);
    for (const char* key : {"host", "HOST", "Host"}) {
        EXPECT_EQ(taken(kv_list_get(l, key)), "broker") << key;
    }
    EXPECT_EQ(taken(kv_list_get(l, "port")), "7001");
    // The beginning of a stored key is no match: "hos" does not find "Host".
    EXPECT_EQ(kv_list_get(l, "hos"), nullptr);
    EXPECT_EQ(kv_list_get(l, ""), nullptr);
    // Fetching copies from the cursor on.
    kv_pair* got[4] = {};
    // The fetch starts at the cursor, so that is put back on the first pair. With room for four,
    // the call returns 2, the number stored.
    kv_list_rewind(l);
    EXPECT_EQ(kv_list_fetch(l, 4, got), 2);
    EXPECT_STREQ(got[1]->key.text, "PORT");
    // The cursor is now past the last pair. Passing got + 2 keeps the first two pointers, which
    // are still to be freed.
    EXPECT_EQ(kv_list_fetch(l, 4, got + 2), 0);
    // The fetched pairs are copies owned by the caller, so freeing the list does not cover them.
    kv_pair_free(got[0]);
    kv_pair_free(got[1]);
    kv_list_free(l);
}

TEST(KeyValueList, WriterDoublesQuotesAndIndexesKeys) {
    kv_list* l = kv_list_new();
    kv_list_add(l, "type", "attach");
    kv_list_add_indexed(l, "program", 0, "say \"\"hi\"\"");
    kv_list_add_indexed_int(l, "min", 0, 2);
    kv_list_add_int(l, "max-con", 20);
    // Numbers are written in quotes like texts, and the pairs keep the order they were added in.
    // The value given with doubled quotes comes out doubled once, not twice.
    EXPECT_EQ(taken(kv_list_format(l)), "type=\"attach\", program[0]=\"say \"\"hi\"\"\", min[0]=\"2\", max-con=\"20\"");
    kv_list_free(l);
}

TEST(KeyValuePair, StoresQuotesReducedAndNamesWithoutIndex) {
    // Quotes are reduced two at a time from the left: four become two, three become two (one pair
    // and one left over), and a single one stays.
    struct {
        const char* value;
        const char* stored;
    } cases[] = {{"a\"\"b", "a\"b"}, {"a''b", "a'b"}, {"\"\"\"\"", "\"\""}, {"'''", "''"}, {"x\"y", "x\"y"}};
    for (auto& c : cases) {
        kv_pair p;
        ASSERT_EQ(kv_pair_set(&p, "k", c.value), 0);
        EXPECT_STREQ(p.value.text, c.stored) << c.value;
        // The pair is a local variable, so its two buffers are cleared one by one instead of
        // giving it to kv_pair_free.
        sbuf_clear(&p.key);
        sbuf_clear(&p.value);
    }
    kv_pair p;
    EXPECT_EQ(kv_pair_set(&p, "", "v"), 0);
    EXPECT_EQ(p.key.text, nullptr);
    EXPECT_EQ(kv_pair_set(nullptr, "k", "v"), -1);
    struct {
        const char* key;
        const char* base;
    } keys[] = {{"program[0]", "program"}, {"  api[12]", "api"}, {"version", "version"}, {"[x]", "[x]"}};
    // Leading blanks and the bracketed index are dropped, but a bracket in first place has no name
    // before it, so "[x]" stays whole.
    for (auto& k : keys) {
        EXPECT_EQ(taken(key_base_name(k.key)), k.base) << k.key;
    }
    EXPECT_EQ(key_base_name("   "), nullptr);
}

TEST(WordCompare, EqualityIsExactAndCaseBlind) {
    using words = std::pair<const char*, const char*>;
    // Only zero or non-zero is looked at, so the sign of word_cmp for unequal words is not
    // covered.
    expect_results<words, bool>([](words w) { return word_cmp(w.first, w.second) == 0; }, {
        {{"call", "CALL"}, true}, {{"Check-Compatible", "check-compatible"}, true}, {{"", ""}, true},
        // An empty or missing text equals no other word.
        {{"", "call"}, false},    {{"call", ""}, false},    {{nullptr, "call"}, false},
        {{"call", nullptr}, false}, {{"cal", "call"}, false}, {{"calls", "call"}, false},
    });
}

TEST(TextScanner, MatchesQuotesAndParentheses) {
    // From the first character: the closing character found, where the scan then stands.
    struct {
        const char* text;
        int (*find)(text_scan*, char);
        char close;
        int found;
        int pos;  // -1: at the end
    } cases[] = {
        {"(a=(b), c) tail", scan_match, ')', 1, 9},
        {"(never closed", scan_match, ')', 0, -1},
        {"\"ab\"  \"cd\" rest", scan_quoted, '"', 1, 9},
    };
    for (auto& c : cases) {
        text_scan* s = scan_new(c.text);
        scan_next(s);
        // In the first text the inner pair closes at 5 and is passed over; the outer one closes at
        // 9. In the third, the quote at 3 is followed by blanks and another quoted part, so the
        // scan goes on to the quote at 9.
        EXPECT_EQ(c.find(s, c.close), c.found) << c.text;
        if (c.pos < 0) {
            EXPECT_TRUE(scan_at_end(s)) << c.text;
        } else {
            EXPECT_EQ(s->pos, c.pos) << c.text;
        }
        scan_free(s);
    }
    text_scan* s = scan_new("  word");
    scan_skip_blanks(s);
    EXPECT_EQ(scan_current(s), 'w');
    EXPECT_EQ(scan_mark(s), 0);
    scan_to_end(s);
    // Steps back from the end onto the "d", since the slice runs from the mark at "w" through the
    // character the scan stands on.
    scan_prev(s);
    EXPECT_EQ(taken(scan_slice(s)), "word");
    scan_free(s);
}

TEST(StringBuffer, GrowsToTheSizeNeeded) {
    str_buf* b = sbuf_new_empty();
    EXPECT_EQ(sbuf_append_char(b, 'a'), 0);
    // One character and the terminating zero; after "bcd" is added, four and the zero make 5.
    EXPECT_EQ(b->capacity, 2);
    EXPECT_EQ(sbuf_append_char(b, 0), -1);
    EXPECT_EQ(sbuf_append(b, "bcd"), 0);
    EXPECT_EQ(b->capacity, 5);
    EXPECT_STREQ(b->text, "abcd");
    EXPECT_EQ(sbuf_set_sized(10, b, "XY"), 0);
    // The size asked for is kept, although "XY" needs only 3.
    EXPECT_EQ(b->capacity, 10);
    sbuf_lower(b);
    EXPECT_STREQ(b->text, "xy");
    sbuf_free(b);
    EXPECT_EQ(sbuf_new(0), nullptr);
    EXPECT_EQ(substring_new("abc", 3, 1), nullptr);
    EXPECT_EQ(taken(unenclose("(abc)", '(', ')')), "abc");
    // Nothing between the parentheses gives no buffer at all, not an empty one.
    EXPECT_EQ(unenclose("()", '(', ')'), nullptr);
}

TEST(GrowArray, GrowsByItsStepAndShrinksBack) {
    grow_array* a = array_new(10, sizeof(int), 5);
    ASSERT_NE(a, nullptr);
    // The array copies each item, so passing the address of the loop variable is enough.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(array_append(a, &i), 0);
    EXPECT_EQ(a->room, 10);
    int v = 10;
    ASSERT_EQ(array_append(a, &v), 0);
    // The eleventh item does not fit in 10, so the room grows by the step of 5.
    EXPECT_EQ(a->room, 15);
    v = 99;
    ASSERT_EQ(array_insert(a, &v, 0), 0);
    EXPECT_EQ(*static_cast<int*>(array_item(a, 0)), 99);
    EXPECT_EQ(*static_cast<int*>(array_item(a, 11)), 10);
    ASSERT_EQ(array_delete(a, 0), 0);
    EXPECT_EQ(a->count, 11);
    // Eleven items still need more than 10 places, so the room stays at 15. The next delete leaves
    // ten, and one step is given back.
    EXPECT_EQ(a->room, 15);
    ASSERT_EQ(array_delete(a, 10), 0);
    EXPECT_EQ(a->count, 10);
    EXPECT_EQ(a->room, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*static_cast<int*>(array_item(a, i)), i);
    array_destroy(a);
    // Destroying empties the array but leaves the structure usable: an append is refused with 1,
    // an item is null, and array_free is still due.
    EXPECT_EQ(array_append(a, &v), 1);
    EXPECT_EQ(array_item(a, 0), nullptr);
    array_free(a);
}

}  // namespace
