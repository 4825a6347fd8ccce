// Opening a packed report: its report and stylesheet are unpacked into a folder of the run
// inside the work folder, never over the files beside the packed file, with a complete channel
// of the report's base name; the unpacked files go when the run ends.
#include "pages_fixture.h"
#include "platform/registry/keystore.h"
#include "viewer/common/cmdline.h"
#include "viewer/program/attrs.h"
#include "viewer/program/packed_report.h"
#include "viewer/program/tqr.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class packed_report : public viewer_run {
protected:
    void SetUp() override {
        viewer_run::SetUp();
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        fs::create_directories(dir.path() / "mail");
    }
    void TearDown() override {
        tqr_package_destroy(tqr_files);
        ks_set_root_dir(ks_root::current_user, "");
        viewer_run::TearDown();
    }
    // Packs the stock report into mail/<file>.
    std::string pack(const std::string& file) {
        struct files : temp_file_set {
            ~files() override { xml_file = xsl_file = packed_file = ""; }
        } p;
        p.xml_file = dir.write("stock.xml", pages_text("stock.xml"));
        p.xsl_file = dir.write("stock.xsl", pages_text("stock.xsl"));
        p.packed_file = dir.str() + "/mail/" + file;
        std::string error;
        write_tqr(p, error);
        EXPECT_EQ(error, "");
        return p.packed_file;
    }
    scoped_env config{"XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str()};
};

TEST_F(packed_report, unpacks_into_the_work_folder_and_leaves_the_files_beside_it) {
    const std::string packed = pack("sales.tqr");
    // The receiver's own files of the same name beside the packed file.
    const std::string mine_xml = dir.write("mail/sales.xml", "my own report"), mine_xsl = dir.write("mail/sales.xsl", "my own sheet");
    std::string line, error;
    ProcessTqr("\"/opt/tvx/Util/leafscope\" \"" + packed + "\"", line, error, "/opt/tvx/Util/leafscope");
    ASSERT_EQ(error, "");
    const std::string folder = work() + "/tqr" + the_view.run_id;
    EXPECT_EQ(tqr_files.xml_path, folder + "/sales.xml");
    EXPECT_EQ(tqr_files.xsl_path, folder + "/sales.xsl");
    EXPECT_EQ(line, "\"/opt/tvx/Util/leafscope\" \"/opt/tvx/Util/leafscope\" xml=" + folder + "/sales.xml;xsl=" + folder +
                        "/sales.xsl;num=1;mode=FALSE;");
    EXPECT_NE(read_file(tqr_files.xml_path).find("Bolts"), std::string::npos);
    EXPECT_NE(read_file(tqr_files.xsl_path).find("xsl:stylesheet"), std::string::npos);
    EXPECT_EQ(read_file(mine_xml), "my own report");
    EXPECT_EQ(read_file(mine_xsl), "my own sheet");

    // The channel of a complete report, under the report's base name.
    std::string count_error;
    const int count = get_total_pages(tqr_files.xml_path, count_error);
    ASSERT_GT(count, 0) << count_error;
    const std::string key = "Software\\LEAFSCOPE\\sales";
    struct { const char* name; std::string value; } values[] = {
        {"RequestFlag", "0"}, {"Request", ""}, {"ResponseFlag", "0"}, {"Response", ""},
        {"TOTALPAGE", std::to_string(count) + "END"}, {"EndFlag", "0"}, {"ServerRequest", ""},
    };
    for (auto& v : values) {
        std::string got = "unset";
        EXPECT_TRUE(ks_get(ks_root::current_user, key, v.name, got)) << v.name;
        EXPECT_EQ(got, v.value) << v.name;
    }
    std::string date;
    EXPECT_TRUE(ks_get(ks_root::current_user, key, "XmlDate", date));
    EXPECT_GT(std::stol(date), 0);

    // The run reads the unpacked report; its channel name is the packed report's.
    std::string print_xsl;
    set_up_run(cmdline_argument_text(line), print_xsl, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(the_view.run.report_name, "sales");
    EXPECT_EQ(the_view.run.channel_name, key);
    EXPECT_EQ(the_view.report_stem, folder + "/sales");

    // The end of the run deletes what was unpacked, and only that.
    tqr_package_destroy(tqr_files);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(read_file(mine_xml), "my own report");
    EXPECT_EQ(read_file(mine_xsl), "my own sheet");
    EXPECT_TRUE(fs::exists(packed));
}

TEST_F(packed_report, names_and_refusals) {
    const std::string bare = pack("weekly");
    std::string line, error;
    ProcessTqr("\"" + bare + "\"", line, error, "/opt/tvx/Util/leafscope");
    ASSERT_EQ(error, "");
    EXPECT_EQ(fs::path(tqr_files.xml_path).filename(), "weekly.xml");  // no extension: the whole name
    EXPECT_TRUE(ks_key_exists(ks_root::current_user, "Software\\LEAFSCOPE\\weekly"));

    struct { std::string cmdline, error; } cases[] = {
        {"\"\"", "Can't find tqr file \"\""},
        {"\"" + dir.str() + "/mail/\"", "Can't find tqr file \"" + dir.str() + "/mail/\""},
        {"\"" + dir.str() + "/mail/gone.tqr\"", "Can't find tqr file."},
    };
    for (auto& c : cases) {
        ProcessTqr(c.cmdline, line, error, "/opt/tvx/Util/leafscope");
        EXPECT_EQ(error, c.error) << c.cmdline;
        EXPECT_EQ(line, "") << c.cmdline;
    }
    // The file association passes the path bare: it becomes the quoted start the viewer knows.
    EXPECT_EQ(packed_report_argument("/home/u/r.TQR"), "\"/home/u/r.TQR\"");
    EXPECT_EQ(packed_report_argument("\"/opt/Util/leafscope\" xml=a.xml;"), "\"/opt/Util/leafscope\" xml=a.xml;");
    EXPECT_TRUE(is_packed_report_start(packed_report_argument("/home/u/r.tqr")));
}

}  // namespace
