// A viewer run over one of the small report fixtures of pages/: the report and its stylesheet
// copied into the test's folder, the work folder made, fixed run id, and the golden-file check
// (TVX_UPDATE_GOLDEN=1 rewrites the golden files under pages/golden/).
#pragma once

#include "program_fixture.h"
#include "tests/support/golden.h"
#include "platform/registry/keystore.h"
#include "viewer/program/xslt.h"

#include <filesystem>

inline std::string pages_data(const std::string& name) { return std::string(TVX_TEST_DATA) + "/pages/" + name; }
inline std::string pages_text(const std::string& name) { return read_file(pages_data(name)); }

inline void expect_golden_text(const std::string& got, const std::string& name) {
    expect_golden_file(pages_data("golden/" + name), got);
}
inline void expect_golden(const std::string& path, const std::string& name) {
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    expect_golden_text(read_file(path), name);
}

class pages_run : public viewer_run {
protected:
    void SetUp() override {
        viewer_run::SetUp();
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        std::filesystem::create_directories(work());
        the_view.work_folder = work();
        the_view.run_id = "R1";
    }
    void TearDown() override {
        ks_set_root_dir(ks_root::current_user, "");
        viewer_run::TearDown();
    }
    // The report <name>.xml with the stylesheet xsl, as a complete report of `pages` pages.
    std::string open_report(const std::string& name, const std::string& xsl, int pages,
                            const std::string& text = std::string()) {
        std::string xml = text.empty() ? pages_text(name + ".xml") : text;
        std::string path = dir.write(name + ".xml", xml);
        std::string sheet = dir.write(name + ".xsl", pages_text(xsl));
        run_settings& r = the_view.run;
        r.report_base = dir.str() + "/" + name;
        r.report_name = name;
        r.report_folder = dir.str();
        r.xml_path = path;
        r.xsl_path = sheet;
        r.page_count = pages;
        r.report_complete = 1;
        r.print_range.total = pages;
        the_view.report_stem = r.report_base;
        the_view.xsl_copy = sheet;
        the_view.page_xml = work() + "/" + name + "xmlR1.xml";
        the_view.page_html = work() + "/" + name + "R1html.html";
        the_view.print_html = work() + "/" + name + "R1prthtml.html";
        return path;
    }
    xslt_platform xslt;  // as the program holds it for its run
};
