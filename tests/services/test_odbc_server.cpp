// The real tvxdatasrv driven through the test client: start-up and its refusals, the
// handshake and the connection statuses, the statement table over the wire, the refused
// oversized payload, the trace file, the password store, and the end of a server whose client
// died.
#include <gtest/gtest.h>

#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/dict.h"
#include "foundation/install.h"
#include "tests/files/dict_support.h"
#include "tests/services/odbc_client.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

// Runs a program of the install tree with the text on its standard input: its exit status.
int run_with_input(const std::string& command, const std::string& input) {
    // A program that ends without reading its input must not take this process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    FILE* p = popen(command.c_str(), "w");
    if (!p) return -1;
    std::fwrite(input.data(), 1, input.size(), p);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An install root with a user file, a password store written by tvxpasswd, and an empty
// dictionary; made once for all the tests.
class odbc_site : public ::testing::Test {
protected:
    static temp_dir* tmp;
    static std::string root, dict;

    static std::string passwd(const std::string& user, const std::string& password) {
        return std::to_string(run_with_input("TALVEX='" + root + "' '" + TVX_BIN_DIR + "/tvxpasswd' " + user,
                                             password + "\n"));
    }

    static void SetUpTestSuite() {
        tmp = new temp_dir;
        root = tmp->str() + "/root";
        fs::create_directories(root + "/lib");
        // admin and blank: level 9 (permission word 7); clerk: permission word 0.
        tmp->write("root/lib/tvxuser",
                   "admin:9:N::Admin::A::::\n"
                   "blank:9:N::Blank::A::::\n"
                   "clerk:5:N::Clerk::A:::0:\n"
                   "nopass:9:N::No Password::A::::\n");
        for (auto [user, password] : {std::pair<const char*, const char*>{"Admin", "secret"},
                                      {"blank", ""},
                                      {"clerk", "clerkpw"},
                                      {"ghost", "x"}})
            ASSERT_EQ(passwd(user, password), "0") << user;
        scoped_env talvex("TALVEX", root.c_str());
        install_root();
        fs::create_directories(root + "/dict");
        dict = root + "/dict/d_";
        ASSERT_EQ(dict_content{}.make(dict), 0);
        close_dictionaries();
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }

    // The environment of a server of this site.
    static std::vector<std::string> env(std::vector<std::string> more = {}) {
        std::vector<std::string> e = {"TALVEX=" + root, "TVXDICT=" + dict, "TVXUSRDICT", "TVXDISTDICT", "NETTALVEX",
                                      "TVXDATASRV_TRACE_DIR"};
        for (auto& m : more) {
            std::string key = m.substr(0, m.find('='));
            for (auto& x : e)
                if (x.substr(0, x.find('=')) == key) x = m;
        }
        return e;
    }
};
temp_dir* odbc_site::tmp = nullptr;
std::string odbc_site::root, odbc_site::dict;

struct connect_case {
    const char* text;
    std::vector<std::string> env;
    int status;
    int count;
};

TEST_F(odbc_site, connection_statuses_and_exit_codes) {
    const connect_case cases[] = {
        {"DSN=talvex;UID=Admin;PWD=secret", {}, 0, 32},
        // blanks and empty items skipped, unknown keys ignored, a later item replaces an earlier one
        {"  ;;DSN=talvex; UID=admin;FOO=bar;PWD=wrong;PWD=secret;HOST=", {}, 0, 32},
        {"DSN=talvex;UID=blank;PWD=", {}, 0, 32},  // an empty password verifies like any other
        {"DSN=talvex;UID=admin;PWD=wrong", {}, 13, 32},
        {"DSN=talvex;UID=admin;PWD=", {}, 13, 32},
        {"DSN=talvex;UID=nopass;PWD=x", {}, 13, 32},  // in the user file, not in the store
        {"DSN=talvex;UID=ghost;PWD=x", {}, 13, 32},   // in the store, not in the user file
        {"DSN=talvex;UID=clerk;PWD=clerkpw", {}, 1, 32},
        {"DSN=talvex;UID=admin;PWD=secret;DIR=/no/such/directory", {}, 2, 32},
        {"UID=admin;PWD=secret", {}, 2, 0},
        {"DSN=talvex;PWD=secret", {}, 2, 0},
        {"DSN=talvex;UID=admin;pwd=secret", {}, 2, 0},  // keys are case-sensitive
        {"DSN=talvex;UID=admin;PWD=secret;DNO=3", {}, 9998, 32},
        {"DSN=talvex;UID=admin;PWD=secret;DNO=1", {}, 9998, 32},  // TVXUSRDICT not set
        {"DSN=talvex;UID=admin;PWD=secret;DNO=x", {}, 9998, 32},
        {"DSN=talvex;UID=admin;PWD=secret", {"TVXDICT"}, 9997, 32},
        {"DSN=talvex;UID=admin;PWD=secret;DNO=3", {"TVXDICT"}, 9997, 32},  // 9998 becomes 9997
        {"DSN=talvex;UID=admin;PWD=secret;DNO=1", {"TVXUSRDICT=" + dict}, 0, 32},
        {"DSN=talvex;UID=admin;PWD=secret;DNO=2", {}, 0, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        odbc_client client;
        ASSERT_TRUE(client.start(env(c.env)));
        odbc_reply hello = client.call(OP_HANDSHAKE, 0);
        ASSERT_TRUE(hello.got);
        EXPECT_EQ(hello.status, 0);
        EXPECT_GE(hello.count, 0);  // the connection stamp: 15 bits
        EXPECT_EQ(hello.payload, "");
        odbc_reply r = client.call(OP_CONNECT, 0, c.text);
        ASSERT_TRUE(r.got);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.count, c.count);
        if (c.status == 0) {
            odbc_reply bye = client.call(OP_DISCONNECT, 0);
            EXPECT_TRUE(bye.got);
            EXPECT_EQ(bye.status, 0);
            EXPECT_EQ(client.exit_code(), 0);
        } else {
            EXPECT_EQ(client.exit_code(), 255);  // -1
        }
    }
}

TEST_F(odbc_site, the_first_two_messages_must_be_handshake_and_connect) {
    {
        odbc_client client;
        ASSERT_TRUE(client.start(env()));
        client.send(OP_CONNECT, 0, "DSN=talvex;UID=admin;PWD=secret");
        EXPECT_FALSE(client.reply(2).got);
        EXPECT_EQ(client.exit_code(), 256 - 3);
    }
    {
        odbc_client client;
        ASSERT_TRUE(client.start(env()));
        ASSERT_TRUE(client.call(OP_HANDSHAKE, 0).got);
        client.send(OP_NEW_STATEMENT, 0);
        EXPECT_FALSE(client.reply(2).got);
        EXPECT_EQ(client.exit_code(), 256 - 5);
    }
    {
        // An oversized payload in the handshake is a failed receive: -2, nothing read past the area.
        odbc_client client;
        ASSERT_TRUE(client.start(env()));
        client.send(OP_HANDSHAKE, 0, "", OM_PAYLOAD_MAX + 1);
        EXPECT_EQ(client.exit_code(), 256 - 2);
    }
}

TEST_F(odbc_site, statements_over_the_wire) {
    odbc_client client;
    ASSERT_TRUE(client.start(env()));
    ASSERT_EQ(client.connect("DSN=talvex;UID=admin;PWD=secret").status, 0);
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(client.call(OP_NEW_STATEMENT, 0).count, id);
    EXPECT_EQ(client.call(OP_DROP, 2).status, 0);
    EXPECT_EQ(client.call(OP_NEW_STATEMENT, 0).count, 4);
    odbc_reply lost = client.call(OP_EXECUTE, 2, "select a from items");
    EXPECT_EQ(lost.status, -1);
    EXPECT_EQ(lost.payload, "Internal error - lost statement");
    // The compile's diagnostic is the reply's text (the dictionary is empty).
    odbc_reply exec = client.call(OP_EXECUTE, 1, "select a from items");
    EXPECT_EQ(exec.status, -1);
    EXPECT_EQ(exec.payload, "ERROR  Field not defined - 'a'");
    EXPECT_EQ(client.call(OP_FETCH, 1).status, -1);
    // A catalogue request answers its column count (the dictionary is empty: no rows).
    odbc_reply tables = client.call(OP_TABLES, 3, ",,%,");
    EXPECT_EQ(tables.status, 0);
    EXPECT_EQ(tables.count, 5);
    EXPECT_EQ(client.call(OP_FETCH, 3).count, ODBC_END_OF_DATA);
    for (int id : {2, 99, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(client.call(OP_DROP, id).status, 0);
        EXPECT_EQ(client.call(OP_CLOSE, id).status, 0);
        odbc_reply f = client.call(OP_FETCH, id);
        EXPECT_EQ(f.status, -1);
        EXPECT_EQ(f.count, 0);
        std::vector<odbc_reply> info = client.call_until_closing(OP_COL_INFO, id);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].status, -1);
    }
    for (int op : {0, 1, 11, 13, 19, 20}) EXPECT_EQ(client.call(op, 1).status, -1) << op;
    EXPECT_EQ(client.call(OP_DISCONNECT, 0).status, 0);
    EXPECT_EQ(client.exit_code(), 0);
}

