// The query records a SELECT block compiles into, read back from the table the real compiler
// wrote: the key ranges of WHERE clauses, join rings, aggregates, sections and the checks of
// the heading.
#include <cstdio>

#include "foundation/value.h"
#include "tests/compiler/statement_table.h"

namespace {

const char* const objects_source =
    "object t type memory\n  record a pic 9(4) b pic 9(4) s pic x(4) end-record\n  key is a unique\n"
    "object u type memory\n  record k pic 9(4) v pic 9(4) end-record\n  key is k unique\n"
    "field h pic 9(4)\nfield tot pic 9(8)\n";

// Each helper works on offsets into the compiled table, not on pointers, and an offset of 0 means
// none or the end of a chain. A test compiles a block with select_op, goes from the operation to
// its query record with query, picks a field with entry and turns that field's key ranges into
// text with ranges.
class query_records : public compiled_table {
protected:
    // Compiles one SELECT block in a procedure; the offset of its SELECT operation.
    uint32_t select_op(const std::string& heading, const std::string& sections = "detail\n") {
        // The heading gets its newline here, but the sections text must bring its own after its
        // last line, because end-select is joined straight onto it. An empty sections text is
        // allowed and gives a block with no section at all.
        std::string src = std::string(objects_source) + "procedure p\n" + heading + "\n" + sections + "end-select\n" +
                          "end-procedure\n";
        // A failed compile gives 0 and leaves the messages in result.output. Tests of faulty
        // headings therefore ignore the returned offset and read the output.
        if (!compile(src)) return 0;
        uint32_t e = find_in(header(OPH_PROCS), PROC_NEXT, PROC_NAME, "p");
        // Only the procedure's own chain is followed. The operations of the sections hang from the
        // SELECT operation itself and are not visited, and the first SELECT found is the one
        // returned.
        for (uint32_t op = e ? be24(e, PROC_DETAIL) : 0; op; op = be24(op, OPR_NEXT))
            if (at(op)[OPR_OPCODE] == OP_SELECT) return op;
        return 0;
    }
    uint32_t query(uint32_t op) const { return be24(op, OPR_A); }
    std::string field_name(uint32_t entry) const { return text(be24(be24(entry, SF_FIELD), FD_NAME)); }
    // The field entry read from the object with that number (-1: any), 0 when none.
    uint32_t entry(uint32_t q, const std::string& name, int object = -1) const {
        // The first entry that fits wins. With an object number given, an entry without a from
        // record never matches, so the number also tells apart entries that have the same field
        // name.
        for (uint32_t e = be24(q, SD_FIELDS); e; e = be24(e, SF_NEXT)) {
            uint32_t from = be24(e, SF_FROM);
            if (field_name(e) == name && (object < 0 || (from && be16(from, FROM_POSITION) == object))) return e;
        }
        return 0;
    }
    // The value a bound's operand gives: a literal's value, or ":name" for a host field.
    std::string operand(uint32_t op) const {
        // A host field's operand leads to a field entry through OPR_B, whereas a literal's operand
        // leads to its bytes through OPR_A, so the opcode has to be tested before either is read.
        if (at(op)[OPR_OPCODE] == OP_PUSH_SELECT_FIELD) return ":" + field_name(be24(op, OPR_B));
        uint16_t size = be16(op, OPR_W);
        // With none of these bits set, the size word is a plain byte count and the literal is
        // copied as text. Otherwise the same word tells num_unpack how the number is packed.
        if (!(size & 0x7800)) return std::string(reinterpret_cast<const char*>(at(be24(op, OPR_A))), size);
        double v = 0;
        num_unpack(at(be24(op, OPR_A)), size, &v);
        char buf[32];
        // %g drops trailing zeros, so 5 prints as "5" and 2.5 as "2.5". The expected strings in
        // the tests depend on this form.
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    // The range list as text: each range in braces, each bound its relation letters and value.
    std::string ranges(uint32_t e) const {
        std::string out;
        // No list at all gives an empty string, while a range without bounds gives "{}". The tests
        // tell the two apart: "a <> 5" has no list, but "a >= 1 or a <= 5" has one range that
        // limits nothing.
        for (uint32_t r = be24(e, SF_RANGES); r; r = be24(r, RD_NEXT)) {
            out += "{";
            for (uint32_t b = be24(r, RD_BOUNDS); b; b = be24(b, BD_NEXT)) {
                uint16_t f = be16(b, BD_FLAGS);
                // The letters are added in a fixed order, so less-or-equal always reads "<=" and
                // greater-or-equal ">=", whichever way the source put the comparison.
                std::string rel = std::string(f & REL_LESS ? "<" : "") + (f & REL_GREATER ? ">" : "") +
                                  (f & REL_EQUAL ? "=" : "");
                // Bounds are parted by one space, with none before the first: a between 2 and 6
                // comes out as "{>=2 <=6}".
                out += (b == be24(r, RD_BOUNDS) ? "" : " ") + rel + operand(be24(b, BD_OPERAND));
            }
            out += "}";
        }
        return out;
    }
};

}  // namespace

TEST_F(query_records, KeyRangesOfWhereClauses) {
    struct range_case {
        const char* where;
        const char* field;
        const char* ranges;
        uint16_t flags;  // of 0x0200 exact and 0x0800 host bound
    };
    // AND narrows a range and OR adds one: "a > 1 and (a < 4 or a > 8)" becomes {>1 <4} and {>1
    // >8}, and the second shrinks to {>8}. Alternatives come out in ascending order, so 2 or 1
    // lists 1 first. An OR with another field leaves no range, as a row with b = 2 may hold any a.
    // Since a holds whole numbers, none equals 2.5, so >= 2.5 and > 2.5 admit the same values.
    const std::vector<range_case> cases = {
        {"a = 5", "a", "{>=5 <=5}", 0x0200},
        {"a > 3 and a < 10", "a", "{>3 <10}", 0},
        {"a > 3 and a > 7", "a", "{>7}", 0},
        {"a = 2 or a = 1", "a", "{>=1 <=1}{>=2 <=2}", 0},
        {"a >= 1 or a <= 5", "a", "{}", 0},
        {"a = 1 or b = 2", "a", "", 0},
        {"a = 1 or b = 2", "b", "", 0},
        {"a <> 5", "a", "", 0},
        {"a >= 2.5", "a", "{>2.5}", 0},
        {"a < 2.5", "a", "{<=2.5}", 0},
        {"5 < a", "a", "{>5}", 0},
        {"a = :h", "a", "{>=:h <=:h}", 0x0a00},
        {"a > 1 and (a < 4 or a > 8)", "a", "{>1 <4}{>8}", 0},
        {"a + 1 = 5", "a", "", 0},
        {"a between 2 and 6", "a", "{>=2 <=6}", 0},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.where);
        // Both a and b are selected, so each has an entry to look up even when the condition
        // leaves it without ranges.
        uint32_t op = select_op(std::string("select a b from t where ") + c.where);
        ASSERT_NE(op, 0u) << result.output;
        uint32_t e = entry(query(op), c.field);
        ASSERT_NE(e, 0u);
        EXPECT_EQ(ranges(e), c.ranges);
        // The mask keeps just the two bits the case table describes, 0x0200 and 0x0800, so other
        // bits of the entry, such as the selected bit, cannot upset the comparison.
        EXPECT_EQ(be16(e, SF_FLAGS) & 0x0a00, c.flags);
    }
}

