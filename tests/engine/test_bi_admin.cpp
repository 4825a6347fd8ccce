// Mail, DDE, database administration and main-window built-ins in real programs compiled by
// tvxcompile and run by tvxrun -b: no mail system, no window, no DDE peer, and the database
// of the installation (SQLite, which has no accounts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/builtins.h"
#include "engine/prog_ctx.h"
#include "foundation/expr_stack.h"
#include "platform/eventloop/eventloop.h"
#include "screen/gui.h"
#include "screen/gui_record.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/stack_push.h"
#include "tests/foundation/fake_mail.h"
#include "tests/support/support.h"

namespace {

// The status-bar codes and the data-area name are kept in the program level, cut to its fields;
// the help context goes to the current level.
TEST(admin_builtins, ThePanesAndNamesAreKeptInTheProgramLevel) {
    prog_ctx level;
    prog_ctx* saved_prog = cur_prog;
    prog_ctx* saved_level = current_level;
    cur_prog = current_level = &level;
    expr_stack.top = -1;
    push_text("ABCDEFGHIJKLMNOPQRST");
    bi_dispatch(181, 1);
    EXPECT_STREQ(level.module_code, "ABCDEFGHI");
    EXPECT_EQ(expr_stack.top, 0);
    EXPECT_EQ(expr_stack.value[0].number, 0);
    expr_stack.top = -1;
    push_text("F2   ");
    bi_dispatch(180, 1);
    EXPECT_STREQ(level.function_code, "F2");
    expr_stack.top = -1;
    std::string area(80, 'a');
    push_text(area.c_str());
    bi_dispatch(179, 1);
    EXPECT_EQ(std::string(level.data_area), std::string(59, 'a'));
    expr_stack.top = -1;
    push_text("manual.htm");
    push_number(11.6);
    bi_dispatch(183, 2);
    EXPECT_STREQ(level.help_file, "manual.htm");
    EXPECT_EQ(level.help_number, 12);
    EXPECT_EQ(expr_stack.top, 0);
    cur_prog = saved_prog;
    current_level = saved_level;
    expr_stack.top = -1;
}

// A request on a conversation that is not open gives one byte, a NUL, as an S text.
// With windows, the main window's built-ins reach it: the backdrop and foreground pictures,
// the bare or full frame, the tool bar and the status bar.
TEST(admin_builtins, TheMainWindowBuiltInsReachTheWindow) {
    poll_loop loop;
    gui_recorder rec(loop);
    gui_backend* saved_backend = gui_get_backend();
    gui_set_backend(&rec);
    int saved_batch = batch_mode;
    batch_mode = 0;
    struct {
        int code;
        bool text;
        const char* arg;
        double result;
    } calls[] = {
        {186, false, "0", 1}, {186, false, "1", 1}, {182, true, "back.png  ", 0}, {189, true, "front.png", 0},
        {187, false, "0", 1}, {198, false, "2", 1},
    };
    for (auto& c : calls) {
        expr_stack.top = -1;
        if (c.text) push_text(c.arg);
        else push_number(std::atof(c.arg));
        bi_dispatch(c.code, 1);
        EXPECT_EQ(expr_stack.top, 0);
        EXPECT_EQ(expr_stack.value[0].number, c.result) << c.code;
    }
    expr_stack.top = -1;
    batch_mode = saved_batch;
    gui_set_backend(saved_backend);
    EXPECT_EQ(std::vector<std::string>(rec.calls.begin(), rec.calls.end()),
              (std::vector<std::string>{"frame_mode 0", "frame_mode 1", "open_doc 'back.png' 0",
                                        "open_doc 'front.png' 1", "toolbar 0", "statusbar 1"}));
}

TEST(admin_builtins, DdeRequestWithoutAConversationGivesANulByte) {
    expr_stack.top = -1;
    push_number(7);
    push_text("R1C1");
    bi_dispatch(141, 2);
    ASSERT_EQ(expr_stack.top, 0);
    EXPECT_EQ(expr_stack.type[0], 'S');
    ASSERT_EQ(expr_stack.size[0], 1);
    EXPECT_EQ(expr_stack.value[0].text[0], '\0');
    expr_stack.top = -1;
    tmp_reset();
}

// Runs a program of tests/engine/programs with no mail server and an empty user configuration.
run_result run_program(engine_root& root, const std::string& source) {
    EXPECT_EQ(root.compile_test_program("programs/" + source), 0);
    scoped_env config("XDG_CONFIG_HOME", (root.dir() + "/config").c_str());
    scoped_env server("TVXMAILSERVER", nullptr);
    return root.run(source.substr(0, source.size() - 4), {});
}

// The program ends with status 0 and returns the parameters.
void expect_program_gives(const std::string& source, const std::string& params) {
    engine_root root;
    run_result r = run_program(root, source);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, params) << r.output;
}

