// Damaged operations tables run on screens: compiled screen programs of this folder and the
// examples are damaged, checked by the loader, and those that pass are run by tvxrun on the
// recording back end under a random key script. No run may read or write outside an area.
//
// A short run is part of the test suite; TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED make longer
// ones. A table that crashed is kept beside the test run (fuzz_screen_<seed>_<n>.op6) with its
// key script, to become a fixture of tests/screen_rt/fuzz/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/load_check.h"
#include "tests/support/fuzz.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

// Every program of this folder (and the examples) that compiles without a dictionary.
std::vector<std::string> screen_tables(engine_root& root) {
    std::vector<std::string> sources;
    for (const char* dir : {TVX_TEST_DATA, TVX_EXAMPLES})
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().extension() == ".spl") sources.push_back(e.path().string());
    std::sort(sources.begin(), sources.end());
    return compiled_tables(root, sources);
}

// One damage: a cut, bytes anywhere, or an offset re-pointed within the table.
void damage(std::string& t, std::mt19937& rng) {
    switch (rng() % 4) {
        case 0: t.resize(OPH_SIZE + rng() % (t.size() - OPH_SIZE)); break;
        case 1: {
            uint32_t at = OPH_SIZE + rng() % (t.size() - OPH_SIZE - 3), to = rng() % t.size();
            put_be24(reinterpret_cast<unsigned char*>(&t[at]), to);
            break;
        }
        default:
            for (int k = 0, m = 1 + int(rng() % 8); k < m; ++k) t[rng() % t.size()] = static_cast<char>(rng());
    }
}

// A key script of a few keys and texts that move through fields, modes and options.
std::string key_script(std::mt19937& rng) {
    static const char* const keys[] = {"Enter", "Enter", "Tab", "Esc", "Up", "Down", "Left", "Right", "PgUp",
                                       "PgDn", "Home", "End", "F1", "F2", "F3", "F4", "F5", "F8", "F10",
                                       "Backspace", "\"A\"", "\"7\"", "\"N\"", "\"Y\"", "\"-1\"", "\"99999\"",
                                       "Ctrl+F4", "Shift+F1", "BackTab", "Insert", "Delete"};
    std::string s;
    for (int i = 0, n = 4 + int(rng() % 24); i < n; ++i) s += std::string(keys[rng() % std::size(keys)]) + " ";
    return s + "Esc Esc Esc\n";
}

}  // namespace

TEST(fuzz_screens, DamagedScreenTablesAreRefusedOrRunWithoutACrash) {
    engine_root root;
    std::vector<std::string> tables = screen_tables(root);
    ASSERT_GE(tables.size(), 20u);
    const int iterations = fuzz_iterations(300);
    const unsigned seed = fuzz_seed(20261228u);
#if defined(__SANITIZE_ADDRESS__)
    const int seconds = 6;
#else
    const int seconds = 2;
#endif
    scoped_env asan("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    scoped_env ubsan("UBSAN_OPTIONS", "print_stacktrace=1");
    scoped_env zrd("TVXZRDDIR", nullptr);
    scoped_env qsf("TVXQSFPATH", nullptr);
    std::string path = root.dir() + "/fuzz.op6", script = root.dir() + "/keys.txt";
    scoped_env keys_env("TVXKEYSCRIPT", script.c_str());
    scoped_env log_env("TVXKEYLOG", (root.dir() + "/keys.log").c_str());
    set_level(first_level);
    std::snprintf(first_level->cwd, sizeof first_level->cwd, "%s", root.dir().c_str());
    int saved_batch = batch_mode;
    batch_mode = 1;
    // Stages: damaged, passed the load check, ran (to an end of its own or cut off at the
    // deadline), crashed.
    int loaded = 0, ended = 0, cut_off = 0, crashed = 0;
    std::mt19937 rng(seed);
    for (int i = 0; i < iterations; ++i) {
        std::string t = tables[rng() % tables.size()];
        damage(t, rng);
        std::string keys = key_script(rng);
        if (!passes_load_check(path, t)) continue;
        ++loaded;
        std::ofstream(script, std::ios::trunc) << keys;
        std::string before = root.error_log();
        engine_root::bounded_result r = root.run_bounded("fuzz", {"7", "3", "2"}, seconds, false);
        ++(r.finished ? ended : cut_off);
        std::string sign = crash_sign(r, root.error_log().substr(before.size()));
        if (!sign.empty()) {
            ++crashed;
            std::string kept = "fuzz_screen_" + std::to_string(seed) + "_" + std::to_string(i);
            std::ofstream(kept + ".op6", std::ios::binary) << t;
            std::ofstream(kept + ".keys") << keys;
            ADD_FAILURE() << "seed " << seed << " iteration " << i << ": " << sign << " (kept as " << kept
                          << ".op6 and .keys)\n" << r.output.substr(0, 4000);
        }
    }
    batch_mode = saved_batch;
    std::printf("\nfuzz screens: %d damaged tables, %d passed the load check, %d ran to an end, %d cut off, %d "
                "crashed\n",
                iterations, loaded, ended, cut_off, crashed);
    RecordProperty("passed_checks", loaded);
    EXPECT_GT(loaded, 0);
}

// The tables earlier fuzz runs kept, each with its key script: refused by the load check, or
// run to an end without a fault.
TEST(fuzz_screens, KeptTablesAreRefusedOrRunWithoutACrash) {
    engine_root root;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(std::string(TVX_TEST_DATA) + "/fuzz"))
        if (e.path().extension() == ".op6") kept.push_back(e.path());
    std::sort(kept.begin(), kept.end());
    ASSERT_FALSE(kept.empty());
    scoped_env asan("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    scoped_env zrd("TVXZRDDIR", nullptr);
    scoped_env qsf("TVXQSFPATH", nullptr);
    std::string script = root.dir() + "/keys.txt";
    scoped_env keys_env("TVXKEYSCRIPT", script.c_str());
    scoped_env log_env("TVXKEYLOG", (root.dir() + "/keys.log").c_str());
    for (const fs::path& table : kept) {
        fs::copy_file(table, root.dir() + "/fuzz.op6", fs::copy_options::overwrite_existing);
        fs::path keys = table;
        keys.replace_extension(".keys");
        fs::copy_file(keys, script, fs::copy_options::overwrite_existing);
        std::string before = root.error_log();
        engine_root::bounded_result r = root.run_bounded("fuzz", {"7", "3", "2"}, 20, false);
        EXPECT_TRUE(r.finished) << table.filename();
        EXPECT_EQ(crash_sign(r, root.error_log().substr(before.size())), "") << table.filename() << "\n" << r.output;
    }
}