TEST_F(query_records, TooManyAlternativesLeaveTheFieldWithoutRanges) {
    // The two counts stand on either side of the limit: 99 alternatives are still kept, 100 are
    // too many.
    for (int n : {99, 100}) {
        SCOPED_TRACE(n);
        std::string where = "a = 0";
        // The first alternative is already in the string, so the loop adds n - 1 more. The values
        // go up in steps of two (0, 2, 4, up to 196 for n = 99), all different, so no two
        // alternatives can fall together and n of them must give n ranges.
        for (int i = 1; i < n; ++i) where += "\n  or a = " + std::to_string(i * 2);
        uint32_t op = select_op("select a b from t where " + where);
        // Going over the limit is only a warning. The block must still compile, so an operation is
        // expected for both counts.
        ASSERT_NE(op, 0u) << result.output;
        bool warned = result.output.find("Range expressions too complicated to optimise - 'a'") != std::string::npos;
        EXPECT_EQ(warned, n > 99) << result.output;
        int ranges_count = 0;
        for (uint32_t r = be24(entry(query(op), "a"), SF_RANGES); r; r = be24(r, RD_NEXT)) ++ranges_count;
        // Past the limit the whole list is dropped, not just the alternative that was one too
        // many. A shortened list would wrongly leave out rows that the condition accepts.
        EXPECT_EQ(ranges_count, n > 99 ? 0 : n);
    }
}

