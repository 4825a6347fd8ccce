// Fuzz runs of the screen customisation files: mutated ".qsf" texts parsed into lists,
// mutated ".zrd" files with their "zrd.index" read when a program loads, and mutated ".qsf"
// files of a screen program run by tvxrun on the recording back end under a key script. No
// reader may read or write outside what it was given; refusals with a message are fine.
// TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED make longer runs (tests/support/fuzz.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "platform/registry/keystore.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/custom_support.h"
#include "tests/support/fuzz.h"

namespace fs = std::filesystem;

namespace {

// The customisation texts of this folder, and words of their grammar.
std::vector<std::string> custom_seeds() {
    std::vector<std::string> seeds;
    for (const char* name : {"custom/orders.qsf", "custom/looks.qsf", "custom/zrd/inv.txt"}) seeds.push_back(test_file(name));
    seeds.push_back("screen inv\n{\n  accept\n  {\n    name = part\n    default = nosuch\n    allowed = 'A' to 'C'\n  }\n"
                    "  trigger\n  {\n    name = qty\n    trigger_point = after_accept\n    type = command\n"
                    "    run = /bin/true\n  }\n  display\n  {\n    add = true\n    coordinate = 5,15\n    name = note\n  }\n}\n");
    return seeds;
}

const std::vector<std::string> custom_words = {
    "procedure inv\n{\n", "screen inv\n{\n", "accept\n{\n", "display\n{\n", "option\n{\n", "trigger\n{\n",
    "mode\n{\n", "window\n{\n", "}\n", "{\n", "name = ", "default = ", "default = today\n", "default = login-id\n",
    "default = inv.part[99999]\n", "coordinate = ", "coordinate = 999,-5\n", "scale = ", "picture = ", "help = ",
    "title = ", "text = ", "allowed = ", "disallowed = ", "'A' to 'Z'", "colour = ", "attributes = ", "tag = ",
    "trigger_point = before_accept\n", "type = program\n", "run = ", "suppress = true\n", "read_only = true\n",
    "add = true\n", "orig_text = ", "# check: inv.zrd,7\n",
};

}  // namespace

TEST(fuzz_custom, MutatedQsfTextsParseWithoutAFault) {
    on_first_level level;
    shown_messages shown;
    std::vector<std::string> seeds = custom_seeds();
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(400);
    int lists = 0, entries = 0;
    for (int i = 0; i < runs; ++i) {
        std::string text = fuzz_mutate(seeds[rng() % seeds.size()], rng, custom_words);
        std::string kept = fuzz_keep("custom.qsf", text);
        load_custom_text(text.c_str(), "/sites/fuzz.qsf");
        for (const custom_list* l = custom_lists(); l; l = l->next) {
            ++lists;
            for (const custom_entry* e = l->first; e; e = e->next) ++entries;
        }
        (void)dump_custom(custom_lists());
        free_screen_custom();
        std::remove(kept.c_str());
    }
    std::printf("fuzz qsf: %d texts, %d lists, %d entries\n", runs, lists, entries);
    EXPECT_GT(entries, 0);
}

