// The viewer's service routines: spool error file, page box, engine answers, work folders,
// received page files and the numbering of print range files.
#include "program_fixture.h"
#include "viewer/program/services.h"
#include "viewer/common/channel.h"
#include "viewer/common/util.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Holds the command lines given to record_start, in order of arrival. The vector is static and
// outlives a single test, so a test that counts starts clears it first.
std::vector<std::string>& started() {
    static std::vector<std::string> lines;
    return lines;
}
// Takes the place of the start_print hook: the command line is kept for comparison, nothing is
// run, and 0 tells the caller that the start succeeded.
int record_start(const std::string& line, bool, std::string&) {
    started().push_back(line);
    return 0;
}
// Gives the permission bits alone, or -1 when the path can't be examined. lstat looks at a
// symbolic link itself and not at the folder it points to.
int mode_of(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}
}  // namespace

using services = viewer_run;

TEST_F(services, spool_run_messages_go_to_the_error_file) {
    the_view.run.report_folder = dir.str();
    the_view.run.print_range.spool = 1;
    dir.write("spoolerr.err", "left from an earlier run\n");
    // The line from the earlier run disappears with the first message, while the second is added
    // after it, so the file ends as "first" and "second".
    EXPECT_EQ(show_viewer_message("first", viewer_caption, 0x10), 0);
    EXPECT_EQ(show_viewer_message("second", viewer_caption, 0), 0);
    // A message with an empty caption also returns 0, but its text reaches neither the error file
    // nor the box.
    EXPECT_EQ(show_viewer_message("no caption", "", 0), 0);
    EXPECT_EQ(read_file(dir.str() + "/spoolerr.err"), "first\nsecond\n");
    EXPECT_TRUE(messages_seen().texts.empty());
    // Outside a spool run the box shows it.
    the_view.run.print_range.spool = 0;
    // The result tells the two routes apart: 1 when the box was shown, 0 in the spool run above.
    EXPECT_EQ(show_viewer_message("boxed", viewer_caption, 0), 1);
    EXPECT_EQ(messages_seen().texts, std::vector<std::string>{"boxed"});
}

TEST_F(services, page_box_and_engine_answers) {
    // Thousands commas are dropped before the number is read, and a text without digits counts as
    // 0.
    EXPECT_EQ(page_box_number("12,345"), 12345);
    EXPECT_EQ(page_box_number("x"), 0);
    // The values are asked for by number, 1 to 5 in the order they stand here. A value runs up to
    // the next semicolon, so the fourth keeps its END: "120END".
    const std::string a = "FLAG=GET;FROMPAGE=3;TOPAGE=7;TOTALPAGE=120END;TMPFILE=/w/r.xml";
    EXPECT_EQ(get_answer_value(a, 1), "GET");
    EXPECT_EQ(get_answer_value(a, 2), "3");
    EXPECT_EQ(get_answer_value(a, 3), "7");
    EXPECT_EQ(get_answer_value(a, 4), "120END");
    EXPECT_EQ(get_answer_value(a, 5), "/w/r.xml");  // not closed: to the end
    // The key names are matched in their exact letter case, so "flag=" is not found and the value
    // is empty. A number without a key, such as 6, gives the same empty result.
    EXPECT_EQ(get_answer_value("flag=GET;", 1), "");
    EXPECT_EQ(get_answer_value(a, 6), "");
}

TEST_F(services, work_folder_is_the_users_own) {
    // The argument is only the last resort: as long as a private folder can be had, the work
    // folder is that one and not "/reports".
    make_temp_folder("/reports");
    EXPECT_EQ(the_view.work_folder, work());
    EXPECT_EQ(mode_of(work()), 0700);

    // Without a runtime folder: tmpxml-<uid> under TMP, else TEMP, else /tmp.
    scoped_env no_run("XDG_RUNTIME_DIR", nullptr);
    // TMP is looked at before TEMP, so it has to be out of the way for TEMP to decide.
    scoped_env no_tmp("TMP", nullptr);
    std::string temp = dir.str() + "/temp";
    fs::create_directory(temp);
    // The value ends in a slash on purpose: the expected path has just one slash before "tmpxml-",
    // so the ending must not be doubled.
    scoped_env with_temp("TEMP", (temp + "/").c_str());
    const std::string own = temp + "/tmpxml-" + std::to_string(geteuid());
    make_temp_folder("/reports");
    EXPECT_EQ(the_view.work_folder, own);
    EXPECT_EQ(mode_of(own), 0700);
    // A folder left open to others is closed again.
    chmod(own.c_str(), 0777);
    // The folder already exists at this point, so the call must set the mode again and not rely on
    // creating it with 0700.
    make_temp_folder("/reports");
    EXPECT_EQ(mode_of(own), 0700);
    // A link planted in its place is not followed: the report's folder is used.
    fs::remove(own);
    // The link's target is a real directory, so a check that followed links would accept it. Only
    // looking at the link itself leads to the fallback tested below.
    fs::create_directory(dir.str() + "/elsewhere");
    fs::create_directory_symlink(dir.str() + "/elsewhere", own);
    make_temp_folder("/reports");
    EXPECT_EQ(the_view.work_folder, "/reports");
}