// The condition gives a value to k alone, and the join carries it over to a. The ring is a
// circular chain through SF_RING: with two joined fields each entry points to the other, and both
// hold the same range list offset, so a change made through one is seen through the other.
TEST_F(query_records, AJoinedFieldSharesItsPartnersRange) {
    uint32_t op = select_op("select a v from t u where a = k and k = 5");
    ASSERT_NE(op, 0u) << result.output;
    uint32_t a = entry(query(op), "a"), k = entry(query(op), "k");
    ASSERT_TRUE(a && k);
    EXPECT_EQ(be24(a, SF_RING), k);
    EXPECT_EQ(be24(k, SF_RING), a);
    EXPECT_EQ(ranges(a), "{>=5 <=5}");
    EXPECT_EQ(be24(a, SF_RANGES), be24(k, SF_RANGES)) << "one list for the ring";
    EXPECT_TRUE(be16(a, SF_FLAGS) & 0x0200);
}

// With an OR, a row may qualify through v = 1 while a and k differ, so the equality cannot serve
// as a join. An unjoined entry is a ring of one that points to itself, not to 0, so code that
// walks a ring must stop on coming back to its start.
TEST_F(query_records, AnOrLeavesNoJoin) {
    uint32_t op = select_op("select a v from t u where a = k or v = 1");
    ASSERT_NE(op, 0u) << result.output;
    uint32_t a = entry(query(op), "a");
    EXPECT_EQ(be24(a, SF_RING), a);
}

TEST_F(query_records, HeadingAndSections) {
    // The heading holds one aggregate, sum(b), and the AFTER section a second, count. The checks
    // below rely on there being exactly these two, and on the section operands: DETAIL in OPR_B,
    // BEFORE in OPR_C and AFTER in OPR_D.
    uint32_t op = select_op("select s tot = sum(b) from t group by s having tot > 10 order by s",
                            "before s\nafter s\nset h = count\ndetail\nset h = 1\n");
    ASSERT_NE(op, 0u) << result.output;
    uint32_t q = query(op);
    uint16_t flags = be16(q, SD_FLAGS);
    EXPECT_EQ(flags & 0x8000, 0) << "no longer being compiled";
    EXPECT_TRUE(flags & 0x0010) << "aggregates of its own";
    uint32_t tot = entry(q, "tot");
    ASSERT_NE(tot, 0u);
    EXPECT_EQ(be16(tot, SF_FLAGS) & 0x0007, 0x0007) << "selected, computed, an aggregate";
    EXPECT_NE(be24(q, SD_HAVING), 0u);
    EXPECT_EQ(be16(q, SD_AGGR_COUNT), 2);
    // The section's count: its own chain, not the query's.
    uint32_t after = be24(op, OPR_D);
    ASSERT_NE(after, 0u);
    uint32_t count = be24(after, SC_AGGRS);
    ASSERT_NE(count, 0u);
    EXPECT_EQ(be24(count, AG_SECTION), 0u);
    // The query's chain also holds the section's count. It comes first because it was compiled
    // after the sum of the heading, and the two records are matched by aggregate number, not by
    // offset.
    EXPECT_EQ(be16(be24(q, SD_AGGRS), AG_NUMBER), be16(count, AG_NUMBER)) << "the newest first";
    uint32_t before = be24(op, OPR_C);
    ASSERT_NE(before, 0u);
    // A break does not name a field directly: its node leads to the query's entry for s, and the
    // entry leads to the field.
    EXPECT_EQ(field_name(be24(be24(before, SC_BREAKS), QN_ENTRY)), "s");
    EXPECT_NE(be24(op, OPR_B), 0u) << "a DETAIL chain";
}

