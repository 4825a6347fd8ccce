// The parts of the definition reader one by one: the allocation register, the scanner's tokens
// and what the parsers make of single constructs.
#include <gtest/gtest.h>

#include "foundation/keywords.h"
#include "tests/tools/enq_support.h"
#include "tools/enq/scanner.h"

namespace {

// Tests the reader from the bottom up: the register that owns the records, then the scanner token
// by token, then what the parsers store and the writer gives back. This struct holds a scanner
// opened on a text, with its own messages and error flag; both are declared before sc because
// members are initialised in declaration order and sc is built from them. Scanner tests call
// next_token() and then look at token, token_value and token_size, which describe the latest
// token. Parser tests use the loaded helper and inspect the query_def.
struct scanned {
    enq_diag diag;
    bool error = false;
    enq_scanner sc{diag, error};
    explicit scanned(const std::string& text) { sc.open_text(text, "t"); }
};

// Puts a bar after each line of the list, which makes line breaks and trailing blanks visible:
// "one|two|" is two lines, "1 |" is one line ending in a blank, and an empty list gives an empty
// string.
std::string text_of(const text_line* t) {
    std::string s;
    for (; t; t = t->next) s += t->text + "|";
    return s;
}

// Reads source, which must read without an error, and writes it again into text.
void load_and_write(loaded& l, const std::string& source, std::string* text) {
    load_text(l, source);
    // A fatal assertion leaves only this function, and text then stays unset. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_FALSE(l.q.error_flag) << l.messages();
    *text = enq_write_text(l.q);
}

// Returns the first field of that name and does not look at the alias, so it cannot tell
// a.custname from b.custname. The result is null when there is no such field.
sel_field* field_named(query_def& q, const std::string& name) {
    for (sel_field* f = q.fields; f; f = f->next)
        if (f->name == name) return f;
    return nullptr;
}

}  // namespace

TEST(enq_register, GrowsPastItsFirstRoomAndReleasesToAMark) {
    enq_register reg;
    EXPECT_EQ(reg.capacity(), enq_register::STEP);
    int first = reg.mark();
    std::vector<text_line*> kept;
    for (int i = 0; i < 4500; ++i) kept.push_back(reg.make<text_line>());
    kept.back()->text = "last";
    // The mark takes an entry of its own: 1 mark and 4500 lines make 4501.
    EXPECT_EQ(reg.count(), 4501u);
    EXPECT_EQ(reg.capacity(), 3 * enq_register::STEP);
    EXPECT_EQ(kept.back()->text, "last");  // growing moved no block
    int second = reg.mark();
    reg.make<text_line>();
    // The second mark and the line after it had raised the count to 4503. Releasing removes the
    // mark itself along with what came after it, which leaves 4501.
    reg.release(second);
    EXPECT_EQ(second, -1);  // a mark serves once
    EXPECT_EQ(reg.count(), 4501u);
    reg.release(second);  // a used mark does nothing
    EXPECT_EQ(reg.count(), 4501u);
    // Goes back to before the first mark, so the pointers in kept must not be used after this
    // line.
    reg.release(first);
    EXPECT_EQ(reg.count(), 0u);
}

// A list that is replaced is only unlinked; its records go with the definition's release.
TEST(enq_register, AReplacedListIsFreedOnceWithTheDefinition) {
    loaded l;
    load_text(l, "select custname region from cust format is lst field order is custname region");
    size_t before = l.q.reg.count();
    for (int round = 0; round < 3; ++round) {
        l.q.field_order = nullptr;  // rebuilt, as the ordered field-list screen does
        for (sel_field* f = l.q.fields; f; f = f->next) {
            field_ref* r = l.q.reg.make<field_ref>();
            r->field = f;
            list_append(l.q.field_order, r);
        }
    }
    // Each of the 3 rounds makes one record for each of the 2 fields, which is 6. The unlinked
    // lists stay in the register, so the count never drops in between.
    EXPECT_EQ(l.q.reg.count(), before + 6);
    l.q.reset();  // frees every record once (the sanitizer build checks)
    // One entry remains in the register after a reset, so 1 and not 0 is the count to expect.
    EXPECT_EQ(l.q.reg.count(), 1u);
    EXPECT_EQ(l.q.fields, nullptr);
}