TEST_F(odbc_site, a_payload_over_4096_is_refused) {
    odbc_client client;
    ASSERT_TRUE(client.start(env()));
    ASSERT_EQ(client.connect("DSN=talvex;UID=admin;PWD=secret").status, 0);
    ASSERT_EQ(client.call(OP_NEW_STATEMENT, 0).count, 1);
    client.send(OP_EXECUTE, 1, "select a from items", OM_PAYLOAD_MAX + 1);
    EXPECT_FALSE(client.reply(2).got);
    EXPECT_EQ(client.exit_code(), 0);  // a failed receive ends the statement loop
}

TEST_F(odbc_site, fixed_names_and_inherited_descriptors) {
    for (auto kind : {odbc_client::channel_kind::fixed, odbc_client::channel_kind::inherited}) {
        odbc_client client(kind);
        ASSERT_TRUE(client.start(env()));
        odbc_reply r = client.connect("DSN=talvex;UID=admin;PWD=secret");
        ASSERT_TRUE(r.got) << client.server_errors();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(client.call(OP_NEW_STATEMENT, 0).count, 1);
        EXPECT_EQ(client.call(OP_DISCONNECT, 0).status, 0);
        EXPECT_EQ(client.exit_code(), 0);
    }
}

TEST_F(odbc_site, command_lines_refused) {
    odbc_client named;
    std::string a = named.name(0), b = named.name(1), c = named.name(2), m = named.name(3);
    const char* bad = "Incorrect parameters passed";
    const char* cannot = "Can't open semaphores/memory";
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, bad},
        {{"-x", "more"}, bad},
        {{"-X"}, bad},
        {{"-q"}, bad},
        {{"-n", a, b, c}, bad},
        {{"-n", a, b, c, m, "more"}, bad},
        {{"-b", "3", "4", "5"}, bad},
        {{"-b", "0", "4", "5", "6"}, bad},
        {{"-b", "3", "4", "0", "6"}, bad},
        {{"-b", "3", "4", "5", "six"}, bad},
        {{"-n", a, b, c, "no/slash"}, cannot},
        {{"-n", "/" + a, b, c, m}, cannot},
        {{"-N", a, b, c, m + "_missing"}, cannot},
        {{"-b", "900", "901", "902", "903"}, cannot},
    };
    for (auto& k : cases) {
        std::string shown;
        for (auto& x : k.args) shown += x + " ";
        SCOPED_TRACE(shown);
        odbc_client client;
        ASSERT_TRUE(client.start_with(env(), k.args));
        EXPECT_EQ(client.exit_code(), 255);
        EXPECT_NE(client.server_errors().find(k.message), std::string::npos) << client.server_errors();
    }
    // An area smaller than a message cannot be mapped.
    odbc_client small(odbc_client::channel_kind::named, "", OM_AREA_SIZE - 6);
    ASSERT_TRUE(small.start(env()));
    EXPECT_EQ(small.exit_code(), 255);
    EXPECT_NE(small.server_errors().find("Can't map communications area into memory"), std::string::npos);
}

