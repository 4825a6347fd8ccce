// Colour schemes saved to and loaded from the user's key store (a private tree per test).
#include "platform/registry/keystore.h"
#include "shell/colours.h"
#include "tests/support/scoped_value.h"
#include "tests/support/support.h"
#include "tests/support/user_keys.h"

#include <gtest/gtest.h>

namespace {

// Checks the text form in which colour schemes are kept, writing through a scheme and reading raw
// values back, then planting raw values and loading them. Loading puts its result into the global
// current_colours, so tests reset that before each load. Every test works on a key tree inside its
// own temporary directory.
const char* const base = "Software\\TALVEX\\Color";

class colours_test : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_value<attr_colours> plain_colours{current_colours, attr_colours()};
    // Uses dir in its initialiser, so it has to be declared after it.
    scoped_user_keys keys{dir.str() + "/cfg"};
    static std::string value(const std::string& key, const char* name) {
        std::string v;
        // The result is ignored, so the text alone does not tell a missing value from an empty
        // one.
        ks_get(ks_root::current_user, key, name, v);
        return v;
    }
};

TEST_F(colours_test, saving_writes_names_or_numbers) {
    colour_scheme s;
    s.colours.normal = {0x800000, 0xC0C0C0};
    s.colours.datanorm = {0xE8F4F4, 0xEED2C1};
    // A single colour, not a pair, so it is stored as one name without a slash.
    s.colours.dim = 0;
    s.colours.button_theme = false;
    s.save("");
    EXPECT_EQ(value(base, "normal"), "Navy/Silver");
    // Neither half has a name: 0xE8F4F4 is 15267060 and 0xEED2C1 is 15651521, both in decimal.
    EXPECT_EQ(value(base, "datanorm"), "15267060/15651521");
    EXPECT_EQ(value(base, "dim"), "Black");
    EXPECT_EQ(value(base, "button_theme"), "no");
    // A named scheme goes under a cleaned sub-key and loads back as saved.
    s.save("Acme/Sales & Co");
    // Slash and ampersand each turn into an underscore and the blanks stay. Loading and deleting
    // take the uncleaned name and must clean it the same way to find this key.
    EXPECT_TRUE(ks_key_exists(ks_root::current_user, std::string(base) + "\\Acme_Sales _ Co"));
    current_colours = attr_colours();
    colour_scheme back;
    EXPECT_EQ(back.load("Acme/Sales & Co"), 1);
    EXPECT_EQ(current_colours.datanorm.text, 0xE8F4F4u);
    EXPECT_EQ(current_colours.datanorm.back, 0xEED2C1u);
    EXPECT_FALSE(current_colours.button_theme);
    delete_scheme("Acme/Sales & Co");
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, std::string(base) + "\\Acme_Sales _ Co"));
    // Zero reports that no such scheme is stored.
    EXPECT_EQ(back.load("Acme/Sales & Co"), 0);
}

TEST_F(colours_test, reading_colour_texts) {
    std::string key = std::string(base) + "\\Read";
    // The member pointer lets each row name the pair it expects to change, which need not be
    // spelled like the stored value.
    struct { const char* name; const char* text; colour_pair attr_colours::*attr; colour_pair want; } cases[] = {
        {"normal", "navy/ SILVER", &attr_colours::normal, {0x800000, 0xC0C0C0}},
        {"normal", "navy /Silver", &attr_colours::normal, {0, 0xC0C0C0}},            // the name no longer matches
        {"button", "red/red", &attr_colours::button, {0x0000FF, 0xC0C0C0}},           // background unchanged
        {"normalish", "Red/Blue", &attr_colours::normal, {0x0000FF, 0xFF0000}},       // "norm..." is normal
        {"Normal", "Red/Blue", &attr_colours::normal, {0x800000, 0xC0C0C0}},          // letter case counts
        {"reverse", "255/", &attr_colours::reverse, {255, 0x800000}},                 // empty background kept
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // Defaults first, so a half that the text leaves alone shows its default, as the button's
        // 0xC0C0C0 does for "red/red".
        current_colours = attr_colours();
        // Without this, the "normal" value of an earlier row would still be there when "normalish"
        // or "Normal" is tested.
        ks_delete_key(ks_root::current_user, key);
        ks_set(ks_root::current_user, key, c.name, c.text);
        colour_scheme s;
        // Set to false beforehand so that the true expected after the load cannot be left over
        // from the scheme object.
        s.colours.button_theme = false;
        ASSERT_EQ(s.load("Read"), 1);
        colour_pair got = current_colours.*c.attr;
        EXPECT_EQ(got.text, c.want.text);
        EXPECT_EQ(got.back, c.want.back);
        EXPECT_TRUE(current_colours.button_theme);  // no "button_theme": themed
        // No "dataaltrow": alternate rows take the normal-data colours.
        EXPECT_EQ(current_colours.dataaltrow.text, current_colours.datanorm.text);
        EXPECT_EQ(current_colours.dataaltrow.back, current_colours.datanorm.back);
    }
}

}  // namespace
