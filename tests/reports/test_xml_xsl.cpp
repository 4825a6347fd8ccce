// Stylesheets: colours, sizes, custom CSS and custom stylesheets.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/reports/test_xml_check.h"
#include "tests/reports/test_xml_report.h"

namespace {

// Five bits for each colour, with blue lowest and red highest; bit 15 is ignored. A value is
// multiplied by 8 (1 gives 08, 16 gives 80, 30 gives f0), but 31 gives the full ff and not f8.
TEST(XmlXsl, Colours) {
    EXPECT_EQ(rgb15_to_rgb24(0 << 10 | 16 << 5 | 31), 0x0080ffu);
    EXPECT_EQ(rgb15_to_rgb24(0x8000 | 31 << 10), 0xff0000u);
    EXPECT_EQ(rgb15_to_rgb24(1 << 10 | 2 << 5 | 30), 0x0810f0u);
}

TEST(XmlXsl, PrintSizeFollowsWidth) {
    // The variable is unset so that the size comes from the report's width and not from the
    // environment of the test run.
    scoped_env e("TVXXMLPRINTSIZE", nullptr);
    for (auto [width, size] : {std::pair{132, "6.7pt"}, std::pair{80, "10pt"}}) {
        xml_test_report r;
        r.open("00020.xml", width, 66);
        // Read before close(): the stylesheet is already written when the report is opened.
        EXPECT_TRUE(contains(r.xsl(), std::string("font-size: ") + size + "; font-weight: 400;")) << width;
        r.close();
    }
}

TEST(XmlXsl, FullPrintRuleZoomsOnlyOffTenPoints) {
    for (auto [size, zoom] : {std::pair{"8pt", true}, std::pair{"10pt", false}}) {
        scoped_env e("TVXXMLPRINTSIZE", size);
        xml_test_report r;
        r.open("00021.xml", 80, 66, true);
        r.close();
        EXPECT_EQ(contains(r.xsl(), "   IMG {zoom: 0.67}\n"), zoom) << size;
    }
}

// Colour settings and custom CSS lines are text inside the stylesheet: '<' and '&' are escaped.
TEST(XmlXsl, SettingsAndCustomCssAreEscaped) {
    // These values would break the stylesheet if copied as they are: '<' and '&' start markup, and
    // "]]>" may not stand in XML text.
    scoped_env fg("TVXXMLDETAILFG", "red<&"), bg("TVXXMLDETAILBG", "x]]>y"), h("TVXXMLHEADERFG", "a&b");
    for (bool custom : {false, true}) {
        for (bool full : {false, true}) {
            xml_test_report r;
            if (custom) {
                std::filesystem::create_directories(r.dir.path() / "custom_css");
                // With neither title nor form type set, the custom file is found by the report's
                // shape, full-xml.css or basic-xml.css. It must exist before open().
                r.dir.write(std::string("custom_css/") + (full ? "full-xml" : "basic-xml") + ".css",
                            "P > SPAN {content: \"&<\"}\n/* ]]> -- */\n");
            }
            r.open("00022.xml", 80, 66, full);
            r.close();
            std::string s = r.xsl();
            if (custom) {
                EXPECT_TRUE(contains(s, "P &gt; SPAN {content: &quot;&amp;&lt;&quot;}")) << full;
                EXPECT_TRUE(contains(s, "<!-- Custom CSS file : ")) << full;
            } else {
                EXPECT_TRUE(contains(s, "; color: red&lt;&amp;")) << full;
            }
            // Parsing both files catches an unescaped character that the text searches above do
            // not look for.
            EXPECT_EQ(r.check(), "") << custom << full;
        }
    }
}

// The custom CSS file's name goes into a comment of the stylesheet: its 8-bit characters as
// the stylesheet's characters, and neither "--" nor a closing '-' in it.
TEST(XmlXsl, CustomCssNameWithEightBitCharactersIsWellFormed) {
    for (bool full : {false, true}) {
        xml_test_report r;
        std::filesystem::create_directories(r.dir.path() / "custom_css");
        // The title also names the CSS file. In the comment, byte e9 becomes c3 a9 and byte 80
        // becomes e2 82 ac, both UTF-8. "--" is split into "- -", since XML forbids it inside a
        // comment; the last '-' may stay because ".css" follows it.
        const std::string title = "Caf\xe9 \x80--x-";
        r.dir.write("custom_css/" + title + ".css", "P {color: red}\n");
        std::snprintf(r.doc.title, sizeof r.doc.title, "%s", title.c_str());
        r.open("00026.xml", 80, 66, full);
        r.close();
        std::string s = r.xsl();
        EXPECT_TRUE(contains(s, "P {color: red}")) << full;
        EXPECT_TRUE(contains(s, "Caf\xc3\xa9 \xe2\x82\xac- -x-.css -->")) << s;
        EXPECT_EQ(r.check(), "") << full;
    }
}

// Names taken from a report's title or form type find custom files only inside the folders
// of custom files: a name with a path separator finds none.
TEST(XmlXsl, CustomNamesStayInsideTheirFolders) {
    struct {
        const char* title;
        const char* form_type;
    } cases[] = {{"../outside", ""}, {"", "../outside"}, {"..\\outside", ""}, {"sub/../../outside", ""}};
    for (auto& c : cases) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(c.title) + "|" + c.form_type);
            xml_test_report r;
            // The "sub" folders make "sub/../../outside" a path that really resolves to the files
            // outside, so the case does not pass merely because a folder is absent.
            std::filesystem::create_directories(r.dir.path() / "custom_css" / "sub");
            std::filesystem::create_directories(r.dir.path() / "custom_xsl" / "sub");
            r.dir.write("outside.css", "P {color: outside}\n");
            r.dir.write("outside.xsl", "<outside/>\n");
            // On Linux a backslash is an ordinary character in a file name, so this file does lie
            // inside the folder under exactly the name asked for. Only a check of the name itself
            // keeps it from being found.
            r.dir.write("custom_css/..\\outside.css", "P {color: outside}\n");
            r.dir.write("custom_xsl/..\\outside.xsl", "<outside/>\n");
            std::snprintf(r.doc.title, sizeof r.doc.title, "%s", c.title);
            std::snprintf(r.doc.form_type, sizeof r.doc.form_type, "%s", c.form_type);
            r.open("00027.xml", 80, 66, full);
            EXPECT_FALSE(r.doc.flags & XMLF_CUSTOM_XSL);
            if (!full) r.print(1, "x");
            r.close();
            std::string s = r.xsl();
            // Neither the content of an outside file nor its name in a comment may show up, so the
            // search covers the whole stylesheet.
            EXPECT_FALSE(contains(s, "outside")) << s;
            EXPECT_EQ(r.check(), "");
        }
    }
}

