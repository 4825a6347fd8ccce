// Query definition files read and written back: the corpus comes back in the canonical layout
// (golden files), the canonical files read and write back byte for byte, and faulty definitions
// give their message numbers. TVX_UPDATE_GOLDEN=1 writes the golden files instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/support.h"
#include "tests/tools/enq_support.h"

namespace fs = std::filesystem;

namespace {

// Reads definitions from the corpus folder or from literal texts and judges them by the text the
// writer gives, by the records in the query_def or by the message numbers. The golden folder holds
// one file of the same name for each corpus file. Each load goes into a loaded object of its own,
// so no fields or messages pass from one definition to the next. The one state shared between
// tests is corrupt_object(), which the last test sets and must clear again.
const fs::path corpus = fs::path(TVX_TEST_DATA) / "enq" / "corpus";
const fs::path golden = fs::path(TVX_TEST_DATA) / "enq" / "golden";

// Takes only the .enq files, so anything else kept in the folder is not read as a definition of
// its own.
std::vector<fs::path> corpus_files() {
    std::vector<fs::path> v;
    for (auto& e : fs::directory_iterator(corpus))
        if (e.path().extension() == ".enq") v.push_back(e.path());
    // A directory iterator gives its entries in no fixed order; sorting makes the files run, and
    // fail, in the same order everywhere.
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(enq_files, CorpusIsWrittenInTheCanonicalLayoutAndReadsBackUnchanged) {
    auto files = corpus_files();
    // Without this floor an empty or wrong folder would let the loop run zero times and the test
    // pass.
    ASSERT_GE(files.size(), 20u);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        loaded l;
        load_file(l, f.string());
        EXPECT_FALSE(l.q.error_flag) << l.messages();
        std::string text = enq_write_text(l.q);
        fs::path g = golden / f.filename();
        // Only the presence of the variable counts, not its value. In such a run the text goes to
        // the golden file and the comparisons below are skipped.
        if (std::getenv("TVX_UPDATE_GOLDEN")) {
            // Binary mode keeps the newlines as the writer gave them. The temporary stream is
            // closed at the end of the statement.
            std::ofstream(g, std::ios::binary) << text;
            continue;
        }
        // A corpus file without its golden file ends the whole test here, so the files sorted
        // after it are not checked in that run.
        ASSERT_TRUE(fs::exists(g));
        EXPECT_EQ(text, read_file(g.string()));
        // The canonical file is a fixed point.
        EXPECT_TRUE(reads_back_the_same(text));
    }
}

TEST(enq_files, TheExampleComesBackByteForByte) {
    // Nothing is loaded here. The test above shows that the writer's text for example.enq equals
    // its golden file; this one shows that the golden file equals the source, and the two together
    // give the round trip.
    EXPECT_EQ(read_file((golden / "example.enq").string()), read_file((corpus / "example.enq").string()));
}

// What a text stands for once read: facts the golden files show only indirectly.
TEST(enq_files, InputFieldsKeepHelpCaseAndJustify) {
    loaded l;
    load_file(l, (corpus / "inputs.enq").string());
    // The field is searched by name because its position in the list is not what matters. The walk
    // ends on null if the name is missing, which the assertion below catches before m is used.
    sel_field* m = l.q.fields;
    while (m && m->name != "lowest") m = m->next;
    ASSERT_NE(m, nullptr);
    // Prompt and help are stored with their quotes, so the expected values contain them too.
    EXPECT_EQ(m->prompt, "\"Minimum credit?\"");
    EXPECT_EQ(m->help, "\"Lowest credit\"");
    EXPECT_EQ(m->case_flags, CASE_UPPER);
    EXPECT_EQ(m->justify, 8);
    EXPECT_EQ(m->type, 'N');
    std::string text = enq_write_text(l.q);
    // An input field's options are written one to a line, each indented by two tabs. In the
    // conditions and the update below they stay in a single line of expression text.
    EXPECT_NE(text.find("\t\thelp is \"Lowest credit\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tuppercase\n\t\tjustify 8\n"), std::string::npos) << text;
    // The condition's input keeps its case word, which stands before any type word.
    EXPECT_NE(text.find("uppercase help is \"Credit help\" prompt is \"Credit\""), std::string::npos) << text;

    loaded u;
    load_file(u, (corpus / "update_input.enq").string());
    std::string ut = enq_write_text(u.q);
    // Pins the order of the options after INPUT: type word, case, justify, help and last the
    // prompt, which stands here as a bare string without a prompt word.
    EXPECT_NE(ut.find("\tregion = input alpha uppercase justify 2 help is \"Two letters\" \"New region\"\n"),
              std::string::npos)
        << ut;
}

TEST(enq_files, AnInsertsSelectDoesNotReadItsTarget) {
    loaded l;
    load_file(l, (corpus / "insert.enq").string());
    std::string text = enq_write_text(l.q);
    EXPECT_NE(text.find("from\n\ts\nwhere"), std::string::npos) << text;
    // An object in the FROM list is written as a tab, its name and a newline, so the absence of
    // this text shows that the target t was not listed as an object to read from.
    EXPECT_EQ(text.find("\tt\n"), std::string::npos) << text;
    // The target's receiving fields carry the values of the SELECT's items.
    EXPECT_EQ(l.q.fields->expr->text, "s.x ");
    // The stored expression text has a blank after its last token, so the blank at the end of the
    // expected value belongs to it.
    EXPECT_EQ(l.q.fields->next->expr->text, "y ");
    // The objects list still holds both the target and the source; only the written FROM leaves
    // the target out.
    EXPECT_EQ(list_count(l.q.objects), 2);

    // Copying rows of an object into itself keeps it as the SELECT's object.
    loaded self;
    // Here t is target and source at once, so leaving out objects by name alone would lose the
    // FROM entry that the SELECT needs.
    load_file(self, (corpus / "insert_self.enq").string());
    std::string st = enq_write_text(self.q);
    EXPECT_NE(st.find("from\n\tt\nwhere"), std::string::npos) << st;
}

TEST(enq_files, NothingOfALongLineIsLost) {
    loaded l;
    load_file(l, (corpus / "long.enq").string());
    ASSERT_FALSE(l.q.error_flag) << l.messages();
    std::string text = enq_write_text(l.q);
    EXPECT_NE(text.find("\"" + std::string(300, 'q') + "\""), std::string::npos);
    EXPECT_NE(text.find("\"name29\""), std::string::npos);
    size_t at = text.find("title line 3 is ");
    ASSERT_NE(at, std::string::npos);
    // Cuts from the start of the statement to the next newline. More than 900 characters in this
    // piece therefore means that the title was written as one line and not broken up.
    std::string title = text.substr(at, text.find('\n', at) - at);
    EXPECT_GT(title.size(), 900u);
    EXPECT_NE(title.find("\"item119\""), std::string::npos);

    loaded r;
    load_file(r, (corpus / "rpt.enq").string());
    std::string rt = enq_write_text(r.q);
    EXPECT_NE(rt.find(std::string(230, 'w')), std::string::npos);
    EXPECT_NE(rt.find("#include \"common.rpt\"\n"), std::string::npos) << rt;
    // The 22 characters are the 21 of the text and one newline, so this line must be the very end
    // of what is written.
    EXPECT_EQ(rt.substr(rt.size() - 22), "last line without end\n");
}

// One faulty definition per row: the messages it gives, in order ("s" marks a numbered syntax
// error of the front end's table, other numbers are the tool's messages).
TEST(enq_files, FaultyDefinitionsGiveTheirMessages) {
    // A text and the exact list that loaded::numbers() must return, where a syntax message is
    // prefixed with "s": "s13" and "13" would be different results.
    struct row {
        const char* text;
        std::vector<std::string> expect;
    };
    // Rows without a format clause show that the fault is found in the query part alone. The union
    // row expects two numbers: 15094, as for the single SELECT that lacks its FROM, and then
    // 15490. In the row with \x01 the blank after the escape is needed, because a 2 directly
    // behind it would be taken as another hex digit and give a different character.
    const row rows[] = {
        {"create table x", {"15085"}},
        {"update cust set region = \"x\" format is lst", {"15086"}},
        {"delete from cust where credit > 1 order", {"15086"}},
        {"select custname from cust format is csv", {"15087"}},
        {"insert into t (zz) select x from s", {"15088"}},
        {"insert into t (a select x from s", {"15089"}},
        {"insert into t values (1)", {"15090"}},
        {"select * custname from cust", {"15091"}},
        {"select c.total = 1 from cust", {"15092"}},
        {"select custname from cust order by region", {"15093"}},
        {"select custname where custname = 1", {"15094"}},
        {"select custname // late\nfrom cust", {"15097"}},
        {"select custname from cust format is lst if custname = 1 suppress custname", {"15237"}},
        {"select custname from cust where custname = $1", {"15486"}},
        {"select a from t union select b where b = 1", {"15094", "15490"}},
        {"select custname from cust where custname = select region from orders", {"20000"}},
        {"select custname from cust where custname =", {"20001"}},
        {"select x = input alpha date prompt \"p\" from cust", {"20002"}},
        {"select x = input alpha justify prompt \"p\" from cust", {"20003"}},
        {"select x = input alpha from cust", {"20004"}},
        {"select x = sum(avg(credit)) from cust", {"s106"}},
        {"select - custname from cust", {"s13"}},
        {"select a#b = 1 from cust", {"s39"}},
        {"select 0_x from cust", {"s13"}},
        {"select . from cust", {"s13"}},
        {"select custname from 12", {"s11"}},
        {"select custname from cust where exists (select region from orders)", {"s11"}},
        {"select custname from cust order by custname asc", {"s13"}},
        {"select custname from cust order by custname format is lst sort custname", {"s41"}},
        {"select custname from cust format is lst title line 0 is \"x\"", {"s10"}},
        {"select custname from cust format is lst title line 10 is \"x\"", {"s10"}},
        {"select custname from cust format is lst label width is 4.5", {"s10"}},
        {"select custname from cust format is lst unique record on custname unique record on custname",
         {"s41"}},
        {"select custname from cust format is lst else", {"s24"}},
        {"select custname from cust format is lst sub_total custname", {"s99"}},
        {"select custname from cust format is lst display type of custname is blob", {"s43"}},
        {"select custname from cust format is lst label foo", {"s0"}},
        {"select custname from cust format is lst total on custname foo", {"s1"}},
        {"select custname from cust format is lst suppress region", {"15093"}},
        {"select custname from cust where custname = ''", {"s69"}},
        {"select custname from cust where custname = \"abc\"def", {"s69"}},
        {"select custname from cust where custname = \"abc", {"s68"}},
        {"select custname from cust where custname = 256\"-\"", {"s68"}},
        {"select custname from cust where credit = 25:00", {"s100"}},
        {"select custname from cust where credit = 1 \x01 2", {"s69"}},
        {"select c.* from c = nowhere", {"s15"}},
    };
    // The whole vector is compared, so a follow-up message that a change adds after the expected
    // one fails the row just as a missing one does.
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        loaded l;
        load_text(l, r.text);
        EXPECT_TRUE(l.q.error_flag);
        EXPECT_EQ(l.numbers(), r.expect) << l.messages();
    }
}

