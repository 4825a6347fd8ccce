// Component libraries: a LINKed library found along TVXPATH serves the routines the program
// declares, its library-init runs once, and the compiler refuses calls whose parameters differ
// from the library's. Real tvxcompile, real tvxrun -b.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/engine_run.h"

namespace fs = std::filesystem;

namespace {

struct lib_root {
    engine_root root;
    lib_root() {
        for (const char* p : {"lib_counts.spl", "lib_user.spl", "lib_mismatch.spl", "lib_decoy.spl"})
            root.copy_test_program(std::string("programs/") + p);
    }
    std::string listing(const char* name) const { return read_file(root.dir() + "/" + name + ".err"); }
    // Runs a program with the library folder first on the search path.
    run_result run(const char* program, const std::string& first = "") {
        std::string work = root.dir(), tvx = work + "/../root";
        run_result r;
        fs::remove(work + "/params.txt");
        r.status = run_command("cd '" + work + "' && TALVEX='" + tvx + "' TVXPATH='" + first + work + "/lib;.' '" + tvx +
                                   "/bin/tvxrun' -b -p params.txt " + program,
                               &r.output);
        r.params = read_file(work + "/params.txt");
        return r;
    }
};

TEST(component_libraries, LibraryOnTheSearchPathServesTheRoutinesAndStartsOnce) {
    lib_root r;
    ASSERT_EQ(r.root.compile("lib_counts.spl"), 0) << r.listing("lib_counts");
    ASSERT_EQ(r.root.compile("lib_user.spl"), 0) << r.listing("lib_user");
    // The library lives in a folder of its own, found only along the search path.
    fs::create_directories(r.root.dir() + "/lib");
    fs::rename(r.root.dir() + "/lib_counts.op6", r.root.dir() + "/lib/lib_counts.op6");
    run_result out = r.run("lib_user");
    EXPECT_EQ(out.status, 0) << out.output;
    // 21 and 5 doubled, library-init run once for both calls, a text through the library.
    EXPECT_EQ(out.params, "42\n10\n1\nab\n") << out.output;
}

// A file of the library's name that does not offer the routine is passed over for the next one
// along the path.
TEST(component_libraries, LibraryWithoutTheRoutineIsPassedOver) {
    lib_root r;
    ASSERT_EQ(r.root.compile("lib_counts.spl"), 0) << r.listing("lib_counts");
    ASSERT_EQ(r.root.compile("lib_user.spl"), 0) << r.listing("lib_user");
    ASSERT_EQ(r.root.compile("lib_decoy.spl"), 0) << r.listing("lib_decoy");
    fs::create_directories(r.root.dir() + "/lib");
    fs::create_directories(r.root.dir() + "/decoy");
    fs::rename(r.root.dir() + "/lib_counts.op6", r.root.dir() + "/lib/lib_counts.op6");
    fs::rename(r.root.dir() + "/lib_decoy.op6", r.root.dir() + "/decoy/lib_counts.op6");
    run_result out = r.run("lib_user", r.root.dir() + "/decoy;");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.params, "42\n10\n1\nab\n") << out.output;
}

TEST(component_libraries, CompilerRefusesParametersThatDifferFromTheLibrary) {
    lib_root r;
    ASSERT_EQ(r.root.compile("lib_counts.spl"), 0) << r.listing("lib_counts");
    EXPECT_NE(r.root.compile("lib_mismatch.spl"), 0);
    std::string err = r.listing("lib_mismatch");
    EXPECT_NE(err.find("ERROR  Parameters not of correct type - 'twice:n'"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR  Parameter list mismatch - 'label_of'"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(r.root.dir() + "/lib_mismatch.op6"));
}

TEST(component_libraries, MissingLibraryLeavesTheRoutinesUndefined) {
    lib_root r;
    EXPECT_NE(r.root.compile("lib_user.spl"), 0);
    std::string err = r.listing("lib_user");
    EXPECT_NE(err.find("ERROR  Can't find component library - 'lib_counts'"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR  Screen/Procedure not defined - 'twice'"), std::string::npos) << err;
}

}  // namespace