TEST_F(odbc_site, the_trace_file_masks_the_password) {
    temp_dir traces;
    odbc_client client;
    ASSERT_TRUE(client.start(env({"TVXDATASRV_TRACE_DIR=" + traces.str()})));
    ASSERT_EQ(client.connect("DSN=talvex;UID=admin;PWD=secret;HOST=desk7").status, 0);
    EXPECT_EQ(client.call(OP_NEW_STATEMENT, 0).count, 1);
    EXPECT_EQ(client.call(OP_DISCONNECT, 0).status, 0);
    ASSERT_EQ(client.exit_code(), 0);
    std::string path = traces.str() + "/tvxdatasrv" + std::to_string(client.server_pid()) + ".log";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = read_file(path);
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    for (std::string line : {"New connection (pid=" + std::to_string(client.server_pid()) + ")\n",
                             std::string("DSN=talvex;UID=admin;PWD=********;HOST=desk7\n"),
                             std::string("About to open dictionary\n"), std::string("Connection status = 0\n"),
                             std::string("Starting ODBC server mode\n"),
                             std::string("Operation = New Statement (3), Stat ID=0\n"), std::string("op=3,st=0/1\n"),
                             std::string("Operation = Disconnect (2), Stat ID=0\n"),
                             std::string("Server loop terminated (connected=0)\n"),
                             "Exit (pid=" + std::to_string(client.server_pid()) + ",ret=0)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;

    odbc_client nowhere;
    ASSERT_TRUE(nowhere.start(env({"TVXDATASRV_TRACE_DIR=" + traces.str() + "/missing"})));
    EXPECT_EQ(nowhere.exit_code(), 255);
    EXPECT_NE(nowhere.server_errors().find("Can't open trace file"), std::string::npos);
}

TEST_F(odbc_site, the_password_store) {
    std::string store = root + "/lib/tvxpasswd";
    struct stat st;
    ASSERT_EQ(stat(store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = read_file(store);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("admin:pbkdf2-sha256$"), std::string::npos) << text;  // the name lower-cased

    // A new password replaces the old one.
    ASSERT_EQ(passwd("clerk", "changed"), "0");
    EXPECT_EQ(read_file(store).find("clerk:"), read_file(store).rfind("clerk:"));
    for (auto [pwd, status] : {std::pair<const char*, int>{"clerkpw", 13}, {"changed", 1}}) {
        odbc_client client;
        ASSERT_TRUE(client.start(env()));
        EXPECT_EQ(client.connect(std::string("DSN=talvex;UID=clerk;PWD=") + pwd).status, status) << pwd;
    }
    // A store that others may write is not trusted.
    ASSERT_EQ(chmod(store.c_str(), 0620), 0);
    {
        odbc_client client;
        ASSERT_TRUE(client.start(env()));
        EXPECT_EQ(client.connect("DSN=talvex;UID=admin;PWD=secret").status, 13);
    }
    ASSERT_EQ(chmod(store.c_str(), 0600), 0);
    // Refused input: no password, a name with ':'.
    EXPECT_EQ(std::to_string(run_with_input("TALVEX='" + root + "' '" + TVX_BIN_DIR + "/tvxpasswd' admin 2>/dev/null", "")), "1");
    EXPECT_EQ(passwd("'a:b' 2>/dev/null", "x"), "1");
    EXPECT_EQ(std::to_string(run_with_input("'" + std::string(TVX_BIN_DIR) + "/tvxpasswd' 2>/dev/null", "x\n")), "2");
}

TEST_F(odbc_site, a_server_whose_client_died_ends) {
    // Orphans come to this process, so that it can wait for the server.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::string prefix = "tvxtest_" + std::to_string(getpid()) + "_orphan";
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t client_pid = fork();
    if (client_pid == 0) {
        // The client: starts the server, connects, and is then killed.
        close(pipe_fds[0]);
        odbc_client client(odbc_client::channel_kind::named, prefix);
        pid_t server = -1;
        if (client.start(env()) && client.connect("DSN=talvex;UID=admin;PWD=secret").status == 0)
            server = client.server_pid();
        if (write(pipe_fds[1], &server, sizeof server) != sizeof server) _exit(1);
        for (;;) pause();
    }
    close(pipe_fds[1]);
    pid_t server = -1;
    ASSERT_EQ(read(pipe_fds[0], &server, sizeof server), ssize_t(sizeof server));
    close(pipe_fds[0]);
    ASSERT_GT(server, 0);
    kill(client_pid, SIGKILL);
    waitpid(client_pid, nullptr, 0);
    // The server now waits for a request that never comes; it sees its client gone and ends
    // with 0. (The bound only keeps a broken server from hanging the test.)
    int status = 0;
    pid_t r = 0;
    for (int slice = 0; slice < 300 && r == 0; ++slice) {
        r = waitpid(server, &status, WNOHANG);
        if (r == 0) usleep(100000);
    }
    if (r == 0) kill(server, SIGKILL), waitpid(server, &status, 0);
    EXPECT_EQ(r, server) << "the server did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* role : {"SEM1", "SEM2", "SEM3"}) sem_unlink(("/" + prefix + "_" + role).c_str());
    shm_unlink(("/" + prefix + "_MEM").c_str());
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