// An empty message means that the heading must compile without any error. Messages are searched
// for as part of the output, so a bare "ERROR" accepts whatever error the compiler gives, while
// the longer texts pin down the reason.
TEST_F(query_records, HeadingDiagnostics) {
    struct diag_case {
        const char* heading;
        const char* sections;
        const char* message;
    };
    // Several cases come in pairs that differ in one point. A UNION of a and b is accepted because
    // both are numbers, but a and s are not compatible. HAVING may test the computed tot but not
    // the plain field b. FOR UPDATE is accepted with one object and refused with two.
    const std::vector<diag_case> cases = {
        {"select a from t", "", "Missing BEFORE, AFTER or DETAIL sections"},
        {"select a", "detail\n", "FROM expected"},
        {"select a from t for update", "detail\n", ""},
        {"select a v from t u for update", "detail\n", "FOR-UPDATE only allowed for single object SELECT"},
        {"select a from t union select a b from t", "detail\n", "Number of SELECTed fields must match in UNION"},
        {"select a from t union select s from t", "detail\n", "Incompatible fields in UNION"},
        // FOR UPDATE in either member of a UNION.
        {"select a from t for update union select a from t", "detail\n", "FOR-UPDATE not allowed in a UNION"},
        {"select a from t union select a from t for update", "detail\n", "FOR-UPDATE not allowed in a UNION"},
        {"select a from t union select a from t union select a from t for update", "detail\n",
         "FOR-UPDATE not allowed in a UNION"},
        {"select t.a from t u where a = 1", "detail\n", "All references must have all or no object prefixes"},
        {"select tot = sum(sum(b)) from t", "detail\n", "ERROR"},
        {"select tot = sum(b) from t having tot > 100", "detail\n", ""},
        {"select tot = sum(b) from t having b > 100", "detail\n", "ERROR"},
        {"select a b s from t group by a b s a b s a b s", "detail\n", "Too many fields in GROUP BY list"},
        {"select a from t right join u", "detail\n", "ERROR"},
        {"select a from t union all select b from t", "detail\n", ""},
        {"select a from t group by a order by b", "detail\n", "GROUP BY and ORDER BY lists are different"},
        {"select a from t", "detail\ndetail\n", "Duplicate or incompatible clause"},
        {"select a from t", "detail\nset tot = sum(b)\n", "Aggregate"},
    };
    for (const diag_case& c : cases) {
        SCOPED_TRACE(c.heading);
        select_op(c.heading, c.sections);
        if (*c.message) EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        else EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    }
}

// A SELECT block left open: the end word is missing, and what follows is read after it.
TEST_F(query_records, SelectWithoutItsEndIsReported) {
    // The source is put together by hand because select_op always adds end-select. The list is
    // compared whole and in order: first the end-procedure that arrives inside the open block,
    // then the missing end word.
    compile(std::string(objects_source) + "procedure p\nselect a from t\ndetail\nset a = 1\nend-procedure\n");
    EXPECT_EQ(diagnostics(), (std::vector<std::string>{"ERROR  Incorrect nesting of conditional statements - 'end-procedure'",
                                                        "ERROR  END-SELECT missing"}))
        << result.output;
}