TEST_F(services, browser_temporary_folder) {
    // Both variables start with other values, so finding tmpie in each shows that both are
    // replaced in the process environment, which child processes inherit.
    scoped_env t("TEMP", "x"), m("TMP", "y");
    the_view.work_folder = dir.str();
    make_ie_temp_folder();
    EXPECT_EQ(std::string(getenv("TEMP")), dir.str() + "/tmpie");
    EXPECT_EQ(std::string(getenv("TMP")), dir.str() + "/tmpie");
    EXPECT_EQ(mode_of(dir.str() + "/tmpie"), 0700);
}

TEST_F(services, received_pages_become_a_complete_report) {
    // The head already ends in "</report>". That end tag is taken off, the info text and the
    // received pages are put in, and the report is closed again at the very end.
    the_view.run.report_head.append("<?xml version=\"1.0\"?>\n<report></report>");
    the_view.run.report_info_text.append("<report_info><title>T</title></report_info>\n");
    // The received text breaks off inside a line. The elements still open are closed from the
    // inside out, giving "</line></page></report>" in the target.
    std::string received = dir.write("recv.xml", "<page><line>one</line>\n<line>two");
    std::string target = dir.str() + "/whole.xml", err;
    copy_file_text(received, target, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(target), "<?xml version=\"1.0\"?>\n<report><report_info><title>T</title></report_info>\n"
                                 "<page><line>one</line>\n<line>two</line></page></report>");
    // A successful copy uses up the received file. The calls below depend on that, since the same
    // name now stands for a missing source.
    EXPECT_FALSE(fs::exists(received));
    copy_file_text("", target, err);
    EXPECT_EQ(err, "Can't find file:");
    // The source is missing here too, yet the message is about the target: an empty target name is
    // refused before the source is opened.
    copy_file_text(received, "", err);
    EXPECT_EQ(err, "Can't create new file.");
    copy_file_text(received, target, err);
    EXPECT_EQ(err, "Can't create " + received + ".");
    // A head shorter than ten characters is written whole.
    the_view.run.report_head.clear();
    the_view.run.report_head.append("<r>");
    the_view.run.report_info_text.clear();
    copy_file_text(dir.write("recv.xml", "<p>x</p>"), target, err);
    EXPECT_EQ(read_file(target), "<r><p>x</p></r>");
}

TEST_F(services, print_range_files_never_overwrite_a_waiting_job) {
    the_view.work_folder = dir.str();
    the_view.run.report_name = "rep";
    the_view.run.viewer_path = "/opt/tvx/Util/leafscope";
    the_view.xsl_copy = dir.write("rep.xsl", "<xsl/>");
    // No layout: the fresh record's default layout is cleared.
    the_view.print_settings = print_setting();
    the_view.print_settings.orientation = 0;
    the_view.print_settings.copies = 1;
    the_view.print_settings.printer = "FakeJet";
    the_view.print_settings.first_page = 1;
    the_view.print_settings.last_page = 2;
    viewer_hooks_installed.start_print = record_start;
    started().clear();
    std::string err;
    // The received page and the stylesheet are each copied under a number of their own before the
    // start, so the waiting job does not depend on files that later ranges replace.
    ASSERT_EQ(print_received_range(dir.write("recv.xml", "<page>a</page>"), err), 0) << err;
    const std::string first = print_range_file(1, ".xml");
    EXPECT_EQ(read_file(first), "<page>a</page>");
    ASSERT_EQ(started().size(), 1u);
    // The whole line is compared, which fixes the order of the keys, the semicolon after the last
    // value, and the empty values written for a cleared layout.
    EXPECT_EQ(started()[0], "\"/opt/tvx/Util/leafscope\" \"/opt/tvx/Util/leafscope\" xml=" + first + ";xsl=" +
                                print_range_file(1, ".xsl") +
                                ";fromPage=1;toPage=2;printerName=FakeJet;copy=1;orien=0;fontname=;fontsize=;"
                                "lineheight=;unit=0;left=;right=;top=;bottom=;colprint=0;");
    EXPECT_EQ(the_view.last_printer, "FakeJet");

    // 101 ranges later the counter wraps; number 1 still waits in the queue and is passed over.
    the_view.print_file_counter = 100;
    // After 100 comes 0, which is free. The next would be 1, but its page file still exists
    // because the recorded job never ran, so 2 is given out.
    EXPECT_EQ(next_print_file_number(), 0);
    EXPECT_EQ(next_print_file_number(), 2);
    // The two calls above only handed out numbers and wrote no files, so with the counter set back
    // number 0 is free again and takes page b, while page a stays under 1.
    the_view.print_file_counter = 100;
    ASSERT_EQ(print_received_range(dir.write("recv.xml", "<page>b</page>"), err), 0) << err;
    EXPECT_EQ(read_file(first), "<page>a</page>");
    EXPECT_EQ(read_file(print_range_file(0, ".xml")), "<page>b</page>");
    // With every number 0 to 100 in use the numbers go on above 100.
    for (int n = 0; n <= 100; ++n) dir.write("rep" + std::string("P") + std::to_string(n) + the_view.run_id + ".xml", "x");
    // The names made by hand follow the same pattern as print_range_file: report name, "P",
    // number, run id, ".xml". Only then do they count as taken, and the search passes all 101 of
    // them.
    EXPECT_EQ(next_print_file_number(), 101);
}

