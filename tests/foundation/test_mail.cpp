// The mail client against small SMTP and POP3 servers of the test's own on loopback, and the
// DDE client, whose conversations never start on this platform.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dde.h"
#include "foundation/mail.h"
#include "foundation/user.h"
#include "platform/registry/keystore.h"
#include "tests/foundation/fake_mail.h"
#include "tests/support/support.h"

namespace {

using fake_mail::fake_server;
using fake_mail::pop3_talk;
using fake_mail::smtp_talk;

// A fake SMTP server and the site settings that send mail to it from clerk@example.com.
struct smtp_site {
    // Members are built in this order, which matters: the server must have its port before
    // port_text is made, and port_text must exist before its characters are handed to port. They
    // are destroyed in reverse, so the text outlives the setting made from it.
    fake_server server{smtp_talk};
    scoped_env host{"TVXMAILSERVER", "127.0.0.1"};
    std::string port_text = std::to_string(server.port());
    scoped_env port{"TVXMAILPORT", port_text.c_str()};
    scoped_env from{"TVXMAILFROM", "clerk@example.com"};
};

// Message and session belong to the process, not to an object, so the fixture clears both before
// and after a test. The user's settings are moved to a temporary directory, which keeps a mailbox
// set by a test out of the real ones.
class mail : public ::testing::Test {
protected:
    temp_dir dir;
    std::string old_root = ks_root_dir(ks_root::current_user);
    void SetUp() override {
        mail_free();
        mapi_logoff();
        ks_set_root_dir(ks_root::current_user, dir.str() + "/config");
    }
    void TearDown() override {
        mail_free();
        mapi_logoff();
        ks_set_root_dir(ks_root::current_user, "");
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string p = dir.str() + "/" + name;
        // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }
};

// Follows one message from mail_new() to the bytes the server receives, then sends it again to
// show what is kept between sends.
TEST_F(mail, ComposesWithInlinedBodyFilesAndAttachmentsAndSendsThroughSmtp) {
    smtp_site site;
    fake_server& server = site.server;

    // One line ends in a bare newline and the other in CR LF; both must arrive as CR LF.
    std::string notes = write("notes.txt", "first note\nsecond note\r\n");
    std::string table = write("table.csv", "a,b\n");
    // Three bytes make four base64 characters with no padding: ABC becomes QUJD in the data
    // expected below.
    std::string invoice = write("invoice.dat", "ABC");
    // The trailing spaces here and in the body text are cut, so the headers show "Subject:
    // Invoices".
    ASSERT_EQ(mail_new("Invoices   ", 0), 0);
    ASSERT_EQ(mail_add("Dear customer  ", 0), 0);
    // The fifth argument 1 puts the file's text into the body instead of attaching it, and the
    // last argument 1 asks for the file to be deleted.
    ASSERT_EQ(mail_attach(notes.c_str(), 0, "", 0, 1, 0, 1), 0);
    ASSERT_EQ(mail_attach(table.c_str(), 0, "", 0, 1, 0, 0), 0);
    // The given name replaces the path in the part's headers. With an empty name, as for
    // missing.dat below, the full path is shown.
    ASSERT_EQ(mail_attach(invoice.c_str(), 0, "inv.dat", 0, 0, 0, 0), 0);
    // An empty path is refused and leaves no entry behind: the expected data has no part named x.
    EXPECT_EQ(mail_attach("", 0, "x", 0, 0, 0, 0), -1);
    EXPECT_EQ(mail_attach((dir.str() + "/missing.dat").c_str(), 0, "", 0, 0, 0, 0), -1);

    // With the last two arguments 0 the message is still held after the send, which the second
    // half of the test needs.
    ASSERT_EQ(mapi_send_mail("buyer@example.com", 0, 0, 0), 0);
    EXPECT_FALSE(exists(notes));  // inlined and marked for deletion
    EXPECT_TRUE(exists(table));
    // The name after EHLO depends on the machine, so it is cut out of the log itself: skip the 5
    // characters of "EHLO " and stop at the first newline. The commands after it are compared with
    // fixed text.
    EXPECT_EQ(server.log(),
              "EHLO " + server.log().substr(5, server.log().find('\n') - 5) + "\n"
              "MAIL FROM:<clerk@example.com>\nRCPT TO:<buyer@example.com>\nDATA\nQUIT\n");
    // The boundary is the same for each message, which lets the test compare the data as a whole.
    std::string boundary = "talvex-part-boundary";
    // A failed attachment entry stays in its list: the missing file is sent as an empty part.
    EXPECT_EQ(server.data,
              "From: <clerk@example.com>\r\n"
              "To: <buyer@example.com>\r\n"
              "Subject: Invoices\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n"
              "--" + boundary + "\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\n"
              "Dear customer\r\nfirst note\r\nsecond note\r\n"
              "\r\n--" + boundary + "\r\n"
              "Content-Type: application/octet-stream; name=\"inv.dat\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"inv.dat\"\r\n\r\n"
              "QUJD\r\n"
              "\r\n--" + boundary + "\r\n"
              "Content-Type: application/octet-stream; name=\"" + dir.str() + "/missing.dat\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"" + dir.str() + "/missing.dat\"\r\n\r\n"
              "\r\n--" + boundary + "--\r\n.\r\n");

    // Kept after sending: the second send goes to its recipient as a copy.
    mail_view v;
    ASSERT_TRUE(mail_current(&v));
    EXPECT_TRUE(v.sent_once);
    EXPECT_EQ(v.body_files, 1);  // the .csv entry is never sent
    // Emptied so that the searches below can find headers of the second send alone.
    server.data.clear();
    // With both last arguments 1 the message asks for a receipt at the sender's address and is
    // dropped once sent.
    ASSERT_EQ(mapi_send_mail("buyer@example.com", 0, 1, 1), 0);
    EXPECT_NE(server.data.find("Cc: <buyer@example.com>\r\n"), std::string::npos);
    EXPECT_NE(server.data.find("Disposition-Notification-To: <clerk@example.com>\r\n"), std::string::npos);
    EXPECT_FALSE(mail_current(&v));  // discarded
}

TEST_F(mail, OnlyTenAttachmentsAreSentAndAnEmptyRecipientIsTheLoginName) {
    smtp_site site;
    fake_server& server = site.server;
    ASSERT_EQ(mail_new("Many", 0), 0);
    // All eleven are accepted by mail_attach(); the limit of ten applies at sending, so f10.dat is
    // in the data and f11.dat is not.
    for (int i = 1; i <= 11; ++i) {
        std::string name = "f" + std::to_string(i) + ".dat";
        std::string p = write(name, "x");
        ASSERT_EQ(mail_attach(p.c_str(), 0, name.c_str(), 0, 0, 0, 0), 0);
    }
    ASSERT_EQ(mapi_send_mail("   ", 0, 1, 0), 0);
    EXPECT_NE(server.data.find("filename=\"f10.dat\""), std::string::npos);
    EXPECT_EQ(server.data.find("filename=\"f11.dat\""), std::string::npos);
    // Repeats the fallback expected of the client: "self" where the system gives no login name.
    // The name goes into RCPT TO bare, without a domain.
    std::string me = os_login_name() ? os_login_name() : "self";
    EXPECT_NE(server.log().find("RCPT TO:<" + me + ">\n"), std::string::npos);
}

TEST_F(mail, WithNoMailSystemEveryOperationFails) {
    scoped_env host("TVXMAILSERVER", nullptr);
    EXPECT_EQ(mapi_send_mail("a@b", 0, 1, 0), -1);  // without a message
    ASSERT_EQ(mail_new("kept", 0), 0);
    EXPECT_EQ(mapi_send_mail("a@b", 0, 1, 0), -1);
    mail_view v;
    EXPECT_TRUE(mail_current(&v));  // the message stays
    EXPECT_EQ(mapi_logon("", 0, "", 0), -1);  // no mailbox in the user's settings
    EXPECT_EQ(mapi_read_mail(), -1);
    EXPECT_EQ(mapi_logoff(), 0);
    // With nothing read, the text is at its end and reading gives an empty string, not null.
    EXPECT_TRUE(mail_at_end());
    EXPECT_STREQ(mail_read_text(), "");
    // Text can still be added because the message "kept" outlived the failed send, the failed
    // log-on and the log-off. After mail_free() there is nothing to add to, hence -1.
    EXPECT_EQ(mail_add("x", 0), 0);
    mail_free();
    EXPECT_EQ(mail_add("x", 0), -1);
}

// Each message read in one log-on replaces the held text: the second is read, not lost.
TEST_F(mail, EachMessageReadReplacesTheHeldText) {
    fake_server server(pop3_talk);
    // Headers end at the blank line. Reading gives the body without its trailing spaces, so the
    // first message comes back as "first body".
    server.messages = {"Subject: one\r\n\r\nfirst body  \r\n", "Subject: two\r\n\r\nsecond body\r\n"};
    ASSERT_TRUE(ks_set(ks_root::current_user, "Mail", "Mailbox",
                       "pop3://smith@127.0.0.1:" + std::to_string(server.port())));
    EXPECT_EQ(mapi_logon("someone-else", 0, "", 0), -1);
    // An empty name logs on to the mailbox set above, while the name someone-else was turned down.
    ASSERT_EQ(mapi_logon("", 0, "Secret7", 0), 0);
    EXPECT_TRUE(mail_at_end());
    ASSERT_EQ(mapi_read_mail(), 0);
    // The end flag goes false when a message is read and true again once its text has been taken;
    // a further read gives an empty string.
    EXPECT_FALSE(mail_at_end());
    EXPECT_STREQ(mail_read_text(), "first body");
    EXPECT_TRUE(mail_at_end());
    EXPECT_STREQ(mail_read_text(), "");
    ASSERT_EQ(mapi_read_mail(), 0);
    EXPECT_STREQ(mail_read_text(), "second body");
    EXPECT_EQ(mapi_read_mail(), -1);  // the mailbox is empty now
    // Reading takes messages off the server, and does so before the log-off.
    EXPECT_TRUE(server.messages.empty());
    EXPECT_EQ(mapi_logoff(), 0);
    // front() must not be called on an empty list, so the test stops here if no password arrived.
    ASSERT_FALSE(server.passwords.empty());
    EXPECT_EQ(server.passwords.front(), "Secret7");
}

TEST(dde, NoConversationStartsAndTheOthersFindNone) {
    int before = dde_last_error();
    (void)before;
    // 0 means no conversation, with or without an application name.
    EXPECT_EQ(dde_initiate("EXCEL", 0, "Sheet1", 0), 0);
    EXPECT_EQ(dde_initiate("", 0, "Sheet1", 0), 0);
    EXPECT_NE(dde_last_error(), 0);
    // A failed request must leave the caller's buffer as it was, so it starts with text that can
    // be recognised.
    char buffer[8] = "same";
    EXPECT_EQ(dde_request(1, "R1C1", 0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "same");
    EXPECT_EQ(dde_execute(1, "[quit]", 0), 0);
    EXPECT_EQ(dde_poke(100, "R1C1", 0, "1", 0), 0);
    EXPECT_EQ(dde_poke(0, "R1C1", 0, "1", 0), 0);
    EXPECT_EQ(dde_request(101, "R1C1", 0, buffer, sizeof buffer), 0);
    // Ending conversations that do not exist must simply return; there is no result to compare.
    dde_terminate(1);
    dde_terminate_level();
}

}  // namespace
