// The zoom stylesheet, the saved zoom per report width, and the page-width and held-heading
// variants of basic and full report stylesheets.
#include "pages_fixture.h"
#include "viewer/common/util.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_script.h"
#include "viewer/program/zoom.h"
#include "tests/support/cases.h"

#include <filesystem>

namespace fs = std::filesystem;

using zoom = pages_run;

// The zoom is written as a fraction with two decimals, 55 as 0.55 and 100 as 1.00, placed straight
// after the opening brace so that the rule's own declarations follow it.
TEST_F(zoom, the_zoom_goes_first_into_the_screen_body_rule) {
    std::string src = pages_data("stock.xsl"), out = dir.str() + "/z.xsl", err;
    setZoom(105, src, out, err);
    EXPECT_EQ(err, "");
    expect_golden(out, "stock_zoom105.xsl");
    // The second call reuses the output path, so it must replace the sheet made for 105.
    setZoom(55, src, out, err);
    std::string text = read_file(out);
    EXPECT_NE(text.find("@media screen {\n   BODY {zoom: 0.55;font-family"), std::string::npos) << text;
    // capitals, and a longer word holding "body" before the rule
    std::string odd = dir.write("odd.xsl", "<x><STYLE>@MEDIA SCREEN { .nobody {color: red} Body {a: b} }</STYLE>rest</x>");
    setZoom(100, odd, out, err);
    // The match is on the letters alone, in either case: the first "body" after the screen query
    // sits inside ".nobody", so that rule gets the zoom and the later Body rule stays as it was.
    EXPECT_EQ(read_file(out), "<x><STYLE>@MEDIA SCREEN { .nobody {zoom: 1.00;color: red} Body {a: b} }</STYLE>rest</x>");
}

TEST_F(zoom, refusals_leave_no_stylesheet) {
    std::string out = dir.str() + "/z.xsl", err;
    // The error of a zoom of the stylesheet text, which writes nothing.
    auto refusal = [&](const char* text) {
        // Each text goes through the same source and output paths. Since no case may write the
        // output, a file left by one case would also fail every case after it.
        setZoom(100, dir.write("s.xsl", text), out, err);
        EXPECT_FALSE(fs::exists(out));
        return err;
    };
    // Each case gets one step further than the one before: no style element, a style without its
    // end tag, no screen query, no body in it, and a body without an opening brace. The messages
    // are compared exactly, so their uneven brackets count too.
    expect_results<const char*, std::string>(refusal, {
        {"<x>no style</x>", "Can't create zoom-xsl file. (setzoom-2"},
        {"<x><style>@media screen { body {} }", "Can't create zoom-xsl file. setzoom-3"},
        {"<x><style>@media print { body {} }</style></x>", "Can't create zoom-xsl file. setzoom-4"},
        {"<x><style>@media screen { p {} }</style></x>", "Can't create zoom-xsl file. (setzoom-5)"},
        {"<x><style>@media screen body</style></x>", "Can't create zoom-xsl file. (setzoom-6)"},
    });
    // The stock sheet zooms without error at 105, so the refusal here comes from the zoom of 0.
    setZoom(0, pages_data("stock.xsl"), out, err);
    EXPECT_EQ(err, "Can't create zoom-xsl file. (setzoom-1)");
    setZoom(100, dir.str() + "/none.xsl", out, err);
    EXPECT_EQ(err, "Can't open file " + dir.str() + "/none.xsl. (setZoom)");
}

