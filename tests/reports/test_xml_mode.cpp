// XML report mode (TVXXMLREPORTS) and the viewer hand-over of a report while it grows.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/date.h"
#include "screen/state.h"
#include "tests/reports/test_xml_check.h"
#include "tests/reports/test_xml_report.h"
#include "tests/support/scoped_value.h"

namespace {

// The name in TVXXMLREPORTS is matched without regard to case and as a whole, so "view-only-not"
// is no known value and gives 3, as an unset or empty variable does. Batch mode turns the viewing
// modes 2 and 3 into 1 and leaves 0 and 1 alone.
TEST(XmlMode, Table) {
    struct { const char* value; int mode, batch; } cases[] = {
        {nullptr, 3, 1},  {"", 3, 1},           {"no", 0, 0},   {"FALSE", 0, 0},      {"spool", 1, 1},
        {"Spool-Only", 1, 1}, {"view", 2, 1},   {"VIEW-ONLY", 2, 1}, {"yes", 3, 1},   {"view-only-not", 3, 1},
    };
    for (auto& c : cases) {
        scoped_env e("TVXXMLREPORTS", c.value);
        {
            // The block ends this override before the next one sets batch_mode to 1, so the two
            // never overlap.
            scoped_value<int> b(batch_mode, 0);
            EXPECT_EQ(xml_report_mode(), c.mode) << (c.value ? c.value : "(unset)");
        }
        scoped_value<int> b(batch_mode, 1);
        EXPECT_EQ(xml_report_mode(), c.batch) << (c.value ? c.value : "(unset)");
    }
}

// The viewer's entries, recording their calls.
std::vector<std::string> calls;
int fake_start(const char*, int pages) {
    calls.push_back("start " + std::to_string(pages));
    return 0;
}
int fake_set_pages(const char*, int pages, int reload) {
    calls.push_back("pages " + std::to_string(pages) + (reload ? " reload" : ""));
    return 0;
}
int fake_end(const char*) {
    calls.push_back("end");
    return 0;
}
const report_viewer_ops fake_viewer{fake_start, fake_set_pages, fake_end};

// Shared by the tests and not set back between them. They only move it forward, so an expectation
// may rest on elapsed seconds but not on the absolute value.
uint32_t clock_value = 1000000;
uint32_t test_clock() { return clock_value; }

// The members fix interactive mode and an unset TVXXMLREPORTS before SetUp runs. xml_viewing is a
// global that outlives a report, and ChoiceOfViewing never closes its documents, so it is cleared
// on both sides of a test.
struct viewer_fixture : ::testing::Test {
    scoped_value<int> batch{batch_mode, 0};
    scoped_env mode{"TVXXMLREPORTS", nullptr};
    void SetUp() override {
        calls.clear();
        report_viewer = &fake_viewer;
        xml_viewing = false;
        set_date_clock(test_clock);
    }
    void TearDown() override {
        report_viewer = nullptr;
        xml_viewing = false;
        set_date_clock(nullptr);
    }
    // A viewed basic report with `pages` pages written `seconds_per_page` apart.
    void write(xml_test_report& r, int pages, uint32_t seconds_per_page) {
        // The mode is chosen before the report is opened. A failed ASSERT here leaves only this
        // function, and the calling test goes on.
        ASSERT_TRUE(xml_choose_mode(&r.doc));
        r.open("00030.xml", 40, 20);
        for (int p = 1; p <= pages; p++) {
            // Page p starts with the page end of page p - 1, so n pages make n - 1 page ends, and
            // the last page stays open until close().
            if (p > 1) r.page();
            r.print(1, "page " + std::to_string(p));
            r.line_end();
            clock_value += seconds_per_page;
        }
    }
};

TEST_F(viewer_fixture, ChoiceOfViewing) {
    struct { const char* value; uint32_t clauses; bool xml, viewed, transient; } cases[] = {
        {nullptr, 0, true, true, false},
        {"view", 0, true, true, true},
        {"spool", 0, true, false, false},
        {"spool", XMLF_TO_SCREEN, true, true, false},
        {nullptr, XMLF_DIRECT, true, false, false},
        {nullptr, XMLF_SPOOL_ONLY, true, false, false},
        {nullptr, XMLF_NO_XML, false, false, false},
        {"no", XMLF_FULL, false, false, false},
    };
    for (auto& c : cases) {
        scoped_env e("TVXXMLREPORTS", c.value);
        xml_doc d;
        d.flags = c.clauses;
        // Only one report is viewed at a time, so without this reset a viewed row would make the
        // next row come out as not viewed.
        xml_viewing = false;
        EXPECT_EQ(xml_choose_mode(&d), c.xml);
        EXPECT_EQ(bool(d.flags & XMLF_VIEWED), c.viewed) << (c.value ? c.value : "-") << c.clauses;
        EXPECT_EQ(bool(d.flags & XMLF_TRANSIENT), c.transient);
        // Only the last row enters with XMLF_FULL set. It shows that refusing XML also takes the
        // flag away.
        if (!c.xml) {
            EXPECT_FALSE(d.flags & XMLF_FULL);
        }
    }
    {
        // In batch mode even XMLF_TO_SCREEN brings up no viewer, yet the report is still written
        // as XML.
        scoped_value<int> b(batch_mode, 1);
        xml_doc d;
        d.flags = XMLF_TO_SCREEN;
        xml_viewing = false;
        EXPECT_TRUE(xml_choose_mode(&d));
        EXPECT_FALSE(d.flags & XMLF_VIEWED);
    }
    // One viewed report at a time.
    xml_viewing = false;
    xml_doc first, second;
    // The first document takes the viewer and never gives it back, so the second is refused it
    // although its settings are the same.
    xml_choose_mode(&first);
    xml_choose_mode(&second);
    EXPECT_TRUE(first.flags & XMLF_VIEWED);
    EXPECT_FALSE(second.flags & XMLF_VIEWED);
}

TEST_F(viewer_fixture, OnePageIsShownWhenComplete) {
    xml_test_report r;
    write(r, 1, 1);
    EXPECT_TRUE(calls.empty());
    r.close();
    // With no page end to start it, the viewer is started by close(), which then sends the final
    // page count with a reload and ends.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1", "pages 1 reload", "end"}));
    EXPECT_FALSE(xml_viewing);
    EXPECT_TRUE(std::filesystem::exists(r.xml_path()));
}

TEST_F(viewer_fixture, SecondPageStartsTheViewer) {
    xml_test_report r;
    write(r, 2, 1);
    // The start comes at the page end between the two pages, which already counts page 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 2"}));
    r.close();
}

TEST_F(viewer_fixture, UpdatesAtMostEveryTenSeconds) {
    xml_test_report r;
    write(r, 100, 0);  // 100 pages at once
    clock_value += 5;
    // The first page end starts the viewer and the other 98 fall in the same second. Moving the
    // clock calls nothing by itself, so the count of 100 is sent only by close().
    EXPECT_EQ(calls, (std::vector<std::string>{"start 2"}));
    r.close();
    EXPECT_EQ(calls, (std::vector<std::string>{"start 2", "pages 100 reload", "end"}));

    calls.clear();
    xml_test_report slow;
    write(slow, 4, 6);  // a page every 6 seconds
    // The page ends come 6, 12 and 18 seconds after the first page. The viewer starts at 6; at 12
    // only 6 seconds have passed, so page 3 is not announced; at 18 it is 12 seconds, and "pages
    // 4" goes out without a reload.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 2", "pages 4"}));
    slow.close();
}

TEST_F(viewer_fixture, TransientFilesAreRemoved) {
    scoped_env e("TVXXMLREPORTS", "view-only");
    xml_test_report r;
    write(r, 2, 1);
    std::string xml = r.xml_path(), xsl = r.xsl_path();
    EXPECT_NE(read_file(xml).find("page 1</text></line>"), std::string::npos);  // flushed at the hand-over
    r.close();
    EXPECT_FALSE(std::filesystem::exists(xml));
    EXPECT_FALSE(std::filesystem::exists(xsl));
}

TEST_F(viewer_fixture, NoViewerMeansASpoolFile) {
    // Takes out the viewer that SetUp installed. The unset variable would otherwise have this
    // report viewed; now write() still gets XML, but without XMLF_VIEWED.
    report_viewer = nullptr;
    xml_test_report r;
    write(r, 3, 1);
    EXPECT_FALSE(r.doc.flags & XMLF_VIEWED);
    r.close();
    EXPECT_FALSE(xml_viewing);
    EXPECT_EQ(r.check(), "");
}

}  // namespace
