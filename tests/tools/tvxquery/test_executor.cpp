// The executor on fixture rows in a real SQLite database: tvxquery -e and -l write the rows of
// joins, ranges, sub-queries and DISTINCT as text lines; the extraction file holds the same rows.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>

#include <sys/stat.h>

#include "foundation/catalogue.h"
#include "tests/tools/tvxquery/line_cases.h"

namespace {

class executor : public query_runner {
protected:
    void fill(const char* object, const std::vector<query_row>& rows) {
        ASSERT_EQ(fill_query_object(object, rows), 0) << object;
    }
    void SetUp() override {
        ledger_dict = true;
        query_runner::SetUp();
        ASSERT_EQ(fill_customers(), 0);
        ASSERT_EQ(fill_orders(), 0);
        ASSERT_EQ(fill_items(), 0);
        ASSERT_EQ(fill_ledger(), 0);
    }
    child_result lines(const char* option, const std::string& query) {
        write_query("q.enq", query);
        return run({option, "q"});
    }
};

class executor_lines : public executor, public ::testing::WithParamInterface<line_case> {};

// Each query as one statement of the database where it can be, and through the nested loop:
// the same bytes, the same statistics line.
TEST_P(executor_lines, WritesTheRows) {
    const line_case& c = GetParam();
    child_result r = lines(c.option, c.query);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
    scoped_env loop{"TVXQUERYPUSH", "no"};
    child_result n = lines(c.option, c.query);
    EXPECT_EQ(n.code, 0) << n.err;
    EXPECT_EQ(n.out, c.out) << n.err;
    EXPECT_EQ(statistics_of(r.err), statistics_of(n.err));
}

INSTANTIATE_TEST_SUITE_P(
    cases, executor_lines, ::testing::ValuesIn(line_cases()),
    [](const auto& info) { return std::string(info.param.name); });

// A function the runner does not run (a window function) compiles, and ends the run with its code.
TEST_F(executor, UnknownFunctionEndsTheRunWithItsCode) {
    child_result r = lines("-e", "select custno, d = can_dde from cust\n");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("Function unknown (code = 135)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// The functions given a field itself read the query's own field: its size, occurrences, limits
// and the sum of a range of its occurrences in the current row.
TEST_F(executor, FunctionsGivenAFieldItself) {
    fill("stock", {{{"sku", "A1"}, {"qty[1]", "1"}, {"qty[2]", "20"}, {"qty[3]", "300"}},
                   {{"sku", "B2"}, {"qty[1]", "4"}, {"qty[2]", "5"}, {"qty[3]", "6"}}});
    struct {
        const char* query;
        const char* out;
    } cases[] = {
        {"select sku, s = size_of(qty), o = occurance(qty), whole = sum_array(qty, 1, 3), tail = sum_array(qty, 2, 3)\n"
         "from stock order by sku\n",
         "A1|2|3|321.000000|320.000000\r\nB2|2|3|15.000000|11.000000\r\n"},
        {"select ordno, top = max_value(amount), bottom = min_value(amount), unit = smallest_increment(amount),\n"
         "wide = size_of(cname) from orders cust where orders.custno = cust.custno and ordno = 10\n",
         "10|999999.99|0.00|0.01000000|20\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        child_result r = lines("-e", c.query);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << r.err;
    }
}

// A formatter stand-in under the install root's bin/: it records its argument vector, one per
// line, keeps a copy of the extraction file it was given and ends with STUB_STATUS.
class executor_handoff : public executor {
protected:
    scoped_env status{"STUB_STATUS", nullptr};
    void SetUp() override {
        executor::SetUp();
        namespace fs = std::filesystem;
        fs::path bin = root.path() / "bin";
        fs::remove(bin);
        fs::create_directories(bin);
        for (auto& e : fs::directory_iterator(TVX_BIN_DIR)) fs::create_symlink(e.path(), bin / e.path().filename());
        for (const char* name : {"tvxlistfmt", "tvxreportfmt"}) {
            // The stub replaces the link to the real program; writing through the link would
            // overwrite the program in the install tree.
            fs::remove(bin / name);
            root.write(std::string("bin/") + name,
                       "#!/bin/sh\n"
                       ": > \"$TALVEX/formatter_args\"\n"
                       "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\" >> \"$TALVEX/formatter_args\";\n"
                       "  case \"$a\" in */SE*) cp \"$a\" \"$TALVEX/seen.xtr\";; esac; done\n"
                       "exit ${STUB_STATUS:-0}\n");
            ::chmod((bin / name).c_str(), 0755);
        }
    }
    std::vector<std::string> recorded() {
        std::vector<std::string> lines;
        std::ifstream in(root.path() / "formatter_args");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(executor_handoff, FormatterGetsTheArgumentVectorAndTheRows) {
    write_query("q.enq", "select cname custno from cust where custno < 3\nformat is rpt\n");
    child_result r = run({"-h", "out.htm", "-f", "fmt.ini", "q"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    std::vector<std::string> a = recorded();
    ASSERT_EQ(a.size(), 9u) << r.err;
    EXPECT_EQ(a[0], (root.path() / "bin" / "tvxreportfmt").string());
    EXPECT_EQ(a[1], "-b");
    EXPECT_EQ(a[2], "-h");
    EXPECT_EQ(a[3], "-f");
    EXPECT_EQ(a[4], "q");
    EXPECT_NE(a[5].find((tmp / "SP").string()), std::string::npos) << a[5];
    EXPECT_NE(a[6].find((tmp / "SE").string()), std::string::npos) << a[6];
    EXPECT_EQ(a[7], "out.htm");
    EXPECT_EQ(a[8], "fmt.ini");
    // The extraction file holds the two rows when the formatter runs, and is removed after it.
    std::string xtr = read_file((root.path() / "seen.xtr").string());
    EXPECT_NE(xtr.find("Able"), std::string::npos);
    EXPECT_NE(xtr.find("Baker"), std::string::npos);
    EXPECT_EQ(xtr.find("Carter"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(a[6]));
}

// A grouped join run as one statement of the database hands the formatter the same extraction
// file, byte for byte, as the nested loop does.
TEST_F(executor_handoff, GroupedExtractionFileIsTheSameEitherWay) {
    write_query("q.enq", "select orders.custno, n = count(*), s = sum(item.seq) from orders item\n"
                         "where orders.ordno = item.ordno\ngroup by custno\nformat is rpt\n");
    std::string files[2];
    for (const char* push : {"show", "no"}) {
        scoped_env setting{"TVXQUERYPUSH", push};
        child_result r = run({"-h", "out.htm", "q"});
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_EQ((r.out + r.err).find("Pushed: ") != std::string::npos, push[0] == 's') << r.out << r.err;
        files[push[0] == 'n'] = read_file((root.path() / "seen.xtr").string());
    }
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
}

TEST_F(executor_handoff, FormatterFailureEndsTheRunWithMinusOne) {
    scoped_env fail{"STUB_STATUS", "1"};
    write_query("q.enq", "select cname from cust\nformat is lst\n");
    child_result r = run({"-h", "out.htm", "q"});
    EXPECT_EQ(r.code, 255) << r.err;
    EXPECT_NE(recorded().at(0).find("tvxlistfmt"), std::string::npos);
}

// Spooling without an HTML file: the runner creates a new numbered spool file in the report
// directory, named as the report output mode says, and hands its name to the formatter.
TEST_F(executor_handoff, SpoolWithoutHtmlCreatesANumberedSpoolFile) {
    struct {
        const char* xml_reports;
        const char* pattern;
    } cases[] = {{"no", "#P[0-9]{5}"}, {"yes", "[0-9]{5}\\.xml"}};
    std::filesystem::path spool_dir = root.path() / "spool";
    std::filesystem::create_directories(spool_dir);
    scoped_env dir{"REPORTDIR", spool_dir.c_str()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml_reports);
        scoped_env mode{"TVXXMLREPORTS", c.xml_reports};
        write_query("q.enq", "select cname from cust\nformat is rpt\n");
        child_result r = run({"-b", "q"});
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        std::vector<std::string> a = recorded();
        ASSERT_EQ(a.size(), 7u) << r.err;
        EXPECT_EQ(a[0], (root.path() / "bin" / "tvxreportfmt").string());
        EXPECT_EQ(a[1], "-b");
        EXPECT_EQ(a[2], "-f");
        EXPECT_EQ(a[3], "q");
        EXPECT_NE(a[4].find((tmp / "SP").string()), std::string::npos) << a[4];
        EXPECT_NE(a[5].find((tmp / "SE").string()), std::string::npos) << a[5];
        std::filesystem::path spool(a[6]);
        EXPECT_EQ(spool.parent_path(), spool_dir);
        EXPECT_TRUE(std::regex_match(spool.filename().string(), std::regex(c.pattern))) << a[6];
        EXPECT_TRUE(std::filesystem::exists(spool)) << "created by the runner, kept for the report manager";
    }
}

// A formatter that cannot be started never gets the spool file made for it: the run ends with
// -1 and the empty spool file goes.
TEST_F(executor_handoff, SpoolFileOfAFormatterThatDidNotStartIsRemoved) {
    std::filesystem::path spool_dir = root.path() / "spool";
    std::filesystem::create_directories(spool_dir);
    scoped_env dir{"REPORTDIR", spool_dir.c_str()};
    ::chmod((root.path() / "bin" / "tvxlistfmt").c_str(), 0644);
    write_query("q.enq", "select cname from cust\nformat is lst\n");
    child_result r = run({"-b", "q"});
    EXPECT_EQ(r.code, 255) << r.err << r.out;
    EXPECT_NE((r.out + r.err).find("can't execute"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(spool_dir));
}

// A check run reads no records but still checks the format part: the formatter is started with
// -c on an extraction file that has the header and no rows, and its failure fails the check.
TEST_F(executor_handoff, CheckRunStartsTheFormatterOnAnEmptyExtractionFile) {
    write_query("q.enq", "select cname from cust\nformat is lst\n");
    child_result r = run({"-c", "q"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    std::vector<std::string> a = recorded();
    ASSERT_EQ(a.size(), 6u) << r.err;
    EXPECT_EQ(a[0], (root.path() / "bin" / "tvxlistfmt").string());
    EXPECT_EQ(a[1], "-c");
    EXPECT_EQ(a[2], "-f");
    EXPECT_EQ(a[3], "q");
    EXPECT_NE(a[5].find((tmp / "SE").string()), std::string::npos) << a[5];
    std::string xtr = read_file((root.path() / "seen.xtr").string());
    EXPECT_FALSE(xtr.empty()) << "the header and descriptors are written";
    EXPECT_EQ(xtr.find("Able"), std::string::npos) << "no rows are read";

    // Without a screen as well: the formatter only compiles, so no spool file is made for it.
    std::filesystem::path spool_dir = root.path() / "spool";
    std::filesystem::create_directories(spool_dir);
    scoped_env dir{"REPORTDIR", spool_dir.c_str()};
    r = run({"-c", "-b", "q"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(recorded().size(), 6u) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(spool_dir));

    scoped_env fail{"STUB_STATUS", "1"};
    r = run({"-c", "q"});
    EXPECT_EQ(r.code, 255) << r.err;
}

// The orders are read by their custno key joined to each customer: one combination per order
// is tested, not every pair.
TEST_F(executor, JoinedObjectReadsOnlyTheMatchingKeys) {
    child_result r = lines("-e", "select cust.cname orders.ordno from cust orders where cust.custno = orders.custno\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("4 records extracted (from 4 records tested)"), std::string::npos) << r.err;
}

// Key ranges position the object: only the records inside the ranges of the leading key parts
// reach the test (the statistics line counts them), in key order, across two ranges of one part
// and across a range of a second part under each value of the first.
struct range_case {
    const char* name;
    const char* query;
    const char* out;
    const char* statistics;
};
class executor_ranges : public executor, public ::testing::WithParamInterface<range_case> {
protected:
    void SetUp() override {
        executor::SetUp();
        std::vector<query_row> items;
        for (int ordno = 10; ordno <= 12; ++ordno)
            for (int seq = 1; seq <= 4; ++seq)
                items.push_back({{"ordno", std::to_string(ordno)}, {"seq", std::to_string(seq)}, {"partno", "P"}});
        fill("item", items);
    }
};

TEST_P(executor_ranges, ReadsOnlyTheRanges) {
    const range_case& c = GetParam();
    child_result r = lines("-e", c.query);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_NE(r.err.find(c.statistics), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    cases, executor_ranges,
    ::testing::Values(
        range_case{"Between", "select custno from cust where custno between 2 and 3\n", "2\r\n3\r\n",
                   "2 records extracted (from 2 records tested)"},
        range_case{"ExclusiveLow", "select custno from cust where custno > 2\n", "3\r\n4\r\n",
                   "2 records extracted (from 2 records tested)"},
        range_case{"HighOnly", "select custno from cust where custno < 2\n", "1\r\n",
                   "1 record extracted (from 1 records tested)"},
        range_case{"TwoRangesInOrder", "select custno from cust where custno between 3 and 4 or custno = 1\n",
                   "1\r\n3\r\n4\r\n", "3 records extracted (from 3 records tested)"},
        range_case{"SecondPart", "select ordno seq from item where ordno between 10 and 11 and seq between 2 and 3\n",
                   "10|2\r\n10|3\r\n11|2\r\n11|3\r\n", "4 records extracted (from 4 records tested)"},
        range_case{"SecondPartTwoRanges",
                   "select ordno seq from item where ordno >= 11 and (seq = 1 or seq = 4)\n",
                   "11|1\r\n11|4\r\n12|1\r\n12|4\r\n", "4 records extracted (from 4 records tested)"},
        range_case{"JoinedThenRanged",
                   "select orders.ordno item.seq from orders item\n"
                   "where orders.ordno = item.ordno and orders.ordno <= 11 and item.seq > 3\n",
                   "10|4\r\n11|4\r\n", "2 records extracted (from 2 records tested)"}),
    [](const auto& info) { return std::string(info.param.name); });

// UPDATE, DELETE and INSERT ... SELECT change the fixture tables; a SELECT afterwards reads the
// changed rows.
struct change_case {
    const char* name;
    const char* change;
    const char* statistics;
    const char* check;
    const char* out;
};
class executor_changes : public executor, public ::testing::WithParamInterface<change_case> {};

TEST_P(executor_changes, ChangesTheRecords) {
    const change_case& c = GetParam();
    child_result r = lines("-e", c.change);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.statistics), std::string::npos) << r.err;
    r = lines("-e", c.check);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    cases, executor_changes,
    ::testing::Values(
        change_case{"Update", "update orders set amount = amount * 2, custno = 4 when custno = 1\n",
                    "2 records updated (from 2 records tested)",
                    "select ordno custno amount from orders order by ordno\n",
                    "10|4|25.00\r\n11|4|14.50\r\n12|3|100.00\r\n13|2|1.00\r\n"},
        change_case{"UpdateAll", "update cust set cname = upper_case(cname)\n",
                    "4 records updated (from 4 records tested)", "select custno cname from cust order by custno\n",
                    "1|ABLE\r\n2|BAKER \"B\"\r\n3|CARTER\r\n4|DANE\r\n"},
        // The key the object is read by changes: every record is updated once, none again.
        change_case{"UpdateTheReadKey", "update orders set ordno = ordno + 100\n",
                    "4 records updated (from 4 records tested)", "select ordno from orders order by ordno\n",
                    "110\r\n111\r\n112\r\n113\r\n"},
        change_case{"Delete", "delete from orders when amount < 10\n", "2 records deleted (from 4 records tested)",
                    "select ordno from orders order by ordno\n", "10\r\n12\r\n"},
        change_case{"DeleteByKeyRange", "delete from cust when custno between 2 and 3\n",
                    "2 records deleted (from 2 records tested)", "select custno from cust order by custno\n",
                    "1\r\n4\r\n"},
        // The target is the object read: the rows added are not read again.
        change_case{"InsertIntoTheObjectRead",
                    "insert into orders (ordno, custno, amount) select ordno + 100, custno, amount from orders\n",
                    "4 records inserted (from 4 records tested)", "select ordno from orders order by ordno\n",
                    "10\r\n11\r\n12\r\n13\r\n110\r\n111\r\n112\r\n113\r\n"},
        change_case{"InsertSelect",
                    "insert into orders (ordno, custno, amount) select ordno + 100, custno, amount / 2 from orders\n"
                    "where custno = 1\n",
                    "2 records inserted (from 2 records tested)",
                    "select ordno custno amount from orders where ordno > 100 order by ordno\n",
                    "110|1|6.25\r\n111|1|3.63\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// More rows than the sort keeps in memory: the rows wait in a sort file, the keys go through
// the external sort's work files, and the order holds (descending first key, rising second);
// no work file is left behind.
TEST_F(executor, LargeSortGoesThroughWorkFiles) {
    std::vector<query_row> items;
    for (int ordno = 1; ordno <= 40; ++ordno)
        for (int seq = 1; seq <= 100; ++seq)
            items.push_back({{"ordno", std::to_string(ordno)}, {"seq", std::to_string((seq * 37) % 100)}, {"partno", "P"}});
    fill("item", items);
    child_result r = lines("-e", "select seq ordno partno from item order by seq desc, partno, ordno\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string want;
    for (int seq = 99; seq >= 0; --seq)
        for (int ordno = 1; ordno <= 40; ++ordno) want += std::to_string(seq) + "|" + std::to_string(ordno) + "|P\r\n";
    EXPECT_EQ(r.out, want);
    EXPECT_NE(r.err.find("4000 records extracted"), std::string::npos) << r.err;
    for (auto& e : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << e.path();
}

// The error screens end the run with -1 and name what failed: a duplicate key on INSERT names
// the operation, the object, its file and the status; a subscript beyond the array names the
// field and the value.
TEST_F(executor, ErrorScreensNameWhatFailed) {
    child_result r = lines("-e", "insert into orders (ordno, custno, amount) select ordno, custno, amount from orders\n"
                                 "where ordno = 10\n");
    EXPECT_EQ(r.code, 255);
    for (const char* line : {"*** I/O ERROR ***\n", "Operation : INSERT\n", "Object    : orders\n", "File      : ",
                             "Status    : "})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " in " << r.err;

    fill("stock", {{{"sku", "ABCDE"}, {"qty", "7"}}});
    r = lines("-e", "select sku, q = qty[string_length(sku)] from stock\n");
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, "");
    for (const char* line : {"*** SUBSCRIPTING ERROR ***\n", "Field name      : qty\n", "Subscript value : 5\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " in " << r.err;
}

// Sub-query rows wait in work files, which go at the end of the run; a single-value sub-query
// with two rows ends the run and says so.
TEST_F(executor, SubqueryWorkFiles) {
    child_result r = lines("-e", "select custno cname from cust\n"
                                 "where exists (select ordno from orders where orders.custno = cust.custno)\n"
                                 "and custno in (select custno from orders where amount > 5)\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1|Able\r\n3|Carter\r\n");
    for (auto& e : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << e.path();

    r = lines("-e", "select ordno from orders where amount = (select amount from orders where custno = 1)\n");
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.err.find("Sub-query returned 2 records, use ALL/ANY SELECT"), std::string::npos) << r.err;
    for (auto& e : std::filesystem::directory_iterator(tmp)) ADD_FAILURE() << "left behind: " << e.path();
}

// The error text of the batch time's minute field names the minute.
TEST(runner_messages, MinuteFieldErrorSaysMinute) {
    EXPECT_STREQ(msg_text(21143), "please enter minute (00 -- 59), eg: 12.");
}

// FORMAT IS EXTERNAL and LOTUS write "q.txt" and "q.prn" in the current folder.
TEST_F(executor, TextOutputFiles) {
    write_query("q.enq", "select cname custno from cust where custno < 3\nformat is external\n");
    child_result r = run({"-b", "q"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(read_file((work / "q.txt").string()), "Able|1\r\nBaker \"B\"|2\r\n");
    write_query("q.enq", "select cname custno from cust where custno < 3\nformat is lotus\n");
    r = run({"-b", "q"});
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(read_file((work / "q.prn").string()), "\"Able\",1\r\n\"Baker \"\"B\"\"\",2\r\n");
}

}  // namespace