// The program stops at its DDE-INIT(): a batch run has no DDE peer, and the run ends with 255.
run_result run_to_batch_dde_init(engine_root& root, const std::string& source) {
    run_result r = run_program(root, source);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("DDE-INIT() in batched program"), std::string::npos) << r.output;
    return r;
}

// Mail without a mail system fails (logging off without a log-on is 0, cancelling is 1); the
// clip board gives one blank (the returned field shows it as empty) and 0s; the window title
// changes nothing; the bars and the application name give 1 each; dde_error_status inside
// a sum leaves the other operands alone; no window has metrics or quick links; the colour
// picker gives its start colour; panes, names, help context and images give 0.
TEST(admin_builtins, WithNoMailSystemAndNoWindow) {
    expect_program_gives("admin_builtins.spl", "0\n1\n1\n0\n1\n0\n0\n1\n\n0\n0\n4\n12\n0\n1234\n0\n");
}

TEST(admin_builtins, DdeInitiateEndsABatchProgram) {
    engine_root root;
    run_result r = run_to_batch_dde_init(root, "dde_batch.spl");
    EXPECT_NE(r.output.find("***  MISCELLANEOUS ERROR  ***"), std::string::npos) << r.output;
}

// Raw statements give 0 or the database's error (900: not a statement); SQLite has no accounts
// (900) and a name that could change a statement is refused (102).
TEST(admin_builtins, DatabaseStatementsAndAccountsGiveTheDatabaseStatus) {
    expect_program_gives("db_admin.spl", "0\n900\n900\n900\n900\n102\n");
}

// A database name that names no SQLite database makes one, and the first run says so on
// standard error and in the error log; later runs find it and say nothing.
TEST(admin_builtins, ANewDatabaseIsMadeAndSaidOnce) {
    engine_root root;
    scoped_env database("TVXDATABASE", "@Fresh_Books");
    const std::string note = "database 'fresh_books' did not exist: created data/fresh_books.db";
    run_result first = run_program(root, "db_admin.spl");
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(note), std::string::npos) << first.output;
    EXPECT_NE(root.error_log().find(note), std::string::npos) << root.error_log();
    EXPECT_TRUE(std::filesystem::exists(root.root() + "/data/fresh_books.db"));
    run_result second = root.run("db_admin", {});
    EXPECT_EQ(second.output.find("did not exist"), std::string::npos) << second.output;
    std::string log = root.error_log();
    EXPECT_EQ(log.find(note), log.rfind(note)) << "said once: " << log;
}

// A password handed to the database and mail built-ins appears in no report and no log.
TEST(admin_builtins, PasswordsAppearInNoReport) {
    engine_root root;
    run_result r = run_to_batch_dde_init(root, "password_report.spl");
    EXPECT_EQ(r.output.find("Secret42"), std::string::npos) << r.output;
    std::string log = root.error_log();
    EXPECT_NE(log.find("DDE-INIT()"), std::string::npos) << log;
    EXPECT_EQ(log.find("Secret42"), std::string::npos) << log;
}

// Composition with an inlined text file and an attachment, sent through the site's SMTP server
// (a server of the test's own on loopback); the second send of the kept message is a copy and
// discards it.
TEST(admin_builtins, MailIsComposedAndSentThroughTheSiteServer) {
    fake_mail::fake_server server(fake_mail::smtp_talk);
    engine_root root;
    std::string notes = root.dir() + "/notes.txt", data = root.dir() + "/invoice.dat";
    std::string command = "printf 'first note\\nsecond note\\n' > '" + notes + "' && printf 'ABC' > '" + data + "'";
    std::string out;
    ASSERT_EQ(run_command(command, &out), 0);
    ASSERT_EQ(root.compile_test_program("programs/mail_send.spl"), 0);
    std::string port = std::to_string(server.port());
    run_result r;
    {
        scoped_env mail_server("TVXMAILSERVER", "127.0.0.1"), mail_port("TVXMAILPORT", port.c_str()),
            mail_from("TVXMAILFROM", "clerk@example.com");
        r = root.run("mail_send", {notes, data});
    }
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "1\n1\n1\n1\n1\n1\n0\n") << r.output;
    EXPECT_NE(access(notes.c_str(), F_OK), 0);  // inlined, then removed as marked
    const std::string b = "talvex-part-boundary";
    std::string body = "MIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n"
                       "--" + b + "\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\n"
                       "Dear customer\r\nfirst note\r\nsecond note\r\n"
                       "\r\n--" + b + "\r\n"
                       "Content-Type: application/octet-stream; name=\"inv.dat\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"inv.dat\"\r\n\r\n"
                       "QUJD\r\n"
                       "\r\n--" + b + "--\r\n.\r\n";
    std::string head = "From: <clerk@example.com>\r\n";
    std::string tail = "Subject: Invoices\r\n" + body;
    EXPECT_EQ(server.data, head + "To: <buyer@example.com>\r\n" + tail + head + "Cc: <buyer@example.com>\r\n" + tail);
}

}  // namespace