TEST_F(zoom, saved_zoom_per_report_width) {
    open_report("stock", "stock.xsl", 4);
    the_view.report_kind = 1;
    std::string err;
    // a width without a saved value gets "100" on the first restore
    zoom_sheet_restore(40, err);
    EXPECT_EQ(err, "");
    std::string v;
    EXPECT_EQ(read_reg_string(ks_root::current_user, saved_zoom_key, "40", v), 0);
    EXPECT_EQ(v, "100");
    EXPECT_EQ(the_view.zoom.path, work() + "/R1zoom.xsl");
    EXPECT_TRUE(fs::exists(the_view.zoom.path));
    // saved at the end of the run for the zoom current then
    the_view.stylesheet_width = 40;
    // Applying changes only the current zoom. The destroy call then saves it under the width in
    // stylesheet_width, turning the stored "100" into "135", and deletes the zoom file. The path
    // member keeps its text, which the next check relies on.
    zoom_sheet_apply(135, err);
    zoom_sheet_destroy();
    EXPECT_FALSE(fs::exists(the_view.zoom.path));
    EXPECT_EQ(read_reg_string(ks_root::current_user, saved_zoom_key, "40", v), 0);
    EXPECT_EQ(v, "135");
    // A stored 37 is not taken over and opens at 100, while 135 and 200 open as stored. The same
    // 37 is refused by zoom_sheet_apply in the held-heading test.
    struct {
        const char* saved;
        int opens_at;
    } cases[] = {{"135", 135}, {"37", 100}, {"200", 200}};
    for (const auto& c : cases) {
        create_reg_string(ks_root::current_user, saved_zoom_key, "40", c.saved);
        // A fresh sheet together with a cleared zoom_loaded stands for a new run. With only the
        // sheet replaced, the restore would not read the registry again, as the end of this test
        // shows.
        the_view.zoom = zoom_sheet();
        the_view.zoom_loaded = 0;
        zoom_sheet_restore(40, err);
        EXPECT_EQ(err, "") << c.saved;
        EXPECT_EQ(the_view.zoom.current, c.opens_at) << c.saved;
    }
    // page width that cannot be written opens at 100
    the_view.xsl_copy = dir.write("plain.xsl", pages_text("stock.xsl").substr(0, 900) + "</style><body>x");
    the_view.zoom = zoom_sheet();
    the_view.zoom_loaded = 0;
    // The last round left "200" stored for width 40, so the 100 expected below cannot be the saved
    // value.
    zoom_sheet_restore(40, err);
    EXPECT_EQ(the_view.zoom.default_zoom, 100);
    EXPECT_EQ(the_view.zoom.current, 100);
    // no width: nothing loaded or saved, and no later load in the run
    the_view.zoom = zoom_sheet();
    the_view.zoom_loaded = 0;
    zoom_sheet_restore(-1, err);
    create_reg_string(ks_root::current_user, saved_zoom_key, "60", "150");
    // Width 60 has 150 stored, yet the zoom stays at 100: the call with -1 already used up the one
    // load of the run.
    zoom_sheet_restore(60, err);
    EXPECT_EQ(the_view.zoom.current, 100);
    EXPECT_EQ(zoom_sheet_save(0, 100), 0);
    EXPECT_EQ(zoom_sheet_save(-1, 100), -1);
}