TEST_F(query_records, ReselectOutsideAScreenIsRefused) {
    // No object or field is declared, so the refusal can only come from where the statement
    // stands.
    ASSERT_FALSE(compile("procedure p\nre-select\nend-procedure\n"));
    EXPECT_NE(result.output.find("Statement only valid in a SCREEN"), std::string::npos) << result.output;
}

namespace {

// Screens sit in the same chain as procedures and are found there by name. The query of a screen
// hangs from its own record through PROC_QUERY, not from a SELECT operation, so select_op and
// query are of no use here. A result of 0 from screen_query means either no such screen or a
// screen without a query.
class primary_queries : public query_records {
protected:
    uint32_t screen_query(const std::string& name) {
        uint32_t e = find_in(header(OPH_PROCS), PROC_NEXT, PROC_NAME, name);
        return e ? be24(e, PROC_QUERY) : 0;
    }
    uint32_t screen(const std::string& name) { return find_in(header(OPH_PROCS), PROC_NEXT, PROC_NAME, name); }
    // The direction is a bit of the field entry, not of the ORDER BY node, so both have to be read
    // to tell "s desc" from "s".
    std::vector<std::string> order_by(uint32_t q) {
        std::vector<std::string> v;
        for (uint32_t n = be24(q, SD_ORDER); n; n = be24(n, QN_NEXT)) {
            uint32_t e = be24(n, QN_ENTRY);
            v.push_back(field_name(e) + ((be16(e, SF_FLAGS) & 0x0020) ? " desc" : ""));
        }
        return v;
    }
};

// Unlike the first set of objects, the key here has two parts, a and b. That lets the tests see
// whether a clause works on the whole key or only on its first field.
const char* const screen_objects =
    "object t type memory\n  record a pic 9(4) b pic 9(4) s pic x(4) end-record\n  key is a b unique\n";

}  // namespace