// Enciphered files with their index: a mutated index and file (or a file enciphered for
// another name) read when the program loads; a fatal refusal ends the load, nothing else.
TEST(fuzz_custom, MutatedZrdFilesAndIndexesLoadOrAreRefused) {
    temp_dir machine, dir;
    ks_set_root_dir(ks_root::local_machine, machine.str());
    engine_root root;
    std::string src = root.dir() + "/inv.spl";
    fs::copy_file(std::string(TVX_TEST_DATA) + "/custom/inv.spl", src);
    ASSERT_EQ(root.compile(src), 0);
    std::string op6 = root.dir() + "/inv.op6";
    engine_messages_register();
    set_level(first_level);
    shown_messages shown;
    scoped_env qsf("TVXQSFPATH", nullptr);
    scoped_env zrd("TVXZRDDIR", dir.str().c_str());
    const std::string index = "# site index\ninv.zrd,7\nOTHER.ZRD,3\n# zrd.index,0\n";
    std::vector<std::string> seeds = custom_seeds();
    std::mt19937 rng(fuzz_seed(20261229u));
    const int runs = fuzz_iterations(300);
    int loaded = 0, refused = 0;
    for (int i = 0; i < runs; ++i) {
        std::string idx = rng() % 3 ? index : fuzz_mutate(index, rng, {"inv.zrd,", ",", "\n", "#"});
        std::string text = fuzz_mutate(seeds[rng() % seeds.size()], rng, custom_words);
        if (rng() % 2) text += "# check: inv.zrd,7\n";
        write_zrd(dir.str() + "/zrd.index", idx);
        if (rng() % 4) write_zrd(dir.str() + "/inv.zrd", text);
        else fuzz_keep("inv.zrd", text), fs::copy_file("fuzz_inv.zrd", dir.str() + "/inv.zrd", fs::copy_options::overwrite_existing);
        zrd_index_forget();
        try {
            ++(load_program(op6.c_str(), 1, 0) == 0 ? loaded : refused);
        } catch (const tidy_up_exit&) {
            ++refused;
        }
        unload_table(first_level);
        free_screen_custom();
    }
    zrd_index_forget();
    fs::remove("fuzz_inv.zrd");
    ks_set_root_dir(ks_root::local_machine, "");
    std::printf("fuzz zrd: %d files, %d loaded, %d refused\n", runs, loaded, refused);
    EXPECT_GT(loaded, 0);
}

// Mutated customisations of a screen program in real runs: the lists are read on load, and
// the entries when fields are shown, entered, defaulted and checked.
TEST(fuzz_custom, MutatedQsfFilesOfARunningScreen) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("custom/inv.spl"), 0);
    qsf_sites sites;
    scoped_env asan("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    std::string script = root.dir() + "/keys.txt";
    scoped_env keys_env("TVXKEYSCRIPT", script.c_str());
    scoped_env log_env("TVXKEYLOG", (root.dir() + "/keys.log").c_str());
    static const char* const keys[] = {"Enter", "Tab", "Esc", "Up", "Down", "F1", "F2", "F4", "Backspace",
                                       "\"A\"", "\"7\"", "\"B\"", "\"999\"", "code -5"};
    std::vector<std::string> seeds = custom_seeds();
    std::mt19937 rng(fuzz_seed(20261230u));
    const int runs = fuzz_iterations(30);
    int ended = 0, cut_off = 0, crashed = 0;
    for (int i = 0; i < runs; ++i) {
        std::string text = fuzz_mutate(seeds[rng() % seeds.size()], rng, custom_words);
        sites.write("inv.qsf", text);
        std::string k;
        for (int n = 3 + int(rng() % 12); n > 0; --n) k += std::string(keys[rng() % std::size(keys)]) + " ";
        sites.write("keys.txt", k + "Esc Esc\n");
        fs::copy_file(sites.str() + "/keys.txt", script, fs::copy_options::overwrite_existing);
        std::string before = root.error_log();
        engine_root::bounded_result r = root.run_bounded("inv", {}, 20, false);
        ++(r.finished ? ended : cut_off);
        std::string log = root.error_log().substr(before.size());
        for (const char* sign : {"AddressSanitizer", "runtime error:", "TERMINATION SIGNAL"})
            if (r.output.find(sign) != std::string::npos || log.find(sign) != std::string::npos) {
                ++crashed;
                std::string kept = fuzz_keep("inv_" + std::to_string(i) + ".qsf", text);
                fuzz_keep("inv_" + std::to_string(i) + ".keys", k);
                ADD_FAILURE() << sign << " (kept as " << kept << ")\n" << r.output.substr(0, 4000);
                break;
            }
    }
    std::printf("fuzz running qsf: %d runs, %d ended, %d cut off, %d crashed\n", runs, ended, cut_off, crashed);
}
