// The report both viewer benchmarks work on: a basic XML report of 1,000 pages of 50 detail
// lines under a page header, and a stylesheet of the engine's basic shape.
#pragma once

#include <string>

namespace viewer_bench {

// The benchmarks also give this as the run's page count, so it must match the pages report_text()
// writes.
constexpr int pages = 1000;

inline const char* const stylesheet =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:output method=\"html\"/>\n"
    "<xsl:template match=\"/\">\n <style>\n  @media screen {\n   BODY {font-size: 10pt}\n   }\n </style>\n"
    " <body>\n  <xsl:apply-templates/>\n </body>\n</xsl:template>\n"
    "<xsl:template match=\"/report/*\">\n</xsl:template>\n"
    "<xsl:template match=\"/report/page_header\">\n <h1><pre><xsl:apply-templates/></pre></h1>\n</xsl:template>\n"
    "<xsl:template match=\"/report/detail\">\n <pre><xsl:apply-templates/></pre>\n</xsl:template>\n"
    "<xsl:template match=\"/report/page\">\n <center><hr/></center>\n</xsl:template>\n"
    "<xsl:template match=\"line\">\n <xsl:apply-templates/>\n</xsl:template>\n"
    "<xsl:template match=\"text\">\n <xsl:apply-templates/>\n</xsl:template>\n"
    "</xsl:stylesheet>\n";

inline std::string report_text() {
    std::string text = "<?xml version=\"1.0\"?>\n<report>\n<report_info>\n<title>Bench</title>\n<width>80</width>\n"
                       "<style_sheet_type>basic</style_sheet_type>\n</report_info>\n";
    for (int p = 1; p <= pages; ++p) {
        // The marker stands between pages, so 1,000 pages have 999 of them.
        if (p > 1) text += "<page/>\n";
        text += "<page_header>\n<line><text>Stock list                                page " + std::to_string(p) +
                "</text></line>\n</page_header>\n<detail>\n";
        // Item numbers do not repeat between pages, as 50 lines fit in a step of 100: page 3 has
        // 300 to 349.
        for (int l = 0; l < 50; ++l)
            text += "<line><text>  item " + std::to_string(p * 100 + l) +
                    "     a description of the item      12,345.67</text></line>\n";
        text += "</detail>\n";
    }
    return text + "</report>\n";
}

}  // namespace viewer_bench
