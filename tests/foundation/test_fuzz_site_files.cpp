// Fuzz runs of the site files and the message catalogue: mutated "lib/environs", "lib/tvxuser"
// and translation files read as a program reads them at start-up and on first use of a text.
// No reader may read or write outside what it was given. TVX_FUZZ_ITERATIONS and
// TVX_FUZZ_SEED make longer runs (tests/support/fuzz.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "screen/state.h"
#include "tests/support/fuzz.h"
#include "tests/support/private_root.h"
#include "tests/support/support.h"

// Declared outside the unnamed namespace, where it would name a separate variable instead of the C
// library's list.
extern char** environ;

namespace {

// Returns copies of the names, so the caller can unset variables while walking the set. The list
// ends at a null pointer, and an entry without "=" counts whole as a name.
std::set<std::string> environment_names() {
    std::set<std::string> names;
    for (char** e = environ; *e; ++e) names.insert(std::string(*e, std::strcspn(*e, "=")));
    return names;
}

// The numbers match those in the seed of the program's own translation file, and the count passed
// with the table must stay 3.
msg_entry own_table[] = {
    {10000, "Own first", nullptr},
    {10005, "Own second", nullptr},
    {10999, "Own last", nullptr},
};

// Each run reads from an install root of its own.
class fuzz_site_files : public ::testing::Test, protected private_root {
protected:
    void SetUp() override { install_root(); }
};

}  // namespace

TEST_F(fuzz_site_files, MutatedEnvironsFiles) {
    const std::string seed = "# site settings\nset TVXF_A = /data\nTVXF_B=after\nTVXF_C = \"quoted value\"\n"
                             "  TVXF_D=with spaces inside  \nTVXF_E=" + std::string(300, 'x') + "\n";
    // Taken before the first file is read, as it decides which variables the clean-up in the loop
    // may remove.
    const std::set<std::string> before = environment_names();
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(400);
    int set = 0;
    for (int i = 0; i < runs; ++i) {
        std::string text = fuzz_mutate(seed, rng, {"set ", "=", " = ", "TVXF_", "\"", "#", std::string(600, 'y')});
        root.write("lib/environs", text);
        environs_read();
        // Only the variables this run added are taken away again.
        for (const std::string& name : environment_names())
            if (!before.count(name)) {
                // Unsetting at once gives the next file a fresh start and lets a name be counted
                // again when that file sets it too.
                ++set;
                unsetenv(name.c_str());
            }
    }
    std::printf("fuzz environs: %d files, %d settings made\n", runs, set);
    // Guards against an empty success: a reader that ignored every file would pass the loop
    // without a single setting.
    EXPECT_GT(set, 0);
}

TEST_F(fuzz_site_files, MutatedUserFiles) {
    const std::string seed = "# users\nalice:5:E:menu:Alice Smith:x:finance:p:q:16:z\nbob\nroot:9:N::Test User::A:::0:\n"
                             "carol:3:N:" + std::string(200, 'c') + ":::::::\n";
    std::mt19937 rng(fuzz_seed(20261229u));
    const int runs = fuzz_iterations(400);
    int found = 0;
    int saved_batch = batch_mode;
    batch_mode = 1;
    for (int i = 0; i < runs; ++i) {
        // The inserted words aim at the record's structure: extra separators, doubled user names,
        // and numbers that are very large or negative.
        root.write("lib/tvxuser", fuzz_mutate(seed, rng, {":", "::::::::::", "alice", "root", "99999", "-1"}));
        for (const char* who : {"alice", "bob", "root", "carol"}) {
            user_rec rec;
            if (user_file_lookup(who, rec) != 0) continue;
            ++found;
            try {
                // A mutated record may end the program, which arrives here as tidy_up_exit. That
                // is an accepted outcome, and the loop goes on with the next user.
                user_apply_record(rec);
            } catch (const tidy_up_exit&) {
            }
        }
    }
    batch_mode = saved_batch;
    // Applying records changes these globals, so they are set to neutral values for the tests that
    // follow in this process.
    login_name[0] = '\0';
    default_task[0] = '\0';
    security_level = 0;
    permission_bits = 0;
    group_letter = ' ';
    expert_mode = false;
    std::printf("fuzz tvxuser: %d files, %d users found\n", runs, found);
    EXPECT_GT(found, 0);
}

TEST_F(fuzz_site_files, MutatedTranslationFiles) {
    scoped_env lang("TVXLANGUAGE", "fr");
    // Mixes well-formed lines with awkward ones: leading blanks and a tab, an empty text, escaped
    // quotes, an unclosed quote, a number without text and a commented entry.
    const std::string shared = "  3 \"D'accord\"\n\t4 anything here \"\"\n5 \"dit \\\"non\\\" \\\\ fin\" trailing\n"
                               "6 \"not closed\n7 no text at all\n# 24 \"comment line\"\n26 \"Vingt-six\"\n",
                      own = "10005 \"Le second\"\n10999 \"Le dernier\"\n10000 \"" + std::string(400, 'p') + "\"\n";
    std::mt19937 rng(fuzz_seed(20261230u));
    const int runs = fuzz_iterations(300);
    int translated = 0;
    for (int i = 0; i < runs; ++i) {
        // Texts are read on first use, so without this reset the lookups could be answered from
        // the previous round's files.
        msg_catalogue_reset();
        msg_set_program_table(own_table, 3);
        const std::vector<std::string> words = {"\"", "\\", "\\\"", "99999999999 ", "0 ", "-3 ", "\n", "#"};
        root.write("nls/fr/0999.txt", fuzz_mutate(shared, rng, words));
        root.write("nls/fr/10999.txt", fuzz_mutate(own, rng, words));
        // 999 is in neither seed nor in the table, so it also tries a number without an entry
        // there.
        for (int number : {3, 4, 5, 6, 7, 24, 26, 999, 10000, 10005, 10999})
            if (std::strcmp(msg_text(number), "") != 0) ++translated;
    }
    msg_catalogue_reset();
    // Detaches own_table, so that later tests start without these program texts.
    msg_set_program_table(nullptr, 0);
    std::printf("fuzz translations: %d pairs of files, %d texts looked up\n", runs, translated);
    // Any non-empty text counts. The wording is not compared, because a mutation may have changed
    // it.
    EXPECT_GT(translated, 0);
}