// Messages name the file and line a line marker gives.
TEST(enq_files, MessagesFollowLineMarkers) {
    loaded l;
    load_text(l, "#40 orders.src\nselekt\n");
    ASSERT_EQ(l.diag.messages.size(), 1u);
    EXPECT_EQ(l.diag.messages[0].file, "orders.src");
    EXPECT_EQ(l.diag.messages[0].line, 40);
    EXPECT_EQ(l.diag.messages[0].number, EM_STATEMENT_REQUIRED);

    loaded inc;
    // After an include line a message carries the directive's text, without its #, in place of a
    // file name, and the line number 0.
    load_text(inc, "#include \"x.h\"\nselekt\n");
    ASSERT_EQ(inc.diag.messages.size(), 1u);
    EXPECT_EQ(inc.diag.messages[0].file, "include \"x.h\"");
    EXPECT_EQ(inc.diag.messages[0].line, 0);
}

TEST(enq_files, AnUnreadableDictionaryEndsTheRead) {
    // The test dictionary still finds cust as an object, but its field list call now returns -2.
    // The star has to ask for that list, so the read ends in an enq_fatal exception instead of a
    // message.
    corrupt_object() = "cust";
    loaded l;
    EXPECT_THROW(load_text(l, "select * from cust"), enq_fatal);
    // The string is a static shared by the whole test program; left set, it would make later tests
    // that select * from cust throw as well. EXPECT_THROW does not leave the test when it fails,
    // so this line is still reached.
    corrupt_object().clear();
}
