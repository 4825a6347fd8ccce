// Lst->Rpt: the new definition (the list query as comments, then the generated report query) is
// written to a temporary file and renamed over the old one in one step, so a generator that
// fails leaves the query as it was.
#include <sys/stat.h>

#include "qd_fixture.h"

namespace {

class convert : public qd_test {
protected:
    std::string list_query() {
        loaded l;
        load_text(l, "// customers\nselect\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n");
        return enq_write_text(l.q);
    }
    // Plays the keys on the query file given on the command line; the file afterwards.
    std::string after_keys(const std::string& file, const std::string& keys) {
        play(keys);
        EXPECT_EQ(run({file}), 0) << log();
        return read_file(file);
    }
};

const char* const generated = "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\nformat is rpt\nreport header\n\tpage\n";

bool failing_generator(query_def&, std::string& out) {
    out = "select\n";  // a part was produced before the failure
    return false;
}
bool report_generator(query_def&, std::string& out) {
    out = generated;
    return true;
}

TEST_F(convert, AFailingGeneratorLeavesTheQueryAsItWas) {
    std::string text = list_query();
    std::string file = top.write("queries/c.enq", text);
    qd.gen_report = failing_generator;
    EXPECT_EQ(after_keys(file, "\"r\" \"l\" \"y\" Enter Enter Esc Esc"), text);
    EXPECT_TRUE(logged("Can't convert this report")) << log();
    // Without any generator the same.
    reset_after_session();
    EXPECT_EQ(after_keys(file, "\"r\" \"l\" \"y\" Enter Enter Esc Esc"), text);
}

TEST_F(convert, TheConvertedFileHoldsTheCommentedListAndTheReport) {
    std::string text = list_query();
    std::string file = top.write("queries/c.enq", text);
    ::chmod(file.c_str(), 0640);
    qd.gen_report = report_generator;
    std::string converted = after_keys(file, "\"r\" \"l\" \"y\" Enter Esc Esc");
    std::string commented;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        commented += "//" + text.substr(at, nl - at + 1);
        at = nl + 1;
    }
    EXPECT_EQ(converted, commented + generated);
    EXPECT_TRUE(logged("'RPT         '")) << log();
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its mode
    // Nothing but the definition is left in the folder.
    int files = 0;
    for (auto& e : fs::directory_iterator(work)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(convert, ALabelQueryCannotBeConverted) {
    loaded l;
    load_text(l, "select\n\tcust.custname\nfrom\n\tcust\nformat is lst\nlabel line 1 is custname\n");
    std::string text = enq_write_text(l.q);
    std::string file = top.write("queries/c.enq", text);
    qd.gen_report = report_generator;
    EXPECT_EQ(after_keys(file, "\"r\" \"l\" Enter Esc Esc"), text);
    EXPECT_TRUE(logged("Can't convert this report")) << log();
}

}  // namespace
