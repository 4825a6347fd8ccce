// Submission to a batch queue: the queue and time entries with their checks, the job launcher's
// argument vector, and the copy of the query with the INPUT answers in place, which the real
// runner then runs without asking.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/catalogue.h"
#include "tests/tools/tvxquery/query_dict.h"
#include "tools/tvxquery/batch.h"

namespace {

// A scripted reader: one entry per call (a text, or BATCH_BACK / -1 as the key).
struct scripted {
    std::vector<std::pair<int, std::string>> entries;
    size_t next = 0;
    std::vector<int> fields;  // the fields asked, in order
};
scripted* script = nullptr;
std::vector<std::string> refused;

int script_reader(int field, char* buffer, int size) {
    script->fields.push_back(field);
    if (script->next >= script->entries.size()) return -1;
    auto [key, text] = script->entries[script->next++];
    if (key < 0) return key;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return static_cast<int>(text.size());
}
void record_refusal(const char* text) { refused.push_back(text); }

class batch_submission : public query_runner {
protected:
    scripted s;
    void SetUp() override {
        query_runner::SetUp();
        script = &s;
        refused.clear();
        batch_field_reader = script_reader;
        batch_refused = record_refusal;
    }
    void TearDown() override {
        batch_field_reader = nullptr;
        script = nullptr;
        query_runner::TearDown();
    }
};

TEST_F(batch_submission, EntriesAreCheckedAndMovingBackReturns) {
    s.entries = {{0, "5"}, {0, "2"}, {0, "9"}, {0, "75"}, {BATCH_BACK, ""}, {0, "24"}, {0, "15"}, {0, ""}};
    batch_choice c;
    ASSERT_TRUE(ask_batch_choice(c));
    EXPECT_EQ(c.queue, '2');
    EXPECT_EQ(c.hour, "15");
    EXPECT_EQ(c.minute, "");
    EXPECT_EQ(s.fields, (std::vector<int>{0, 0, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(refused, (std::vector<std::string>{msg_text(21074), "please enter minute (00 -- 59), eg: 12.",
                                                 "please enter hour (00 -- 23), eg: 3 pm is 15."}));
    s = scripted{{{-1, ""}}, 0, {}};
    EXPECT_FALSE(ask_batch_choice(c)) << "Escape on the queue";
}

TEST_F(batch_submission, LauncherArguments) {
    run_settings rs;
    rs.query_file = "q";
    rs.parameters = {"a", "b"};
    query_header h{};
    batch_choice c;
    c.queue = '2';
    c.hour = "09";
    std::vector<std::string> a = batch_arguments(rs, &h, c, "");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0], (root.path() / "bin" / "tvxjobs").string());
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              (std::vector<std::string>{"-q", "q", "-t", "0900", "-b", "2", "q", "a", "b"}));
    h.has_inputs = 1;
    rs.keep_work_files = true;
    c = batch_choice{};
    a = batch_arguments(rs, &h, c, "/tmp/copy.enq");
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              (std::vector<std::string>{"-q", "q", "-b", "0", "-z", "-x", "-f", "q", "/tmp/copy.enq"}));
}

// The copy holds the answers where the INPUTs stood (a text with a double quote in single
// quotes), keeps what follows FORMAT as it was, and runs as a query of its own.
TEST_F(batch_submission, RewrittenCopyRunsWithTheAnswers) {
    ASSERT_EQ(fill_customers(3), 0);
    write_query("src.enq",
                "select cname custno from cust\n"
                "where custno > input number prompt is \"Lowest number\"\n"
                "and region = input upper_case help is \"the region\" prompt \"Region\"\n"
                "or cname = input string tool_tip \"who\" prompts are \"Name\"\n"
                "format is external\n");
    query_input low{}, region{}, name{};
    low.type = 'N';
    low.answer_text = const_cast<char*>("1");
    region.type = 'A';
    region.answer_text = const_cast<char*>("AB");
    name.type = 'A';
    name.answer_text = const_cast<char*>("Baker \"B\"");
    std::string copy = rewrite_for_batch((work / "src.enq").string(), {&low, &region, &name});
    std::string text = read_file(copy);
    EXPECT_EQ(text.find("input"), std::string::npos) << text;
    EXPECT_NE(text.find("'Baker \"B\"'"), std::string::npos) << text;
    EXPECT_NE(text.find("\"AB\""), std::string::npos) << text;
    EXPECT_NE(text.find("format is external"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
    std::filesystem::copy_file(copy, work / "copy.enq");
    std::filesystem::remove(copy);
    child_result r = run({"-e", "copy"});
    EXPECT_EQ(r.code, 0) << r.err << text;
    EXPECT_EQ(r.out, "Baker \"B\"|2\r\nCarter|3\r\n") << r.err << text;
}

}  // namespace