TEST_F(primary_queries, PrimarySameOnATwoPartKey) {
    ASSERT_TRUE(compile(std::string(screen_objects) + "screen sc\n  primary same t\nend-screen\n")) << result.output;
    uint32_t q = screen_query("sc");
    ASSERT_NE(q, 0u);
    EXPECT_EQ(be16(q, SD_FLAGS) & 0x00C1, 0x00C0) << "a screen's query, FOR UPDATE, not DISTINCT";
    EXPECT_EQ(order_by(q), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(be24(q, SD_WHERE), 0u);
    for (const char* f : {"a", "b"}) {
        SCOPED_TRACE(f);
        // Object number 0 picks the entry read from t. The bound's operand is a host field of the
        // same name, so a lookup by name alone would not say which of the two was meant.
        uint32_t e = entry(q, f, 0);
        ASSERT_NE(e, 0u);
        EXPECT_EQ(ranges(e), std::string("{>=:") + f + " <=:" + f + "}");
        EXPECT_EQ(be16(e, SF_FLAGS) & 0x0a00, 0x0a00) << "exact, with host bounds";
    }
    EXPECT_EQ(be16(screen("sc"), PROC_FLAGS_A) & PROCA_PRIMARY_SAME, 0) << "taken into the query";
}

// SAME puts an equality on each part of the key, but DIFFERENT adds no condition. It orders by the
// named field and selects it with DISTINCT, so each value of a turns up once.
TEST_F(primary_queries, PrimaryDifferentOnTheFirstKeyField) {
    ASSERT_TRUE(compile(std::string(screen_objects) + "screen sd\n  primary t different a\nend-screen\n")) << result.output;
    uint32_t q = screen_query("sd");
    ASSERT_NE(q, 0u);
    EXPECT_EQ(be16(q, SD_FLAGS) & 0x0081, 0x0001) << "DISTINCT, not FOR UPDATE";
    EXPECT_EQ(order_by(q), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(be16(entry(q, "a"), SF_FLAGS) & 0x0001) << "the key field is selected";
    EXPECT_EQ(be24(q, SD_WHERE), 0u);
}

TEST_F(primary_queries, AWhenBecomesThePrimaryQuerysCondition) {
    ASSERT_TRUE(compile(std::string(screen_objects) + "screen se\n  primary t when s = 'x'\nend-screen\n")) << result.output;
    uint32_t q = screen_query("se");
    ASSERT_NE(q, 0u);
    EXPECT_NE(be24(q, SD_WHERE), 0u);
    // The condition is moved, not copied: the screen's own WHEN is empty once the query holds it.
    EXPECT_EQ(be24(screen("se"), PROC_WHEN), 0u);
    // A field outside the key gets ranges too. The literal keeps its own length of one character
    // although s is four wide, so no padding shows in the text.
    EXPECT_EQ(ranges(entry(q, "s")), "{>=x <=x}");
}

TEST_F(primary_queries, AScreensOwnSelectIsNamedAndMayBecomeForUpdate) {
    // Both screens are compiled in one source, so each query must end up with its own screen. A
    // plain select * makes its object the primary one and becomes FOR UPDATE, while DISTINCT does
    // neither.
    ASSERT_TRUE(compile(std::string(screen_objects) + "screen sq\n  select * from t\nend-screen\n"
                        "screen sg\n  select distinct s from t\nend-screen\n"))
        << result.output;
    uint32_t q = screen_query("sq");
    ASSERT_NE(q, 0u);
    EXPECT_EQ(be16(q, SD_FLAGS) & 0x00C2, 0x00C2) << "SELECT *, a screen's query, FOR UPDATE without the clause";
    EXPECT_EQ(text(be24(q, SD_NAME)), "sq");
    EXPECT_NE(be24(screen("sq"), PROC_PRIMARY), 0u) << "its object becomes the primary object";
    uint32_t g = screen_query("sg");
    ASSERT_NE(g, 0u);
    EXPECT_EQ(be16(g, SD_FLAGS) & 0x00C1, 0x0041) << "DISTINCT: no FOR UPDATE";
    EXPECT_EQ(be24(screen("sg"), PROC_PRIMARY), 0u);
}

TEST_F(primary_queries, AScreensUnionIsNotForUpdate) {
    ASSERT_TRUE(compile(std::string(screen_objects) + "screen su\n  select * from t union select * from t\nend-screen\n"))
        << result.output;
    uint32_t q = screen_query("su");
    ASSERT_NE(q, 0u);
    EXPECT_EQ(be16(q, SD_FLAGS) & 0x0180, 0x0100) << "a UNION head, not FOR UPDATE";
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
}

// A screen can find when it accepts at least one field of the order in use. One part is enough:
// with the key a b, accepting b will do. An ORDER BY takes the place of the key, so after order by
// s accepting a no longer helps.
TEST_F(primary_queries, AScreenThatAcceptsNoKeyFieldCannotFind) {
    struct find_case {
        const char* heading;
        const char* accepts;
        bool finds;
    };
    const find_case cases[] = {
        {"primary t", "accept s @ 1, 1\n", false},
        {"primary t", "accept s @ 1, 1\naccept b @ 2, 1\n", true},
        {"primary t different a", "accept b @ 1, 1\n", true},  // the key's parts, not the query's order
        {"primary t on index 1", "accept a @ 1, 1\n", true},
        {"select * from t order by s", "accept a @ 1, 1\n", false},
        {"select * from t order by s", "accept s @ 1, 1\n", true},
        {"select * from t", "accept b @ 1, 1\n", true},  // no ORDER BY: key 1 of the first object
        {"select * from t", "accept s @ 1, 1\n", false},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(std::string(c.heading) + " / " + c.accepts);
        // Each screen allows find, next and entry. One that cannot find must still compile without
        // failing, and simply loses that mode.
        ASSERT_TRUE(compile(std::string(screen_objects) + "screen sc\n  allow find next entry\n  " + c.heading + "\n" +
                            c.accepts + "end-screen\n"))
            << result.output;
        uint32_t s = screen("sc");
        // The flag has the opposite sense to the table: a set PROCA_NO_FIND means that finding is
        // off. The list of mode names must agree with it, and entry must stay whatever happens to
        // find.
        EXPECT_EQ((be16(s, PROC_FLAGS_A) & PROCA_NO_FIND) == 0, c.finds);
        std::vector<std::string> modes = mode_names(s);
        EXPECT_EQ(std::find(modes.begin(), modes.end(), "find") != modes.end(), c.finds);
        EXPECT_NE(std::find(modes.begin(), modes.end(), "entry"), modes.end());
    }
}

TEST_F(query_records, AWholeArrayHasNoValueInAQuery) {
    const char* const arrays = "object w type memory\n  record k pic 9(4) m pic 9(4) occurs 3 end-record\n  key is k unique\n";
    struct array_case {
        const char* heading;
        bool refused;
    };
    // An element such as m[2] has a value, but m and m[*] both stand for the whole array and are
    // refused in conditions and expressions alike.
    const array_case cases[] = {
        {"select k m from w", false},                       // the whole array is the item
        {"select k from w where m[2] > 1", false},
        {"select k from w where m > 1", true},
        {"select k from w where m[*] > 1", true},
        {"select k x = m + 1 from w", true},
        {"select k x = m[3] + 1 from w", false},
    };
    for (const array_case& c : cases) {
        SCOPED_TRACE(c.heading);
        compile(std::string(arrays) + "field x pic 9(5)\nprocedure p\n" + c.heading + "\ndetail\nend-select\nend-procedure\n");
        EXPECT_EQ(result.output.find("Can't reference entire array here") != std::string::npos, c.refused) << result.output;
        // A refused heading may bring further errors with it, so only the accepted ones are
        // checked for being free of errors.
        if (!c.refused) {
            EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
        }
    }
}

TEST_F(query_records, UnionMembersListAnObjectsFieldsInRecordOrder) {
    // The WHERE names s first; the head must still list a, b, s like its member.
    uint32_t op = select_op("select * from t where s = 'x' union select a b s from t");
    ASSERT_NE(op, 0u) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    // The walk starts at the head and goes on through each member, so the select * and the
    // written-out list must both give a, b, s. Positions matter because the fields of a UNION are
    // paired by their order.
    for (uint32_t q = query(op); q; q = be24(q, SD_UNION)) {
        std::vector<std::string> selected;
        for (uint32_t e = be24(q, SD_FIELDS); e; e = be24(e, SF_NEXT))
            if (be16(e, SF_FLAGS) & 0x0001) selected.push_back(field_name(e));
        EXPECT_EQ(selected, (std::vector<std::string>{"a", "b", "s"}));
    }
}

TEST_F(query_records, TraceLevelOneLogsTheOptimisersWork) {
    const std::string source = std::string(objects_source) +
                               "procedure p\nselect a v from t u\nwhere a >= 2 and a <= 7 and b = k\ndetail\nend-select\n"
                               "end-procedure\n";
    ASSERT_TRUE(compile(source, "-l -n -x 1")) << result.output;
    // The text is searched for as one block, so the join must come before the range list and no
    // other line may stand between them. The two conditions on a make one range with two bounds,
    // not two ranges.
    const char* const expected =
        "SELECT at line 10\n"
        "b JOINED TO k\n"
        "Range list : a\n"
        " RANGE 1\n"
        "  >= 2\n"
        "  <= 7\n";
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    ASSERT_TRUE(compile(source)) << result.output;
    EXPECT_EQ(result.output.find("RANGE"), std::string::npos) << "no trace without -x 1";
}

TEST_F(query_records, AUnionsOrderByNamesTheHeadsFields) {
    struct order_case {
        const char* heading;
        std::vector<std::string> order;  // the head's ORDER BY, empty when refused
    };
    // A number in ORDER BY counts the selected fields from 1, so "s desc, 1" orders by s downwards
    // and then by a. The field b is selected by the second member only and cannot be named.
    const order_case cases[] = {
        {"select a s from t union select b s from t order by a", {"a"}},
        {"select a s from t union select b s from t order by s desc, 1", {"s desc", "a"}},
        {"select a s from t union select b s from t union select a s from t order by a", {"a"}},
        {"select a s from t union select b s from t order by b", {}},  // b is not the head's
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.heading);
        uint32_t op = select_op(c.heading);
        if (c.order.empty()) {
            EXPECT_NE(result.output.find("Field not in SELECT list - 'b'"), std::string::npos) << result.output;
            continue;
        }
        ASSERT_NE(op, 0u) << result.output;
        uint32_t q = query(op);
        std::vector<std::string> order;
        for (uint32_t n = be24(q, SD_ORDER); n; n = be24(n, QN_NEXT)) {
            uint32_t e = be24(n, QN_ENTRY);
            order.push_back(field_name(e) + ((be16(e, SF_FLAGS) & 0x0020) ? " desc" : ""));
        }
        EXPECT_EQ(order, c.order);
        // A member passes when its order and group offsets are equal, as when both are 0. None of
        // these headings has a GROUP BY, so an order list that reached a member would show up as a
        // difference.
        for (uint32_t m = be24(q, SD_UNION); m; m = be24(m, SD_UNION))
            EXPECT_EQ(be24(m, SD_ORDER), be24(m, SD_GROUP)) << "the order is the head's alone";
    }
}

// A SELECT block whose heading or sections are broken: each error is reported once and the rest
// of the file is still compiled (its own error is found too).
TEST_F(query_records, BrokenSelectBlocksAreReportedOnceAndTheFileGoesOn) {
    struct broken_case {
        const char* what;
        std::string source;
        std::vector<std::string> expect;
    };
    // This procedure follows the broken block in the sources built here. Its undefined field is
    // reported only if the compiler has found its way out of the block and gone on reading, so the
    // error serves as proof of recovery.
    const std::string later = "procedure q\nset nothing_else = 1\nend-procedure\n";
    const std::string later_error = "ERROR  Field not defined - 'nothing_else'";
    const broken_case cases[] = {
        {"a statement before the first section",
         std::string(objects_source) + "procedure p\nselect a from t\nset h = 1\ndetail\nset h = 2\nend-select\n"
                                       "end-procedure\n" + later,
         {"ERROR  Statement is invalid or not known - 't'", later_error}},
        {"a query error followed by FOR UPDATE",
         std::string(objects_source) + "procedure p\nselect a from t where nothing = 1 for update\ndetail\nset h = a\n"
                                       "end-select\nend-procedure\n" + later,
         {"ERROR  Field not defined - 'nothing'", later_error}},
        {"an undefined field followed by BEFORE",
         read_file(std::string(TVX_TEST_DATA) + "/tvxcompile/select_undefined_before.spl"),
         {"ERROR  Field not defined - 'no_such_field'", "ERROR  Field not defined - 'no_such_either'"}},
        {"an aggregate in a BEFORE section",
         std::string(objects_source) + "procedure p\nselect a s from t order by s\nbefore s\nset h = sum(b)\n"
                                       "detail\nset h = a\nend-select\nend-procedure\n" + later,
         {"ERROR  Aggregate functions invalid here - 'sum'", later_error}},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(compile(c.source));
        // By shell convention a process ended by a signal gives 128 plus the signal number, so an
        // ordinary failure must stay below that.
        EXPECT_LT(result.code, 128) << "the compiler ended by a signal\n" << result.output;
        std::vector<std::string> found;
        // Only diagnostics that begin with ERROR are kept, so notes and warnings do not count. The
        // exact comparison then catches an error reported twice as well as one that is missing.
        for (const std::string& d : diagnostics())
            if (d.rfind("ERROR", 0) == 0) found.push_back(d);
        EXPECT_EQ(found, c.expect) << result.output;
    }
}