TEST_F(zoom, hold_heading_and_its_switch_back) {
    open_report("stock", "stock.xsl", 4);
    the_view.report_kind = 1;
    std::string err;
    zoom_sheet_apply(120, err);
    // Holding the heading keeps the zoom that was applied, here 120, and only turns the flag on.
    zoom_sheet_hold_heading(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(the_view.zoom.hold_heading, 1);
    EXPECT_EQ(the_view.zoom.current, 120);
    // Applying a zoom, even the one already current, goes back to the sheet without the held
    // heading.
    zoom_sheet_apply(120, err);
    EXPECT_EQ(the_view.zoom.hold_heading, 0);
    // a failed apply keeps the state
    zoom_sheet_hold_heading(err);
    zoom_sheet_apply(37, err);
    EXPECT_EQ(err, "Can't create zoom xsl file.");
    // The second failure has another cause: the stylesheet copy that the zoom is built from does
    // not exist.
    the_view.xsl_copy = dir.str() + "/none.xsl";
    zoom_sheet_apply(80, err);
    EXPECT_NE(err, "");
    // Neither the refused 37 nor the failed 80 may show up here.
    EXPECT_EQ(the_view.zoom.current, 120);
    EXPECT_EQ(the_view.zoom.hold_heading, 1);
}

TEST_F(zoom, page_width_and_held_heading_variants) {
    open_report("stock", "stock.xsl", 4);
    the_view.run.real_width = 132;
    struct {
        void (*op)(const std::string&, const std::string&, std::string&);
        const char* source;
        const char* golden;
    } cases[] = {
        {setPageWidthForBasicXml, "stock.xsl", "stock_pagewidth.xsl"},
        {setHoldHeadingForBasicXml, "stock.xsl", "stock_hold.xsl"},
        {setPageWidthForFullXml, "full.xsl", "full_pagewidth.xsl"},
        {setHoldHeadingForFullXml, "full.xsl", "full_hold.xsl"},
    };
    std::string out = dir.str() + "/v.xsl", err;
    for (const auto& c : cases) {
        // Every round overwrites the same output, so after the loop it holds the last variant, the
        // full sheet with the held heading. The width check after the loop depends on this order
        // of cases.
        c.op(pages_data(c.source), out, err);
        EXPECT_EQ(err, "") << c.golden;
        expect_golden(out, c.golden);
        EXPECT_NE(read_file(out).find(onload_script_start), std::string::npos);
    }
    EXPECT_NE(read_file(out).find("width:161.400000ex"), std::string::npos);
    // A real width of 0 does not lead to a zero width: the basic sheet gets 158.4ex.
    the_view.run.real_width = 0;
    setHoldHeadingForBasicXml(pages_data("stock.xsl"), out, err);
    std::string basic = read_file(out);
    EXPECT_NE(basic.find("width:158.4ex; position: relative"), std::string::npos);
    // only the screen section's heading margins are set to zero
    EXPECT_NE(basic.find("@media print {\n   CENTER {page-break-before: always}\n   HR {display: none}\n   BODY"),
              std::string::npos);
    // Both forms must stand in the one sheet: the negative margin kept outside the screen section
    // and the zero margin that replaced it inside.
    EXPECT_NE(basic.find("H1 PRE {margin-bottom: -1.2em}"), std::string::npos);
    EXPECT_NE(basic.find("H1 PRE {margin-bottom:  0.0em}"), std::string::npos);
}

TEST_F(zoom, variants_that_miss_their_anchors) {
    std::string out = dir.str() + "/v.xsl", err;
    std::string sheet = pages_text("full.xsl");
    // The sheet is cut before its page header template and closed again, so only the template is
    // missing and the XML stays well formed.
    std::string no_header = sheet.substr(0, sheet.find("<xsl:template match=\"/report/page_header\">")) +
                            "</xsl:stylesheet>\n";
    setPageWidthForFullXml(dir.write("nh.xsl", no_header), out, err);
    EXPECT_EQ(err, "Can't create page width. Method(setPageWidthForFullXml)");
    EXPECT_NE(read_file(out).find("<body id=\"body\""), std::string::npos);  // written all the same
    std::string basic = pages_text("stock.xsl");
    size_t h1 = basic.find(" <h1><pre>");
    // The searched text is 10 characters long, so h1 + 10 resumes right behind it. The class
    // attribute is the only change, and it is enough for the heading not to be recognised.
    std::string attrs = basic.substr(0, h1) + " <h1 class=\"x\"><pre>" + basic.substr(h1 + 10);
    setPageWidthForBasicXml(dir.write("a.xsl", attrs), out, err);
    EXPECT_EQ(err, "Can't create page width. Method(setPageWidthForBasicXml)");
    // An empty source, an empty target and a missing source file each have their own message, and
    // only the last one names the path.
    setHoldHeadingForBasicXml("", out, err);
    EXPECT_EQ(err, "Can't create hold heading page. Method(setHoldHeadingForBasicXml)");
    setPageWidthForBasicXml(pages_data("stock.xsl"), "", err);
    EXPECT_EQ(err, "Can't set page width. Method(setPageWidthForBasicXml)");
    setHoldHeadingForFullXml(dir.str() + "/none.xsl", out, err);
    EXPECT_EQ(err, "Can't open and read file " + dir.str() + "/none.xsl. Method(setHoldHeadingForFullXml)");
    // a body tag on the line that ends the head loses the head's end tag; a body tag in
    // capitals is found; one followed by the line end is not
    std::string joined = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                         "<xsl:template match=\"/\"><html><head><style>@media screen { BODY {} }</style>\n"
                         "</head><BODY topmargin=\"0\"><xsl:apply-templates/></BODY></html></xsl:template>\n"
                         "<xsl:template match=\"/report/page_header\">\n<h1><pre>x</pre></h1>\n</xsl:template>\n"
                         "</xsl:stylesheet>\n";
    setPageWidthForBasicXml(dir.write("j.xsl", joined), out, err);
    std::string text = read_file(out);
    EXPECT_EQ(text.find("</head>"), std::string::npos) << text;
    // The script goes directly before the body tag. The tag is written anew in lower case with its
    // id, and the attributes it had are kept.
    EXPECT_NE(text.find("</script>\n<body id=\"body\" topmargin=\"0\">"), std::string::npos) << text;
    EXPECT_NE(err, "");  // the head's end tag is gone: the copy does not parse
    std::string bare = "<x>\n<body\n</x>\n";
    setPageWidthForBasicXml(dir.write("b.xsl", bare), out, err);
    // With no body tag recognised, the text passes through unchanged.
    EXPECT_EQ(read_file(out), bare);
}

TEST_F(zoom, the_engine_stylesheets_use_no_other_script_language) {
    for (const char* name : {"stock.xsl", "full.xsl"}) {
        std::string text = pages_text(name);
        std::string lower = text;
        // Lower case lets one search find every spelling. The cast to unsigned char matters
        // because tolower is undefined for negative values other than EOF, which bytes above 127
        // may become.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("vbscript"), std::string::npos) << name;
    }
}
