// The report viewer library binding, with a stand-in library built by the tests in its place
// under the install root's "Util" folder: loaded with dlopen, its exports bound by name, its
// calls recorded in a log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/message_box.h"
#include "reports/leafscope.h"
#include "tests/reports/stub_viewer.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> boxes;

class viewer_library : public ::testing::Test {
protected:
    void SetUp() override {
        install_root_reset();
        boxes.clear();
        viewer.begin([](const char* caption, const char* text, int icon) {
            boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(icon));
        });
    }
    void TearDown() override {
        viewer.end();
        install_root_reset();
    }
    void install(const char* library) { viewer.install(library); }
    std::string log() const { return viewer.log(); }

    temp_dir tmp;
    scoped_env root{"TALVEX", tmp.str().c_str()};
    stub_viewer viewer{tmp};
};

}  // namespace

TEST_F(viewer_library, FolderUnderInstallRoot) {
    char folder[512];
    leafscope_folder(folder, sizeof folder);
    EXPECT_EQ(std::string(folder), tmp.str() + "/Util");
}

// Without the library every wrapper gives its missing result, after one warning in all.
TEST_F(viewer_library, MissingLibraryWarnsOnce) {
    EXPECT_EQ(viewer_start("r.xml", 1), -1);
    EXPECT_EQ(viewer_set_pages("r.xml", 2, 0), -1);
    EXPECT_EQ(viewer_end("r.xml"), -1);
    EXPECT_EQ(XMLPrint("r.xml", 0, 0, "Q1", 0, 0), -1);
    EXPECT_EQ(sendXMLPages("r.xml", "p.xml", 1, 2), -1);
    EXPECT_EQ(showXMLWindow("r.xml"), 0);
    char buf[16];
    EXPECT_EQ(getXMLRequest("r.xml", buf, sizeof buf), -1);
    EXPECT_EQ(leafscope_load(), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"TALVEX Error|Can't find/load Util/libleafscope.so|" +
                                               std::to_string(BOX_WARNING)}));
    // Found later: still not tried again in this process.
    install(TVX_STUB_VIEWER);
    EXPECT_EQ(viewer_start("r.xml", 1), -1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(log(), "");
}

// The library is told its folder at once, then records the view's start, pages and end.
TEST_F(viewer_library, StubRecordsCalls) {
    install(TVX_STUB_VIEWER);
    EXPECT_EQ(viewer_start("r.xml", 3), 0);
    EXPECT_EQ(viewer_set_pages("r.xml", 4, 1), 0);
    EXPECT_EQ(viewer_end("r.xml"), 0);
    EXPECT_EQ(XMLPrint("/x/r.xml", 2, 5, "Q1", 3, 0), 0);
    // Exports the library does not have: their missing results, without a warning.
    EXPECT_EQ(sendXMLPages("r.xml", "p.xml", 1, 2), -1);
    EXPECT_EQ(showXMLWindow("r.xml"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log(), "setLeafScopePath " + tmp.str() + "/Util 0\n"
                     "startLeafScope r.xml 3\n"
                     "setLeafScopePages r.xml 4 1\n"
                     "endLeafScope r.xml\n"
                     "XMLPrint /x/r.xml 2 5 Q1 3 0\n");
}

// A library with only the second name of the print export serves the print wrapper; its other
// wrappers fail on their own.
TEST_F(viewer_library, PrintOnlyLibrary) {
    install(TVX_STUB_VIEWER_PRINT_ONLY);
    scoped_env answer("STUB_VIEWER_RESULT", "7");
    EXPECT_EQ(XMLPrint("r.xml", 0, 0, "Q2", 1, 2), 7);
    EXPECT_EQ(viewer_start("r.xml", 1), -1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(log(), "xmlPrint r.xml 0 0 Q2 1 2\n");
}
