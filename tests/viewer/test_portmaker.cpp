// The printer-port installer: the port name of its command line, and the program run as the
// viewer runs it, which records the port in the machine's port list once and changes nothing
// without a name.
#include "tests/engine/engine_run.h"
#include "tests/support/support.h"
#include "platform/registry/keystore.h"
#include "viewer/portinstaller/port.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(portmaker, the_port_name_is_the_rest_of_the_command_line) {
    struct { const char* line; const char* name; } cases[] = {
        {"/opt/tvx/Util/portmaker portname=/w/tmpxml/lsport 1.prn", "/w/tmpxml/lsport 1.prn"},
        {"/opt/tvx/Util/portmaker portname=", ""},
        {"/opt/tvx/Util/portmaker PortName=x", ""},  // the key's case counts
        {"/opt/tvx/Util/portmaker portname=a portname=b", "a portname=b"},
        {"/opt/tvx/Util/portmaker", ""},
    };
    for (auto& c : cases) EXPECT_EQ(port_name_of(c.line), c.name) << c.line;
    EXPECT_EQ(port_name_of("p portname=" + std::string(600, 'x')).size(), 511u);
}

TEST(portmaker, the_program_records_the_port_once) {
    temp_dir root;
    fs::create_directories(root.path() / "lib");
    auto run = [&](const std::string& args) {
        std::string out;
        EXPECT_EQ(run_command("TALVEX='" + root.str() + "' '" TVX_PORTMAKER "' " + args, &out), 0) << out;
        return out;
    };
    ks_set_root_dir(ks_root::local_machine, root.str() + "/lib");
    run("portname=");
    run("");
    EXPECT_TRUE(ks_value_names(ks_root::local_machine, port_list_key).empty());

    const std::string said = run("'portname=/w/tmpxml/lsport 1.prn'");
    EXPECT_NE(said.find("no printer ports to install"), std::string::npos) << said;
    std::string data = "unset";
    EXPECT_TRUE(ks_get(ks_root::local_machine, port_list_key, "/w/tmpxml/lsport 1.prn", data));
    EXPECT_EQ(data, "");
    EXPECT_EQ(run("'portname=/w/tmpxml/lsport 1.prn'"), "");  // there already: nothing to do
    EXPECT_EQ(ks_value_names(ks_root::local_machine, port_list_key).size(), 1u);
    ks_set_root_dir(ks_root::local_machine, "");
}

}  // namespace
