// The customer list of examples/ compiled and run by the real programs over SQLite: its plain
// spool file, and its XML report file with the stylesheet, against golden files; the XML is
// parsed by Xerces-C and transformed by Xalan-C.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/reports/test_xml_check.h"
#include "tests/support/support.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> files_like(const std::string& dir, const std::string& ending, const std::string& start = "") {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.size() >= ending.size() && n.compare(n.size() - ending.size(), ending.size(), ending) == 0 &&
            n.rfind(start, 0) == 0)
            v.push_back(e.path().string());
    }
    return v;
}

class customer_report : public ::testing::Test {
protected:
    void SetUp() override {
        std::string file = root.copy_program(std::string(TVX_EXAMPLES) + "/customer_report.spl");
        ASSERT_EQ(root.compile(file), 0) << read_file(root.dir() + "/customer_report.err");
    }
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
};

TEST_F(customer_report, PlainSpoolFile) {
    scoped_env plain("TVXXMLREPORTS", "no");
    run_result r = root.run("customer_report", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    std::vector<std::string> files = files_like(root.dir(), "", "#P");
    ASSERT_EQ(files.size(), 1u);
    expect_folder_golden("customer_report.spool", read_file(files[0]));
}

TEST_F(customer_report, XmlReportFile) {
    scoped_env mode("TVXXMLREPORTS", nullptr);
    run_result r = root.run("customer_report", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    std::vector<std::string> xml = files_like(root.dir(), ".xml"), xsl = files_like(root.dir(), ".xsl");
    ASSERT_EQ(xml.size(), 1u);
    ASSERT_EQ(xsl.size(), 1u);
    EXPECT_EQ(files_like(root.dir(), "", "#P").size(), 0u);
    EXPECT_EQ(xml_parse_errors(xml[0]), "");
    EXPECT_EQ(xml_parse_errors(xsl[0]), "");
    std::string html = root.dir() + "/customer_report.html";
    EXPECT_EQ(xml_transform(xml[0], xsl[0], html), "");
    EXPECT_NE(read_file(html).find("Sophie Germain"), std::string::npos);
    // The file names carry the spool number: the stylesheet reference is made neutral.
    std::string text = without_data_dir(read_file(xml[0]));
    std::string base = fs::path(xsl[0]).filename().string();
    for (size_t at; (at = text.find(base)) != std::string::npos;) text.replace(at, base.size(), "REPORT.xsl");
    expect_folder_golden("customer_report.xml", text);
    expect_folder_golden("customer_report.xsl", read_file(xsl[0]));
}

}  // namespace