TEST(enq_scanner, TokensOfTheDefinitionFormat) {
    struct row {
        const char* text;
        int32_t code;  // -1: a keyword
        const char* token;
    };
    // Bare words come out in lower case and quoted text keeps its capitals. In a comment, a word
    // that touches the slashes is still lowered, giving "hello World", while text after a blank is
    // kept with its case and inner blanks. A repeated string keeps its written form, count and
    // quotes included.
    const row rows[] = {
        {"SELECT", -1, "select"},
        {"`Cust`name", TOK_NAME, "custname"},
        {"a=b", TOK_NAME, "a=b"},  // operators do not end a word
        {"  ,;x", TOK_NAME, "x"},
        {"(x", -1, "("},
        {"\"Quoted Text\"", TOK_ALPHA, "Quoted Text"},
        {"12.3.4", TOK_NUMBER, "12.3.4"},
        {"255\"-\"", TOK_ALPHA, "255\"-\""},
        {"3\" \"", TOK_ALPHA, "3\" \""},
        {"//", ET_COMMENT, ""},
        {"//Hello World", ET_COMMENT, "hello World"},
        {"// keep  Case", ET_COMMENT, "keep  Case"},
        {"$1", TOK_ALPHA, "$1"},
        {"select\r\n", -1, "select"},
        {"", TOK_EOF, "[EOF]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        scanned s(r.text);
        int32_t c = s.sc.next_token();
        // Keyword codes differ from word to word, so the rows marked -1 only ask for a code above
        // ET_COMMENT; the token text then tells which keyword it was.
        if (r.code >= 0) EXPECT_EQ(c, r.code);
        else EXPECT_GT(c, ET_COMMENT);
        EXPECT_EQ(s.sc.token, r.token);
    }
    scanned n("12.3.4");
    n.sc.next_token();
    // The second point is dropped and its digits run on as decimals: 12.3.4 is 12.34.
    EXPECT_DOUBLE_EQ(n.sc.token_value, 12.34);
    // The digits before the point are shifted by 5 and the decimals stand in the low bits, so
    // 12.34 has 2 and 2.
    EXPECT_EQ(n.sc.token_size, 0x4000 | 2 << 5 | 2);
    scanned rep("255\"-\"");
    rep.sc.next_token();
    // The size is the length after repetition, 255, and not the 6 characters of the token's text.
    EXPECT_EQ(rep.sc.token_size, 255);
    scanned t("10:30");
    EXPECT_EQ(t.sc.next_token(), TOK_NUMBER);
    // A time is a number of seconds: 10 * 3600 + 30 * 60 = 37800.
    EXPECT_EQ(t.sc.token_value, 37800);
    EXPECT_EQ(t.sc.token_size, ES_TIME_SIZE);
    scanned d("1/1/2020");
    EXPECT_EQ(d.sc.next_token(), TOK_NUMBER);
    EXPECT_EQ(d.sc.token_size, ES_DATE_SIZE);
    scanned p("$1");
    p.sc.next_token();
    // A parameter is reported but still returned as a token, as its row above shows, so the scan
    // can go on.
    ASSERT_EQ(p.diag.messages.size(), 1u);
    EXPECT_EQ(p.diag.messages[0].number, EM_NO_PARAMETERS);
}

TEST(enq_scanner, KeywordSpellingsAndLongWords) {
    for (const char* w : {"sub_total", "sub-total", "subtotal"}) {
        scanned s(w);
        EXPECT_EQ(keyword_token(s.sc.next_token()), KW_SUB_TOTAL) << w;
    }
    scanned u("uppercase");
    EXPECT_EQ(keyword_token(u.sc.next_token()), KW_UPPER_CASE);
    // Both lengths exceed 255, so a word or literal cut to a size that fits one byte would be
    // noticed.
    std::string word(300, 'w'), lit = "\"" + std::string(400, 'l') + "\"";
    scanned s(word + " " + lit);
    s.sc.next_token();
    EXPECT_EQ(s.sc.token, word);
    EXPECT_EQ(s.sc.next_token(), TOK_ALPHA);
    EXPECT_EQ(s.sc.token.size(), 400u);
    EXPECT_TRUE(s.diag.messages.empty());
}

TEST(enq_scanner, PictureModeKeepsCommasAndBracketsInTheWord) {
    scanned s("ZZ,ZZ9.99 x(10) rest");
    s.sc.cur_flags = LEX_RAW_REQUEST;
    EXPECT_EQ(s.sc.next_token(), TOK_RAW);
    EXPECT_EQ(s.sc.token, "zz,zz9.99");
    // The request holds for one token and has to be set again before the next picture. The last
    // call below sets nothing and gets an ordinary name.
    s.sc.cur_flags = LEX_RAW_REQUEST;
    s.sc.next_token();
    EXPECT_EQ(s.sc.token, "x(10)");
    EXPECT_EQ(s.sc.next_token(), TOK_NAME);
}

TEST(enq_parser, CommentsOnlyIsAnEmptyDefinition) {
    loaded l;
    load_text(l, "// one\n//two\n");
    EXPECT_EQ(l.result, 0);
    EXPECT_FALSE(l.q.error_flag);
    EXPECT_EQ(text_of(l.q.comments), "one|two|");
    loaded e;
    load_text(e, "");
    EXPECT_EQ(e.result, 0);
}

TEST(enq_parser, SelectListsAndTheirRecords) {
    loaded all;
    load_text(all, "select * from cust, orders");
    int selected = 0;
    for (sel_field* f = all.q.fields; f; f = f->next) selected += (f->flags & SF_SELECTED) ? 1 : 0;
    // arr has three occurrences; custname and region of orders are the fields already held.
    EXPECT_EQ(selected, 7 + 1);

    loaded star;
    load_text(star, "select c.* from c = cust");
    EXPECT_EQ(list_count(star.q.fields), 7);
    EXPECT_EQ(star.q.fields->alias, "c");
    EXPECT_EQ(list_count(star.q.objects), 1);
    EXPECT_EQ(star.q.objects->object, "cust");

    loaded twice;
    load_text(twice, "select cust.custname cust.custname orders.custname from cust orders");
    // The repeated cust.custname is held once, but orders.custname is a second field: names
    // qualified by different objects stay apart, unlike the plain names a star brings in.
    EXPECT_EQ(list_count(twice.q.fields), 2);

    loaded calc;
    load_text(calc, "select x = 1 from cust");
    sel_field* x = field_named(calc.q, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(text_of(x->expr), "1 |");
    // The size of a calculated field comes from its expression: the literal 1 has one digit before
    // the point and no decimals, so the digit part is 1 << 5.
    EXPECT_EQ(x->size, 0x2400 | 1 << 5);

    loaded book;
    std::string name(200, 'b');
    load_text(book, "select custname from cust format is excel \"" + name + "\"");
    EXPECT_EQ(book.q.excel_file, name);  // kept whole, so a save writes it back whole
}

TEST(enq_parser, ExpressionTextFollowsTheSource) {
    loaded l;
    load_text(l, "select custname from cust where a + b * (c - 1)\n and d = 2");
    // The text is put together from tokens with a blank after each, except after an opening
    // parenthesis. A newline in the source starts a new text line, and that line remembers its
    // source line number.
    EXPECT_EQ(text_of(l.q.where_lines), "a + b * (c - 1 ) |and d = 2 |");
    EXPECT_EQ(l.q.where_lines->next->line, 2);

    std::string many;
    for (int i = 0; i < 20; ++i) many += " or credit = " + std::to_string(i);
    loaded w;
    load_text(w, "select custname from cust where credit = 100" + many);
    // This condition has no newline in its source, so a second line can only come from the parser
    // breaking a text that grew too long.
    ASSERT_NE(w.q.where_lines->next, nullptr);
    EXPECT_LT(w.q.where_lines->text.size(), 100u);

    loaded in;
    load_text(in, "select k = credit from cust where region in {\"N\" \"S\"}");
    EXPECT_FALSE(in.q.error_flag) << in.messages();
    loaded notin;
    // The same word is accepted in the WHERE condition above. Here it closes the expression after
    // credit, and the list that follows has no place in a select list.
    load_text(notin, "select k = credit in {1 2} from cust");
    EXPECT_TRUE(notin.q.error_flag);  // "in" ends a select item's expression
}

TEST(enq_parser, ListFormatStatements) {
    loaded l;
    load_text(l,
              "select custname, region, credit from cust\n"
              "format is lst\n"
              "display pic of credit is ZZ,ZZ9.99-\n"
              "display pic of custname is \"Xx\"\n"
              "label width is 40 repeating 3\n"
              "title line 2 is \"Name\" custname \"and\" credit\n"
              "sub_total on credit with breaks on region within page\n"
              "sort on region descending custname\n");
    ASSERT_FALSE(l.q.error_flag) << l.messages();
    // An unquoted picture goes through the scanner's picture mode and arrives in lower case; the
    // quoted one below keeps its capitals.
    EXPECT_EQ(field_named(l.q, "credit")->disp_pic, "zz,zz9.99-");
    EXPECT_EQ(field_named(l.q, "custname")->disp_pic, "Xx");
    EXPECT_EQ(l.q.label_width, "40");
    EXPECT_EQ(l.q.label_repeat, "3");
    int width = l.q.title_lines->width;
    EXPECT_GT(width, 0);
    for (text_line* t = l.q.title_lines; t; t = t->next) {
        EXPECT_EQ(t->line, 2);
        // The statement becomes several records, one after another. They share line number 2 and
        // one width, so that width belongs to the title line as a whole and not to a single piece.
        EXPECT_EQ(t->width, width);
    }
    EXPECT_EQ(text_of(field_named(l.q, "credit")->within), "page |");
    EXPECT_FALSE(field_named(l.q, "region")->flags & SF_DESCENDING);
    // In a sort statement the word descending stands before the field it applies to: region, named
    // ahead of it, stays ascending.
    EXPECT_TRUE(field_named(l.q, "custname")->flags & SF_DESCENDING);
    // The quoted picture keeps its capitals when written back.
    EXPECT_NE(enq_write_text(l.q).find("display pic of custname is \"Xx\"\n"), std::string::npos);
}

TEST(enq_parser, OrderByWithCommasEqualsWithout) {
    loaded a, b;
    load_text(a, "select custname region from cust order by custname, region desc");
    load_text(b, "select custname region from cust order by custname region desc");
    EXPECT_EQ(enq_write_text(a.q), enq_write_text(b.q));
}

TEST(enq_parser, AnInsertWithoutAFieldListFillsTheFirstFields) {
    loaded l;
    load_text(l, "insert into t select x y from s");
    ASSERT_FALSE(l.q.error_flag) << l.messages();
    EXPECT_EQ(text_of(l.q.fields->expr), "x |");
    EXPECT_EQ(text_of(l.q.fields->next->expr), "y |");
    // The test dictionary gives t the fields a, b and c. The two items go to a and b in order, and
    // c is left without an expression.
    EXPECT_EQ(l.q.fields->next->next->expr, nullptr);
    EXPECT_EQ(list_count(l.q.insert_values), 2);
}

// What the screens may store differently from the parsers, written in the canonical form.
TEST(enq_writer, StoredTextsAreWrittenInTheirCanonicalForm) {
    loaded l;
    load_text(l, "select custname from cust where custname = 1");
    sel_field* f = l.q.fields;
    // The record is made in the definition's own register, so it is released together with the
    // definition and must not be deleted here.
    text_line* title = l.q.reg.make<text_line>();
    title->text = "Unquoted";
    f->titles = title;
    f->flags |= SF_TITLES;
    // The stored condition now begins with the word itself. The writer must drop it, since it puts
    // its own where on the line above the condition.
    l.q.where_lines->text = "where " + l.q.where_lines->text;
    std::string text = enq_write_text(l.q);
    EXPECT_NE(text.find("field title of custname is \"Unquoted\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("where\n\tcustname = 1 \n"), std::string::npos) << text;
}

TEST(enq_writer, ListStatementsAfterLotusAreNotRead) {
    loaded l;
    load_text(l, "select custname from cust format is lotus suppress custname");
    // The suppress statement is passed over: it gives no error and, as the next line shows, leaves
    // no flag on the field.
    EXPECT_FALSE(l.q.error_flag);
    EXPECT_FALSE(l.q.fields->flags & SF_SUPPRESS);
}

// Two fields of one name under two aliases stay apart when list statements name them.
TEST(enq_writer, ListStatementsNameAliasedFieldsWithTheirAlias) {
    loaded l;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(load_and_write(l, "select a.custname b.custname from a = cust b = orders format is lst suppress b.custname", &text));
    EXPECT_NE(text.find("suppress b.custname\n"), std::string::npos) << text;
    loaded again;
    load_text(again, text);
    // The two fields are told apart by position, because both are called custname. Only the
    // second, selected through b, may carry the flag after the text is read again.
    EXPECT_FALSE(again.q.fields->flags & SF_SUPPRESS);
    EXPECT_TRUE(again.q.fields->next->flags & SF_SUPPRESS);
}

// An expression that begins with a function word and holds an input value has no name to write
// an input field under: it keeps its text.
TEST(enq_parser, AnUnnamedExpressionWithAnInputKeepsItsText) {
    loaded l;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(load_and_write(l, "select minimum = input alpha prompt \"x\" from cust", &text));
    EXPECT_NE(text.find("\tminimum = input alpha prompt is \"x\" \n"), std::string::npos) << text;
    // The written form has "prompt is" where the source had only "prompt", so reading it back also
    // shows that the longer spelling is accepted.
    EXPECT_TRUE(reads_back_the_same(text));
}

// NOT is kept as written, for the runner's compiler to give it its meaning: before a
// parenthesised condition that ends on a bare operand (its comparison with zero) and before a
// comparison with ANY or ALL of a sub-query.
TEST(enq_parser, NotIsKeptAsWritten) {
    // The first pair names its type so that the list's element type can be deduced; the others are
    // plain braces converted to it. The expected texts differ from the sources only in the token
    // spacing, such as the blank before a closing parenthesis, and in the bar from text_of.
    for (auto [where, text] :
         {std::pair{"not (credit > 1 or used)", "not (credit > 1 or used ) |"},
          {"not (region = \"N\" and (credit))", "not (region = \"N\" and (credit ) ) |"},
          {"not credit > any (select used from cust where used > 1)", "not credit > any (select used from cust where used > 1 ) |"},
          {"not (credit <= all (select used from cust where used > 0))",
           "not (credit <= all (select used from cust where used > 0 ) ) |"}}) {
        loaded l;
        load_text(l, std::string("select custname from cust where ") + where);
        EXPECT_FALSE(l.q.error_flag) << where << ": " << l.messages();
        EXPECT_EQ(text_of(l.q.where_lines), text) << where;
    }
}