TEST_F(services, a_failed_start_leaves_no_files) {
    the_view.work_folder = dir.str();
    the_view.run.report_name = "rep";
    the_view.xsl_copy = dir.write("rep.xsl", "<xsl/>");
    std::string err;
    // This test sets neither a start hook nor a viewer path, and the start fails. The copies under
    // number 1 must not remain, as no job would ever use them.
    EXPECT_EQ(print_received_range(dir.write("recv.xml", "<page>a</page>"), err), -1);
    EXPECT_FALSE(fs::exists(print_range_file(1, ".xml")));
    EXPECT_FALSE(fs::exists(print_range_file(1, ".xsl")));
    // Now the stylesheet can't be copied. The page file must not stay behind alone; the check
    // looks at 2, the number after the failed first range.
    the_view.xsl_copy = dir.str() + "/missing.xsl";
    EXPECT_EQ(print_received_range(dir.write("recv.xml", "<page>a</page>"), err), -1);
    EXPECT_FALSE(fs::exists(print_range_file(2, ".xml")));
}

TEST_F(services, wait_page) {
    the_view.work_folder = dir.str();
    the_view.run.report_name = "rep";
    write_wait_page();
    EXPECT_EQ(the_view.wait_page, dir.str() + "/repwaithtml.html");
    std::string page = read_file(the_view.wait_page);
    EXPECT_NE(page.find("<title>XML View</title>"), std::string::npos);
    EXPECT_NE(page.find("Loading xml report..."), std::string::npos);
    // When the page can't be written the name is emptied, so the path of the earlier wait page is
    // not kept by mistake.
    the_view.work_folder = dir.str() + "/missing";
    write_wait_page();
    EXPECT_EQ(the_view.wait_page, "");
}

TEST_F(services, engine_channel_wrappers) {
    // The key store is moved into the test's folder to keep the user's real settings untouched.
    // The setting lasts beyond this function, which is why it is set once more at the end.
    ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
    std::string err;
    EXPECT_EQ(open_engine_channel(err), -1);
    EXPECT_EQ(err, "Can't registry server path.");
    // The test plays the engine itself: this object is the other end of the channel that the
    // viewer's wrappers talk to.
    engine_channel engine;
    ASSERT_TRUE(engine.open(dir.str() + "/rep.xml", err)) << err;
    the_view.run.report_name = "rep";
    the_view.run.channel_name = "Software\\LEAFSCOPE\\rep";
    the_view.run.page_count = 2;
    ASSERT_EQ(open_engine_channel(err), 0);
    EXPECT_EQ(the_view.channel_key, channel_key("rep"));

    // A count without the completion mark updates page_count but leaves report_complete at 0,
    // since more pages may follow.
    ASSERT_TRUE(engine.set_total_pages(5, err));
    read_total_pages();
    EXPECT_EQ(the_view.run.page_count, 5);
    EXPECT_EQ(the_view.run.report_complete, 0);
    EXPECT_EQ(send_engine_request("FLAG=GET;FROMPAGE=1;TOPAGE=1;"), 1);
    std::string req;
    EXPECT_EQ(engine.take_request(req, err), 1);
    EXPECT_EQ(req, "FLAG=GET;FROMPAGE=1;TOPAGE=1;");
    // A request_state of 1 means that an answer is still awaited, so the next request is turned
    // down with 0 and not sent.
    the_view.request_state = 1;
    EXPECT_EQ(send_engine_request("FLAG=GET;"), 0);  // one request at a time
    EXPECT_TRUE(engine.request_show_window());
    // Reading the engine's wish to show the window also clears it: the first check gives 1, the
    // second 0.
    EXPECT_EQ(check_server_request(), 1);
    EXPECT_EQ(check_server_request(), 0);

    // The final count: outside engine mode the key goes.
    ASSERT_TRUE(engine.mark_pages_complete(err));
    read_total_pages();
    EXPECT_EQ(the_view.run.report_complete, 1);
    EXPECT_EQ(the_view.run.page_count, 5);
    EXPECT_EQ(open_reg_key_check(ks_root::current_user, channel_key("rep")), -1);
    engine.close();
    ks_set_root_dir(ks_root::current_user, "");
}
