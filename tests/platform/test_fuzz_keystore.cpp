// Fuzz run of the key store: mutated tree files read, listed, written and read again. No
// operation may read or write outside what it was given, and a value written is read back.
// TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED make longer runs (tests/support/fuzz.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/registry/keystore.h"
#include "tests/support/fuzz.h"
#include "tests/support/support.h"

// Writes a small tree with ks_set, keeps the resulting file as the seed, then in each round
// replaces the file with a mutated copy of that seed and runs listing, reading, writing and key
// deletion over it. Damage does not build up, as every round starts from the seed again. What a
// mutated file yields is only counted, since it may hold anything, but a write that reports
// success has to read back exactly.
TEST(fuzz_keystore, MutatedTreeFilesAreReadListedAndWritten) {
    temp_dir dir;
    const std::string root = dir.str() + "/cfg/talvex/";
    ks_set_root_dir(ks_root::current_user, root);
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software\\TALVEX\\Environment", "TVXDATE", "dd/mm/yyyy"));
    // The tab, backslash and newline put into the seed the characters that the mutation tokens
    // also work with.
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software\\TALVEX\\Settings\\Colours", "Back", "a\tb\\c\nd"));
    ASSERT_TRUE(ks_set(ks_root::current_user, "Software/TALVEX/Views/main", "Rect", "1,2,3,4"));
    const std::string seed = read_file(root + "registry");
    ASSERT_FALSE(seed.empty());
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(400);
    int keys = 0, values = 0, written = 0;
    for (int i = 0; i < runs; ++i) {
        dir.write("cfg/talvex/registry", fuzz_mutate(seed, rng, {"K\t", "V\t", "\t", "\\", "\\\\", "\n", "Software"}));
        for (const char* key : {"", "Software", "Software\\TALVEX", "Software\\TALVEX\\Environment",
                                "Software\\TALVEX\\Settings\\Colours", "software/talvex/views/MAIN"}) {
            for (const std::string& name : ks_value_names(ks_root::current_user, key)) {
                std::string v;
                values += ks_get(ks_root::current_user, key, name, v);
            }
            keys += int(ks_subkey_names(ks_root::current_user, key).size());
            (void)ks_key_exists(ks_root::current_user, key);
        }
        // A refused write is accepted here; the read-back uses other letter case, so it also
        // checks case-blind lookup on the mutated file.
        if (ks_set(ks_root::current_user, "Software\\TALVEX\\Fuzz", "Run", std::to_string(i))) {
            std::string v;
            EXPECT_TRUE(ks_get(ks_root::current_user, "software\\talvex\\fuzz", "run", v));
            EXPECT_EQ(v, std::to_string(i));
            ++written;
        }
        ks_delete_key(ks_root::current_user, "Software\\TALVEX\\Settings");
    }
    ks_set_root_dir(ks_root::current_user, "");
    std::printf("fuzz key store: %d files, %d subkeys and %d values read, %d written back\n", runs, keys, values,
                written);
    // If every write were refused, the read-back checks would never run and the test would prove
    // nothing.
    EXPECT_GT(written, 0);
}
