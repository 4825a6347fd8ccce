// The XML export of a data grid paging through its rows, run in process over a memory object:
// the file handed to the export module is compared with its golden bytes and parsed with
// Xerces-C; a file that cannot be written is removed and nothing is started.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/memory.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/grid_fixture.h"
#include "tests/screen_rt/screen_run.h"

namespace fs = std::filesystem;

namespace {

// Parses the text with Xerces-C: "" when it is well-formed, else the first error; the text of
// the element at path (tag names from the root, one per level, each the first of its name)
// goes to *text as UTF-8 when asked.
std::string parse_xml(const std::string& xml, const std::vector<std::pair<std::string, int>>& path = {},
                      std::string* text = nullptr) {
    xercesc::XMLPlatformUtils::Initialize();
    std::string error;
    {
        xercesc::XercesDOMParser parser;
        parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
        xercesc::HandlerBase handler;
        parser.setErrorHandler(&handler);
        xercesc::MemBufInputSource input(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "export");
        try {
            parser.parse(input);
            if (text) {
                xercesc::DOMElement* at = parser.getDocument()->getDocumentElement();
                for (auto& [name, index] : path) {
                    XMLCh* tag = xercesc::XMLString::transcode(name.c_str());
                    xercesc::DOMNodeList* list = at ? at->getElementsByTagName(tag) : nullptr;
                    xercesc::XMLString::release(&tag);
                    at = list && list->getLength() > XMLSize_t(index)
                             ? static_cast<xercesc::DOMElement*>(list->item(XMLSize_t(index)))
                             : nullptr;
                }
                if (at) {
                    const XMLCh* content = at->getTextContent();
                    std::string utf8;
                    for (const XMLCh* c = content; *c; ++c) {
                        uint32_t cp = *c;
                        if (cp < 0x80) utf8 += char(cp);
                        else if (cp < 0x800) utf8 += {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
                        else utf8 += {char(0xE0 | cp >> 12), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
                    }
                    *text = utf8;
                }
            }
        } catch (const xercesc::SAXParseException& e) {
            char* m = xercesc::XMLString::transcode(e.getMessage());
            error = std::to_string(e.getLineNumber()) + ":" + std::to_string(e.getColumnNumber()) + ": " + m;
            xercesc::XMLString::release(&m);
        }
    }
    xercesc::XMLPlatformUtils::Terminate();
    return error;
}

}  // namespace

// The grid's heading row and both rows, with the module's copy compared byte for byte; the
// module got the base name; the temporary file is gone; the name with its UTF-8 letters is one
// character each in mode 'M'.
TEST(grid_export, the_export_of_a_grid_matches_its_golden_file) {
    codepage_guard utf8('M');
    grid_fixture g("stock-grid", "Caf\xC3\xA9 \xC3\x98rsted \xE2\x82\xAC 5");
    g.install_module();
    ASSERT_EQ(export_grid_xml(-38, nullptr), 0) << g.calls();
    std::string xml = read_file(g.out() + "/export.xml");
    expect_golden(xml, "golden/grid_export/stock.xml");
    EXPECT_EQ(read_file(g.out() + "/base.txt"), "work_stock_stock_grid");
    EXPECT_EQ(g.temp_files(), 0);
    std::string name;
    EXPECT_EQ(parse_xml(xml, {{"row", 2}, {"col_9", 0}}, &name), "");
    EXPECT_EQ(name, "Caf\xC3\xA9 \xC3\x98rsted \xE2\x82\xAC 5");
    // The export flags are gone, the review row is back at 0.
    EXPECT_EQ(g.frame.flags & (SCF_EXPORT | 0x20000u | SCF_REVIEW_ROW), 0u);
}

// Without mode 'M' every byte above 0x7F is one reference: the file is still well-formed.
TEST(grid_export, single_byte_texts_are_well_formed) {
    grid_fixture g("stock-grid", "Caf\xE9 \x80");
    g.install_module();
    ASSERT_EQ(export_grid_xml(-38, nullptr), 0) << g.calls();
    std::string xml = read_file(g.out() + "/export.xml");
    EXPECT_NE(xml.find("<col_9>Caf&#233; &#8364;</col_9>\r\n"), std::string::npos) << xml;
    EXPECT_EQ(parse_xml(xml), "") << xml;
}

// A file that cannot be written is not handed on: a message, no file left, no module started.
TEST(grid_export, a_write_error_removes_the_file_and_starts_nothing) {
    grid_fixture g("stock-grid");
    g.install_module();
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 16;  // "<datagrid>" and the heading row go beyond it
    auto saved = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int r = export_grid_xml(-38, nullptr);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, saved);
    EXPECT_EQ(r, -1);
    EXPECT_NE(g.calls().find("Could not write the XML export file (errno=27)"), std::string::npos) << g.calls();
    EXPECT_EQ(g.temp_files(), 0);
    EXPECT_FALSE(fs::exists(g.out() + "/export.xml"));
    EXPECT_FALSE(fs::exists(g.out() + "/base.txt"));
}


// A custom process from a customisation item needs no privilege: the engine runs the item's
// program with its arguments, then the file, the table, the screen, its title and the window's
// title bar; the file is gone afterwards.
TEST(grid_export, a_custom_process_runs_the_items_program_with_the_five_arguments) {
    grid_fixture g("stock-grid");
    ASSERT_TRUE(g.root.compiled_test_program("export/dgrpt.spl"));
    std::string params = g.root.dir() + "/custom.txt";
    std::string program = g.root.dir() + "/dgrpt";
    const char* item[] = {"-b", "-p", params.c_str(), program.c_str(), nullptr};
    uint16_t saved = permission_bits;
    permission_bits |= PERM_NO_EXPORT;
    int r = export_grid_xml(-48, item);
    permission_bits = saved;
    EXPECT_EQ(r, 0) << g.calls();
    std::string got = read_file(params);
    std::string first = got.substr(0, got.find('\n'));
    EXPECT_EQ(first.rfind(g.tmp_dir() + "/XPRT", 0), 0u) << got;
    EXPECT_EQ(got.substr(got.find('\n') + 1), g.path + "\nstock-grid\nStock list\n\n") << got;
    EXPECT_EQ(g.temp_files(), 0);
}

// Without an export module the file is opened by the desktop; with no opener either, the
// message names the last place tried and the file goes.
TEST(grid_export, without_a_module_or_an_opener_the_file_goes) {
    grid_fixture g("stock-grid");
    std::string empty = g.root.dir() + "/nothing";
    fs::create_directories(empty);
    scoped_env path("PATH", empty.c_str());
    EXPECT_EQ(export_grid_xml(-38, nullptr), 0);
    EXPECT_NE(g.calls().find("Export module not found (" + g.root.root() + "/Util/export_xml)"), std::string::npos)
        << g.calls();
    EXPECT_EQ(g.temp_files(), 0);
}

// Under tvxrun, the mode loop's Export Columns command (key -38) hands the grid's rows to the
// export module; the screen goes on and Esc leaves it.
TEST(grid_export, the_export_command_of_a_running_grid_writes_its_rows) {
    engine_root root;
    sqlite_site site(root, "grid");
    fs::create_directories(root.root() + "/lbin");
    std::string out = root.dir() + "/exported.xml";
    std::string module = root.root() + "/lbin/export_xml";
    FILE* f = std::fopen(module.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\ncp \"$1\" '%s'\n", out.c_str());
    std::fclose(f);
    chmod(module.c_str(), 0755);
    scripted_run r = run_scripted(root, "export/parts_grid.spl", "code -38 Esc");
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    expect_golden(read_file(out), "golden/grid_export/parts_grid.xml");
    EXPECT_EQ(parse_xml(read_file(out)), "");
}
