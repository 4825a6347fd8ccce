// Programs kept on a network install: the engine copies a server table under the local
// install and runs it from there, refreshes the local copy when the server's changes (while
// an engine that has the old copy mapped keeps running it), and warns when the server's
// engine is newer. Real tvxcompile, real tvxrun -b.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/keystore.h"
#include "screen/user_settings.h"
#include "tests/engine/engine_run.h"

namespace fs = std::filesystem;

namespace {

struct net_install {
    engine_root root;
    std::string work, local, net;
    net_install() {
        work = root.dir();
        local = fs::canonical(work + "/../root").string();
        net = fs::canonical(work + "/..").string() + "/net";
        fs::create_directories(net + "/app");
        fs::create_directories(net + "/lib");
        fs::copy_file(local + "/lib/tvxuser", net + "/lib/tvxuser");
        for (const char* p : {"copy_prog.spl", "copy_prog_v2.spl"}) {
            std::string name = root.copy_test_program(std::string("programs/") + p);
            EXPECT_EQ(root.compile(name), 0);
        }
        fs::rename(work + "/copy_prog.op6", net + "/app/copy_prog.op6");
    }
    // tvxrun -b copy_prog with the local folder first on the search path, then the server's;
    // the network root is written as a network path ("//...").
    run_result run(const std::string& depth) {
        run_result r;
        fs::remove(work + "/params.txt");
        r.status = run_command("cd '" + work + "' && TALVEX='" + local + "' NETTALVEX='/" + net + "' TVXPATH='" + local +
                                   "/app;" + net + "/app' '" + local + "/bin/tvxrun' -b -p params.txt copy_prog " +
                                   depth + " '" + net + "/app/copy_prog.op6'",
                               &r.output);
        r.params = read_file(work + "/params.txt");
        return r;
    }
};

unsigned mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(local_copies, ServerTableIsCopiedAndRefreshedUnderAMappedEngine) {
    net_install n;
    std::string server = n.net + "/app/copy_prog.op6", copy = n.local + "/app/copy_prog.op6";
    fs::permissions(server, fs::perms(0640));
    std::string v1 = read_file(server);
    // Depth 1: the first load copies version 1 here and maps it; the child engine then finds
    // version 2 on the server and replaces the local copy; the parent goes on with its own.
    run_result out = n.run("1");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.params, "1111\n2222\n1112\n") << out.output;
    EXPECT_EQ(read_file(copy), read_file(n.work + "/copy_prog_v2.op6"));
    EXPECT_NE(read_file(copy), v1);
    EXPECT_EQ(mode_of(copy), 0644u) << "the local copy gets the usual attributes";
    EXPECT_EQ(out.output.find("ATTENTION"), std::string::npos) << "no version warning";
    // The copy carries the server's modification time: the next run copies nothing.
    EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(server));
    out = n.run("0");
    EXPECT_EQ(out.params, "2222\n7\n2224\n") << out.output;
    // No temporary file is left beside the copy.
    int files = 0;
    for (const auto& e : fs::directory_iterator(n.local + "/app")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(local_copies, ServerCopyKeepsItsAttributes) {
    net_install n;
    std::string server = n.net + "/app/copy_prog.op6";
    fs::permissions(server, fs::perms(0640));
    run_result out = n.run("0");
    EXPECT_EQ(out.params, "1111\n0\n1112\n") << out.output;
    EXPECT_EQ(mode_of(server), 0640u) << "only the local copy's attributes change";
    EXPECT_TRUE(fs::exists(n.local + "/app/copy_prog.op6"));
}

// The user's setting "copy_progs" (on when never set): switched off, a table found on the
// server is run from there and nothing is copied.
TEST(local_copies, SwitchedOffByTheUserNothingIsCopied) {
    net_install n;
    std::string config = fs::canonical(n.work + "/..").string() + "/config";
    scoped_env xdg("XDG_CONFIG_HOME", config.c_str());
    struct {
        const char* setting;  // null: never set
        bool copied;
    } cases[] = {{"false", false}, {"No", false}, {"true", true}, {nullptr, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "never set");
        fs::remove_all(n.local + "/app");
        ks_set_root_dir(ks_root::current_user, config + "/talvex");
        if (c.setting) ASSERT_TRUE(ks_set(ks_root::current_user, settings_key, "copy_progs", c.setting));
        else ks_delete_value(ks_root::current_user, settings_key, "copy_progs");
        ks_set_root_dir(ks_root::current_user, "");
        run_result out = n.run("0");
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(out.params, "1111\n0\n1112\n") << out.output;
        EXPECT_EQ(fs::exists(n.local + "/app/copy_prog.op6"), c.copied);
    }
}

TEST(local_copies, NewerServerEngineIsAnnouncedAndEndsABatchRun) {
    net_install n;
    fs::create_directories(n.net + "/bin");
    {
        std::ofstream engine(n.net + "/bin/tvxrun");
        engine << "server engine\n";
    }
    run_result out = n.run("0");
    EXPECT_EQ(out.status, 255) << out.output;
    EXPECT_NE(out.output.find("ATTENTION: The version of TALVEX-4GL on your server is newer than the version on your "
                              "local PC!"),
              std::string::npos)
        << out.output;
    EXPECT_NE(out.output.find("/net/setup"), std::string::npos) << out.output;
    EXPECT_FALSE(fs::exists(n.local + "/app/copy_prog.op6"));
}

}  // namespace