TEST(XmlXsl, CustomStylesheetIsKept) {
    xml_test_report r;
    std::filesystem::create_directories(r.dir.path() / "custom_xsl");
    std::string own = read_file(xml_fixture("custom.xsl"));
    r.dir.write("custom_xsl/N.xsl", own);
    // The form type selects custom_xsl/N.xsl, and it must be set before open(), which copies the
    // file and sets XMLF_CUSTOM_XSL.
    std::snprintf(r.doc.form_type, sizeof r.doc.form_type, "N");
    drill_spec spec;
    drill_spec_parse(&spec, "custno", "view", nullptr);
    r.open("00023.xml", 80, 66);
    EXPECT_TRUE(r.doc.flags & XMLF_CUSTOM_XSL);
    r.doc.drills = &spec;  // a new drill spec would rewrite a generated stylesheet at close
    r.print(1, "x", 0, &spec);
    r.close();
    EXPECT_EQ(r.xsl(), own);
    EXPECT_EQ(r.check(), "");
}

// A custom stylesheet that cannot be read leaves the report with its generated stylesheet.
TEST(XmlXsl, FailedCustomCopyWritesTheGeneratedStylesheet) {
    for (bool full : {false, true}) {
        xml_test_report r;
        std::filesystem::create_directories(r.dir.path() / "custom_xsl");
        // A regular file whose reading fails.
        std::filesystem::create_symlink("/proc/self/mem", r.dir.path() / "custom_xsl" / "Broken.xsl");
        std::snprintf(r.doc.title, sizeof r.doc.title, "Broken");
        r.open("00024.xml", 80, 66, full);
        // The flag stays off after the failed copy, so the rest of the run treats the stylesheet
        // as a generated one.
        EXPECT_FALSE(r.doc.flags & XMLF_CUSTOM_XSL) << full;
        if (!full) r.print(1, "x");
        r.close();
        EXPECT_TRUE(contains(r.xsl(), "<xsl:stylesheet version=\"1.0\"")) << full;
        EXPECT_EQ(r.check(), "") << full;
    }
}

}  // namespace

namespace {

TEST(XmlXsl, DrillLinkHasFiveWords) {
    xml_test_report r;
    drill_spec spec;
    // Two words: a literal and the drill field itself, whose name matches in either case. In the
    // link the field becomes the xsl:value-of, and three empty words fill it up to five.
    drill_spec_parse(&spec, "custno", "view %CUSTNO%", nullptr);
    EXPECT_EQ(spec.word_count, 2);
    // Set before open(), so that the link is in the stylesheet from the start.
    r.doc.drills = &spec;
    r.open("00025.xml", 80, 66);
    r.close();
    EXPECT_TRUE(contains(r.xsl(), "\"view\" \"<xsl:value-of select=\"text\"/>\" \"\" \"\" \"\"</xsl:attribute>"));
    drill_spec other;
    // The callback accepts any name as a field, so %region% is taken as a reference to another
    // field. It is the third word, hence kinds[2]; "d" is the fifth and is dropped.
    drill_spec_parse(&other, "custno", "a b %region% c d", [](const char*) { return true; });
    EXPECT_EQ(other.word_count, 4);  // four words at most; none names the field and there is no room
    EXPECT_EQ(other.kinds[2], DW_OTHER_FIELD);
    EXPECT_STREQ(other.ref_field, "region");
}

TEST(XmlXsl, SectionClassWinsOverColour) {
    xml_test_report r;
    r.open("00026.xml", 80, 66, true);
    // 0x801f has bit 15 set and 31 in the blue bits, which would come out as #0000ff. The class
    // "totals" is given as well, and the template then carries the class alone. The section's path
    // is matched below /report.
    xml_set_section(&r.doc, "/detail/tot", 0, 0x801f, 0, "totals");
    xml_print_line(&r.doc, r.doc.cur_section, "sum", "1", 1, 0, 1, 0, 0, nullptr);
    xml_newline(&r.doc, 1, false);
    r.close();
    std::string s = r.xsl();
    EXPECT_TRUE(contains(s, "<xsl:template match=\"/report/detail/tot\">\n <div class=\"totals\">\n"));
    EXPECT_FALSE(contains(s, "color:#0000ff"));
    EXPECT_EQ(r.check(), "");
}

}  // namespace
