/*
 * Checks the cipher for .zrd contents and the key it works with. Enciphering and deciphering must
 * undo each other in either order, and the text form must leave blanks, tabs and newlines where
 * they are. The key joins the file's base name to a key text taken from the machine's settings
 * tree or, without a setting there, from a built-in default.
 */
#include "foundation/cipher.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<unsigned char> every_byte_everywhere() {
    // Every byte value at positions covering every wheel position many times over.
    std::vector<unsigned char> v;
    // 7 is odd, so a round of 256 steps yields each byte value once, and adding the round number
    // moves the values along. Byte 0 comes first in round 0 but at step 73 in round 1, as 73 * 7 +
    // 1 = 512.
    for (int round = 0; round < 60; ++round)
        for (int b = 0; b < 256; ++b) v.push_back(static_cast<unsigned char>((b * 7 + round) & 0xFF));
    return v;
}
}  // namespace

TEST(Cipher, RoundTripOverEveryByteValue) {
    for (const char* key : {"screen.zrd", "", "x", ops_file_key("/apps/custom/orders.zrd")}) {
        std::vector<unsigned char> plain = every_byte_everywhere(), enc(plain.size()), dec(plain.size());
        ops_encipher_n(key, plain.data(), plain.size(), enc.data());
        ops_decipher_n(key, enc.data(), enc.size(), dec.data());
        EXPECT_EQ(dec, plain) << key;
        // And the other way round: deciphering is a bijection too.
        ops_decipher_n(key, plain.data(), plain.size(), dec.data());
        ops_encipher_n(key, dec.data(), dec.size(), enc.data());
        EXPECT_EQ(enc, plain) << key;
        // Guards against a cipher that changes nothing, which would pass both round trips.
        EXPECT_NE(dec, plain) << key;
    }
}

TEST(Cipher, TextShapeIsKept) {
    const char* key = ops_file_key("orders.zrd");
    std::string text = "display \"Total\" at 1,2\n\tif x = 'a' then\n  end_if\n";
    std::vector<char> out(text.size() + 1, 'X');
    ops_decipher(key, text.c_str(), out.data());
    // Equal lengths show that the output is terminated and has no early zero byte; the loop below
    // indexes by that length.
    ASSERT_EQ(std::strlen(out.data()), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool ws = c == ' ' || c == '\t' || c == '\n';
        bool out_ws = out[i] == ' ' || out[i] == '\t' || out[i] == '\n';
        EXPECT_EQ(ws, out_ws) << i;
        if (ws) {
            EXPECT_EQ(out[i], c) << i;
        }
    }
    char empty[1] = {'X'};
    ops_decipher(key, "", empty);
    EXPECT_EQ(empty[0], '\0');
}

TEST(Cipher, FileNameIsPartOfTheKey) {
    std::string text = "the same content in both files";
    std::vector<unsigned char> a(text.size()), b(text.size());
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    ops_encipher_n(ops_file_key("/x/one.zrd"), in, text.size(), a.data());
    ops_encipher_n(ops_file_key("/x/two.zrd"), in, text.size(), b.data());
    EXPECT_NE(a, b);
    // Backslashes separate directories too, so the key is the 7 characters of one.zrd followed by
    // 44 of key text.
    std::string k = ops_file_key("C:\\dir\\one.zrd");
    EXPECT_EQ(k.substr(0, 7), "one.zrd");
    EXPECT_EQ(k.size(), 7u + 44u);
}

// The key text is the installation's: the machine tree's setting, else the built-in text. A
// user's environment cannot change it.
TEST(Cipher, KeyTextIsTheInstallationsSetting) {
    temp_dir machine;
    ks_set_root_dir(ks_root::local_machine, machine.str());
    std::string builtin = ops_key_text();
    EXPECT_EQ(builtin.size(), 44u);
    {
        scoped_env e("TVXZRDKEY", "site-key");
        EXPECT_EQ(ops_key_text(), builtin);
        EXPECT_EQ(std::string(ops_file_key("a.zrd")), "a.zrd" + builtin);
    }
    // The new value must show in the very next call, so a key text read earlier may not be kept in
    // its place.
    ASSERT_TRUE(ks_set(ks_root::local_machine, OPS_KEY_PATH, OPS_KEY_VALUE, "site-key"));
    EXPECT_STREQ(ops_key_text(), "site-key");
    EXPECT_STREQ(ops_file_key("a.zrd"), "a.zrdsite-key");
    ks_set_root_dir(ks_root::local_machine, "");
}
