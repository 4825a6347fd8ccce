// Language conversion end to end: the real compiler enters each program in the language files,
// the real extractor writes the language image, and tvxrun -b returns the translated texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/engine_run.h"
#include "tests/support/fuzz.h"

namespace {

std::string greet_source() { return std::string(TVX_TEST_DATA) + "/programs/greet.spl"; }

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The number of text item entries of a table (its items follow the built-in modes' items, so
// greet's last three are 'Good morning', 'Hello' and '----').
int item_entries(const std::string& table) {
    return (static_cast<unsigned char>(table[45]) << 8) | static_cast<unsigned char>(table[46]);
}

// A listing line of the extractor.
std::string item_line(int number, char kind, const std::string& text) {
    char line[120];
    std::snprintf(line, sizeof line, "%5d:%c '%s'\n", number, kind, text.c_str());
    return line;
}

// A private install root whose language folder is <work>/lang, with the language files in the
// SQLite database "lang" of that root.
class language_root : public engine_root {
public:
    language_root()
        : dir_env_("TVXLANGDIR", (dir() + "/lang").c_str()),
          language_("TVXLANGUAGE", "FR"),
          database_("TVXDATABASE", "@lang"),
          engine_("TVXDBENGINE", nullptr) {
        std::filesystem::create_directories(dir() + "/lang");
    }
    std::string db() const { return dir() + "/../root/data/lang.db"; }
    // The rows of a query on the language database, one line each, fields separated by '|'.
    std::string sql(const std::string& query) const {
        std::string out;
        run_command("sqlite3 '" + db() + "' \"" + query + "\"", &out);
        return out;
    }
    int extract(const std::string& arguments, std::string* out) const {
        return run_command("cd '" + dir() + "' && TALVEX='" + dir() + "/../root' '" + dir() +
                               "/../root/bin/tvxtextextract' " + arguments,
                           out);
    }

private:
    scoped_env dir_env_, language_, database_, engine_;
};

constexpr const char* PROGRAMS = "select sp_sys, sp_prog, sp_prog_id from \\\"lang.langprog\\\" order by sp_prog_id";
constexpr const char* GREETINGS =
    "select lang_prog_id, lang_type, lang_local, trim(lang_foreign), lang_ref from \\\"lang.langfr1\\\" "
    "where lang_type = 'G' order by lang_prog_id, lang_local";

TEST(language_files, CompileEntersTheProgramAndTheEngineShowsTheTranslations) {
    language_root root;
    ASSERT_EQ(root.compile(root.copy_program(greet_source())), 0);
    // The first program of a new language folder gets id 1, as system "work" (its folder).
    EXPECT_EQ(root.sql(PROGRAMS), "work|greet|1\n");
    // The compile's extraction registered the translatable texts, untranslated and used; a text
    // without a letter is never looked up.
    EXPECT_EQ(root.sql(GREETINGS), "1|G|Good morning||Y\n1|G|Hello||Y\n");
    ASSERT_TRUE(std::filesystem::exists(root.dir() + "/greet_FR.nls"));
    run_result r = root.run("greet", {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Good morning\nHello\n----\n");

    // A translation of the program's own, and a common one with an empty own entry.
    root.sql("update \\\"lang.langfr1\\\" set lang_foreign = 'Bonjour' where lang_local = 'Good morning'; "
             "insert into \\\"lang.langfr1\\\" values (0, 'G', 'Hello', 'Salut', 'N')");
    std::string out;
    EXPECT_EQ(root.extract("-v greet.spl", &out), 0) << out;
    int items = item_entries(file_bytes(root.dir() + "/greet.op6"));
    EXPECT_EQ(out, "greet.spl:\n" + item_line(items - 2, 'G', "Hello") + "        'Salut'\n" +
                       item_line(items - 3, 'G', "Good morning") + "        'Bonjour'\n");
    r = root.run("greet", {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Bonjour\nSalut\n----\n");
    // The common translation took the place of the empty own entry, which is gone.
    EXPECT_EQ(root.sql(GREETINGS), "0|G|Hello|Salut|Y\n1|G|Good morning|Bonjour|Y\n");

    // A program compiled again keeps its id; a new one gets the next.
    ASSERT_EQ(root.compile("greet.spl"), 0);
    std::filesystem::copy_file(greet_source(), root.dir() + "/hello.spl");
    ASSERT_EQ(root.compile("hello.spl"), 0);
    EXPECT_EQ(root.sql(PROGRAMS), "work|greet|1\nwork|hello|2\n");
    // A recompiled program was extracted again: its image still fits and still translates.
    r = root.run("greet", {});
    EXPECT_EQ(r.params, "Bonjour\nSalut\n----\n") << r.output;
}

TEST(language_files, TheImageHoldsTheFullOffsetTableAndTheTranslationsFromTheLastItemDown) {
    language_root root;
    ASSERT_EQ(root.compile(root.copy_program(greet_source())), 0);
    std::string table = file_bytes(root.dir() + "/greet.op6");
    int items = item_entries(table);
    ASSERT_GT(items, 3);
    for (const char* name : {"greet", "greet.spl", "greet.op6"}) {
        std::filesystem::remove(root.dir() + "/greet_FR.nls");
        std::string out;
        EXPECT_EQ(root.extract(name, &out), 0) << out;
        EXPECT_EQ(out, "") << name;
        std::string image = file_bytes(root.dir() + "/greet_FR.nls");
        std::string expected = std::string("\x87\x21", 2) + table.substr(0, 4) + std::string("\0\0\x0b", 3) +
                               table.substr(45, 2) + std::string(3 * (items + 1), '\0');
        EXPECT_EQ(image, expected) << name;
    }
    root.sql("update \\\"lang.langfr1\\\" set lang_foreign = 'Bonjour' where lang_local = 'Good morning'; "
             "update \\\"lang.langfr1\\\" set lang_foreign = 'Salut' where lang_local = 'Hello'");
    std::string out;
    ASSERT_EQ(root.extract("greet", &out), 0) << out;
    std::string image = file_bytes(root.dir() + "/greet_FR.nls");
    size_t texts = 11 + 3 * (items + 1);
    ASSERT_EQ(image.size(), texts + 6 + 8);
    // 'Hello' is met first, 'Good morning' second; entries 0 and N stay 0.
    EXPECT_EQ(image.substr(texts), std::string("Salut\0Bonjour\0", 14));
    auto entry = [&](int i) { return image.substr(11 + 3 * i, 3); };
    auto be24 = [](size_t v) { return std::string{char(v >> 16), char(v >> 8), char(v)}; };
    EXPECT_EQ(entry(items - 2), be24(texts));
    EXPECT_EQ(entry(items - 3), be24(texts + 6));
    for (int i = 1; i < items - 3; ++i) EXPECT_EQ(entry(i), std::string(3, '\0')) << i;
    EXPECT_EQ(entry(0), std::string(3, '\0'));
    EXPECT_EQ(entry(items), std::string(3, '\0'));
}

TEST(language_files, ListingOptionsAndProgramsThatCannotBeRead) {
    language_root root;
    ASSERT_EQ(root.compile(root.copy_program(greet_source())), 0);
    std::ofstream(root.dir() + "/junk.op6") << std::string(200, 'x');
    int items = item_entries(file_bytes(root.dir() + "/greet.op6"));
    std::string all = item_line(items - 1, 'G', "----") + item_line(items - 2, 'G', "Hello") +
                      item_line(items - 3, 'G', "Good morning") + item_line(items - 4, 'H', "User defined mode");
    struct {
        std::string arguments;
        std::string starts;  // the output begins so
        std::string holds;   // and holds this
    } cases[] = {
        {"-xv greet", "greet:\n" + all, item_line(1, 'N', "Next-scr")},
        {"-vx greet", "greet:\n" + all, item_line(1, 'N', "Next-scr")},
        {"-v greet", "greet:\n", ""},
        {"missing greet", "missing:\nCan't open 'missing.op6' (errno=2)\ngreet:\n", ""},
        {"junk", "Not the correct operation table format - 'junk.op6'\n", ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(root.extract(c.arguments, &out), 0) << c.arguments << "\n" << out;
        if (c.arguments == "-v greet") {
            EXPECT_EQ(out, "greet:\n");
        }
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << c.arguments << "\n" << out;
        EXPECT_NE(out.find(c.holds), std::string::npos) << c.arguments << "\n" << out;
    }
}

TEST(language_files, LanguageCodesAndMissingSettings) {
    language_root root;
    std::string name = root.copy_program(greet_source());
    struct {
        const char* language;
        const char* extractor;  // the extractor's output
    } cases[] = {
        {"FREN", "Invalid foreign language code in TVXLANGUAGE"},
        {"FR1", "Invalid foreign language code in TVXLANGUAGE"},
        {"", "Language mapping not set up (correctly).\nEnsure the TVXLANGDIR and TVXLANGUAGE environments are set\n"},
    };
    for (const auto& c : cases) {
        scoped_env language("TVXLANGUAGE", c.language);
        // The compile goes on without conversion.
        EXPECT_EQ(root.compile(name), 0) << c.language;
        std::string out;
        EXPECT_EQ(root.extract("greet", &out), 1) << c.language;
        EXPECT_NE(out.find(c.extractor), std::string::npos) << c.language << "\n" << out;
        EXPECT_FALSE(std::filesystem::exists(root.dir() + "/greet_" + c.language + ".nls")) << c.language;
    }
    EXPECT_FALSE(std::filesystem::exists(root.db()));
}

}  // namespace

// Fuzz run of the language image: a translated image of the program, damaged (bytes, offsets
// re-pointed, cut), read by tvxrun -b when the program shows its texts. A damaged image is
// refused or shows some text; no run reads outside it. TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED
// make longer runs (tests/support/fuzz.h).
TEST(language_files, DamagedImagesAreRefusedOrReadWithinThemselves) {
    language_root root;
    ASSERT_EQ(root.compile(root.copy_program(greet_source())), 0);
    root.sql("update \\\"lang.langfr1\\\" set lang_foreign = 'Bonjour' where lang_local = 'Good morning'; "
             "update \\\"lang.langfr1\\\" set lang_foreign = 'Salut' where lang_local = 'Hello'");
    std::string out;
    ASSERT_EQ(root.extract("greet", &out), 0) << out;
    const std::string image_path = root.dir() + "/greet_FR.nls", sound = file_bytes(image_path);
    ASSERT_GT(sound.size(), 20u);
    scoped_env asan("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(120);
    int translated = 0, ended = 0;
    for (int i = 0; i < runs; ++i) {
        std::string image = sound;
        switch (rng() % 4) {
            case 0: image.resize(rng() % image.size()); break;
            case 1: {
                size_t at = rng() % (image.size() - 3);
                uint32_t to = rng() % 3 ? uint32_t(rng() % (image.size() + 16)) : uint32_t(rng());
                for (int k = 0; k < 3; ++k) image[at + size_t(k)] = char(to >> (16 - 8 * k));
                break;
            }
            case 2:
                for (int k = 0, m = 1 + int(rng() % 8); k < m; ++k) image[rng() % image.size()] = char(rng());
                break;
            default: image = fuzz_mutate(image, rng); break;
        }
        std::ofstream(image_path, std::ios::binary | std::ios::trunc) << image;
        std::string before = root.error_log();
        run_result r = root.run("greet", {});
        ended += r.status == 0;
        if (r.params.find("Salut") != std::string::npos || r.params.find("Bonjour") != std::string::npos) ++translated;
        std::string log = root.error_log().substr(before.size());
        for (const char* sign : {"AddressSanitizer", "runtime error:", "TERMINATION SIGNAL"})
            if (r.output.find(sign) != std::string::npos || log.find(sign) != std::string::npos) {
                std::string kept = fuzz_keep("greet_FR_" + std::to_string(i) + ".nls", image);
                ADD_FAILURE() << sign << " (image kept as " << kept << ")\n" << r.output.substr(0, 4000);
                break;
            }
    }
    std::printf("fuzz language images: %d images, %d runs ended well, %d showed a translation\n", runs, ended,
                translated);
    EXPECT_GT(translated, 0);
}
