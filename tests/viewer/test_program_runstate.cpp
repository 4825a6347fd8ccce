// The viewer's run state: run ids, work file names per mode, the packed-report start and the
// choice of how a print job's html is printed.
#include "program_fixture.h"
#include "viewer/program/services.h"

#include <locale.h>

using runstate = viewer_run;

TEST_F(runstate, run_ids_differ) {
    std::string a = make_run_id(), b = make_run_id();
    EXPECT_EQ(a.size(), 6u);
    EXPECT_NE(a, b);
}

TEST_F(runstate, work_file_names_per_mode) {
    std::string xml = dir.write("a.xml", "<report><report_info><title>T</title></report_info><page/></report>");
    std::string xsl = dir.write("a.xsl", "<x/>");
    const std::string pre = "\"/opt/tvx/Util/leafscope\" xml=" + xml + ";xsl=" + xsl + ";";
    struct { std::string args, page_html, page_xml, print_html; } cases[] = {
        {"num=2;mode=TRUE;", "W/ahtml.html", "W/a.xml", "W/aprthtml.html"},
        {"num=2;", "W/aIhtml.html", "W/axmlI.xml", "W/aIprthtml.html"},
        {"printerName=FakeJet;copy=1;", "", "W/axmlSolI.xml", "W/IprintSols.html"},
    };
    for (auto& c : cases) {
        // The run state is global, so the fixture's SetUp is called again to keep one case's names
        // from reaching the next.
        SetUp();
        std::string print_xsl, err;
        set_up_run(pre + c.args, print_xsl, err);
        ASSERT_EQ(err, "") << c.args;
        auto expand = [](const std::string& s) {
            std::string out;
            for (char ch : s) out += ch == 'W' ? the_view.work_folder : ch == 'I' ? the_view.run_id : std::string(1, ch);
            return out;
        };
        EXPECT_EQ(the_view.page_html, expand(c.page_html)) << c.args;
        EXPECT_EQ(the_view.page_xml, expand(c.page_xml)) << c.args;
        EXPECT_EQ(the_view.print_html, expand(c.print_html)) << c.args;
        EXPECT_EQ(the_view.report_stem, dir.str() + "/a");
    }
    std::string print_xsl, err;
    SetUp();
    set_up_run("", print_xsl, err);
    EXPECT_EQ(err, "Can't get xml file, xsl file and page count.");
    EXPECT_EQ(the_view.page_xml, "");
}

TEST_F(runstate, packed_report_start) {
    EXPECT_TRUE(is_packed_report_start("\"/home/u/Mail/R.TQR\""));
    EXPECT_TRUE(is_packed_report_start("\"a.tqr\""));
    EXPECT_FALSE(is_packed_report_start("/home/u/r.tqr"));
    // The extension and the closing quote are there, but the opening quote is missing.
    EXPECT_FALSE(is_packed_report_start(".tqr\""));
    std::string print_xsl;
    EXPECT_FALSE(start_run("\"/home/u/r.tqr\"", print_xsl));
    EXPECT_EQ(messages_seen().texts.size(), 1u);
}

TEST_F(runstate, print_page_option) {
    // A size up to and including 10240 gives 0 whatever the option. Above it the option is used as
    // it is, except that 2 falls back to 1 when port_ok is false.
    struct { int option; long long size; bool port_ok; int used; } cases[] = {
        {1, 10240, true, 0}, {2, 10240, true, 0}, {1, 10241, true, 1}, {2, 10241, true, 2},
        {2, 10241, false, 1}, {0, 99999, true, 0},
    };
    for (auto& c : cases) EXPECT_EQ(print_page_option(c.option, c.size, c.port_ok), c.used) << c.option << " " << c.size;
}

TEST_F(runstate, the_c_locale_measures_in_millimetres) {
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
    // own settings.
    scoped_env all("LC_ALL", "C");
    EXPECT_EQ(locale_inch_units(), 0);
}

TEST_F(runstate, a_us_locale_measures_in_inches) {
    scoped_env us("LC_ALL", "en_US.UTF-8");
    // An empty name makes newlocale read the environment, so LC_ALL must be set before this. It
    // returns 0 if the locale is not installed, and then the test is skipped.
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) GTEST_SKIP() << "no en_US locale here";
    freelocale(loc);
    EXPECT_EQ(locale_inch_units(), 1);
}
