/*
 * Checks message lookup, error reports and text items against small inputs built in the tests.
 * Messages come from tables in the program and, when TVXLANGUAGE names a language, from text files
 * under a temporary install root, which are read on request and kept with the table entries. Error
 * reports choose their wording by the number's range and sign, and text items are found through
 * offsets in byte images laid out by hand. Tables, hooks and loaded texts are process-wide, so the
 * tests reset them first or put them back afterwards.
 */
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/db_message.h"
#include "foundation/error_text.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The numbers lie in one block, 10000 to 10999, which the tests translate through 10999.txt. SetUp
// passes the length as a literal 3, so a new entry here needs that count changed too.
msg_entry own_table[] = {
    {10000, "Own first", nullptr},
    {10005, "Own second", nullptr},
    {10999, "Own last", nullptr},
};

// A language tree under a temporary install root, with TVXLANGUAGE set; the catalogue starts over.
struct language_fixture : ::testing::Test, private_root {
    // Set while the fixture is constructed, hence before SetUp resets the catalogue, so that the
    // lookups which follow see "fr".
    scoped_env lang{"TVXLANGUAGE", "fr"};
    void SetUp() override {
        install_root();
        msg_catalogue_reset();
        msg_set_program_table(own_table, 3);
    }
    // The program table has to be withdrawn again because EnglishWithoutLanguage expects 10000 to
    // have no text, in whatever order the tests run.
    void TearDown() override {
        msg_catalogue_reset();
        msg_set_program_table(nullptr, 0);
    }
    // A block's file is named after the last number of its range: 0999.txt serves 3, 5999.txt
    // serves 5022 and 10999.txt serves 10005.
    void write_block(const std::string& file, const std::string& content) { root.write("nls/fr/" + file, content); }
};

}  // namespace

TEST(Catalogue, EnglishWithoutLanguage) {
    scoped_env lang("TVXLANGUAGE", nullptr);
    msg_catalogue_reset();
    // After this reset last_msg_block stays at -1 until a lookup turns to a file, which lets the
    // tests tell a file read from an answer already in memory.
    reset_hooks();
    EXPECT_STREQ(msg_text(3), "OK");
    EXPECT_STREQ(msg_text(4), "Yes");
    EXPECT_STREQ(msg_text(5022), "Sorry, user is not registered in the system");
    EXPECT_EQ(hooks_seen.last_msg_block, -1);  // no file looked for
    // Zero and negative numbers give an empty text, whereas a positive number without an entry
    // gives a text that names the number.
    EXPECT_STREQ(msg_text(0), "");
    EXPECT_STREQ(msg_text(-5), "");
    EXPECT_STREQ(msg_text(99999), "99999: No Text!");
    EXPECT_STREQ(msg_text(777), "777: No Text!");
    // EXPECT_EQ on two char pointers compares addresses, not characters, so both calls must return
    // the same buffer.
    EXPECT_EQ(msg_text(99999), msg_text(99999));  // one text per number, kept for the run
    EXPECT_STREQ(msg_text(10000), "10000: No Text!");  // no program table registered
    EXPECT_EQ(msg_shared_count, 89);
}

TEST_F(language_fixture, TranslationsEscapesAndDefaults) {
    // Blanks before the number, words before the text and anything after the closing quote are
    // ignored. The default stays for an empty text (4), an unclosed one (6) and a missing one (7),
    // and a line that starts with # is no message line, so 24 keeps its default as well.
    write_block("0999.txt",
                "  3 \"D'accord\"\n"
                "\t4 anything here \"\"\n"
                "5 \"dit \\\"non\\\" \\\\ fin\" trailing\n"
                "6 \"not closed\n"
                "7 no text at all\n"
                "# 24 \"comment line\"\n");
    EXPECT_STREQ(msg_text(3), "D'accord");
    EXPECT_STREQ(msg_text(4), "Yes");
    EXPECT_STREQ(msg_text(5), "dit \"non\" \\ fin");
    EXPECT_STREQ(msg_text(6), "Retry");
    EXPECT_STREQ(msg_text(7), "Cancel");
    EXPECT_STREQ(msg_text(24), "Data mandatory");
}

TEST_F(language_fixture, LoadingOrderFromTheRequestedLine) {
    // The numbers are deliberately out of order. A request for 26 passes over 3 and 24, loads 26
    // and goes on to the end of the file, which brings in 4.
    write_block("0999.txt", "3 \"Trois\"\n24 \"Vingt-quatre\"\n26 \"Vingt-six\"\n4 \"Oui\"\n");
    reset_hooks();
    EXPECT_STREQ(msg_text(26), "Vingt-six");
    EXPECT_EQ(hooks_seen.last_msg_block, 26);
    // Later lines came in the same pass; earlier ones are read on their own request.
    EXPECT_STREQ(msg_shared_table[3].loaded, "Oui");  // number 4
    EXPECT_EQ(msg_shared_table[2].loaded, nullptr);   // number 3
    EXPECT_EQ(msg_shared_table[23].loaded, nullptr);  // number 24
    reset_hooks();
    EXPECT_STREQ(msg_text(4), "Oui");
    EXPECT_EQ(hooks_seen.last_msg_block, -1);  // already loaded
    // 3 stands before 26 in the file and was passed over, so it takes a second pass, starting from
    // its own line.
    EXPECT_STREQ(msg_text(3), "Trois");
    EXPECT_EQ(hooks_seen.last_msg_block, 3);
    EXPECT_STREQ(msg_text(24), "Vingt-quatre");
}

TEST_F(language_fixture, BlocksAndMissingFiles) {
    write_block("5999.txt", "5022 \"Utilisateur inconnu\"\n");
    write_block("10999.txt", "10005 \"Le second\"\n10999 \"Le dernier\"\n");
    EXPECT_STREQ(msg_text(5022), "Utilisateur inconnu");
    // The file exists but has no line for 10000, so the program's own text stands. The fruitless
    // search must not stop 10005 from being found next.
    EXPECT_STREQ(msg_text(10000), "Own first");  // not in its file
    EXPECT_STREQ(msg_text(10005), "Le second");
    EXPECT_STREQ(msg_text(10999), "Le dernier");
    EXPECT_STREQ(msg_text(6016), "(CANCEL returns to the last field)");  // no 6999.txt
    EXPECT_STREQ(msg_text(3), "OK");                                     // no 0999.txt
}

TEST_F(language_fixture, OverlongLineSkippedWhole) {
    // The tail of an overlong line must not be read as a message line of its own.
    write_block("0999.txt", "3 \"" + std::string(600, 'x') + "\n4 \"injected\"\"\n5 \"Non\"\n");
    EXPECT_STREQ(msg_text(5), "Non");
    EXPECT_STREQ(msg_text(3), "OK");
    // Now the text 4 "injected" sits at the far end of the same line. Resuming in the middle of
    // the line could turn that tail into message 4, so the default "Yes" shows that the rest was
    // dropped.
    write_block("0999.txt", "3 \"" + std::string(600, 'x') + "4 \"injected\"\n");
    msg_catalogue_reset();
    EXPECT_STREQ(msg_text(4), "Yes");
}

TEST(Catalogue, LineParsing) {
    struct {
        const char* line;
        // Ten digits are accepted and eleven give -1. A ten-digit number can reach 9999999999,
        // which does not fit in 32 bits.
        int64_t number;
        const char* text;  // null: none
    } cases[] = {
        {"12 \"Twelve\"", 12, "Twelve"},
        {" \t7 x y \"a \\\"b\\\" \\\\ \\n\"", 7, "a \"b\" \\ \\n"},
        {"1234567890 \"ten digits\"", 1234567890, "ten digits"},
        {"12345678901 \"eleven\"", -1, "eleven"},
        {"x12 \"no\"", -1, "no"},
        {"\"only text\"", -1, "only text"},
        {"5 \"\"", 5, nullptr},
        {"5 \"open", 5, nullptr},
        {"5", 5, nullptr},
        {"", -1, nullptr},
    };
    for (auto& c : cases) {
        EXPECT_EQ(msg_line_number(c.line), c.number) << c.line;
        char* t = msg_line_text(c.line);
        if (c.text)
            EXPECT_STREQ(t, c.text) << c.line;
        else
            EXPECT_EQ(t, nullptr) << c.line;
        // The caller owns the returned text and must free it; for a null result free does nothing.
        std::free(t);
    }
}

// A database message source as the file layer installs one: a text with trailing blanks for
// 1403, none for other numbers.
int known_db_messages(int code, char* buf, int size) {
    // The return value is the length of the text, so 0 can stand for no message. The code arrives
    // as positive 1403 although the report is asked for -1403.
    return code == 1403 ? std::snprintf(buf, size, "%s", "ORA-01403: no data found   ") : 0;
}

// Ties the message source to a scope, since the later test for a missing source relies on none
// being left installed.
struct db_messages_installed {
    db_messages_installed() { db_message_install(known_db_messages); }
    ~db_messages_installed() { db_message_install(nullptr); }
};

// The number decides the form. 140 is reported as a file error even though no text follows, 10006
// as a TALVEX error, and 10010 falls through to the bare "error = " form. Negative numbers go to
// the database source, whose trailing blanks are cut; -942 has no message there and is shown as
// 942.
TEST(ErrorText, Reports) {
    db_messages_installed source;
    struct {
        int error;
        std::string text;
    } cases[] = {
        {111, "File error 111 - Record not found"},
        {105, "File error 105 - File definition incorrect or corrupt"},
        {140, "File error 140 - "},
        {10006, "TALVEX error 10006 - Transaction is in progress"},
        {10010, "error = 10010"},
        {2, std::string("System error 2 - ") + std::strerror(2)},
        {-1403, "ORA-01403: no data found"},
        {-942, "error = 942"},
    };
    for (auto& c : cases) EXPECT_EQ(file_error_report(c.error), c.text) << c.error;
    // -1 asks for the current error: iserrno if it is not zero, otherwise errno. That is why
    // iserrno is cleared before errno is tried.
    iserrno = 107;
    EXPECT_STREQ(file_error_report(-1), "File error 107 - Record or file is locked");
    iserrno = 0;
    errno = 13;
    EXPECT_EQ(file_error_report(-1), std::string("System error 13 - ") + std::strerror(13));
    // A system error number whose number is also a file status keeps the system's text, passed on
    // marked, or taken as the current error.
    EXPECT_EQ(file_error_report(system_error_status(ECONNREFUSED)),
              "System error " + std::to_string(ECONNREFUSED) + " - " + std::strerror(ECONNREFUSED));
    EXPECT_EQ(file_error_report(system_error_status(ECONNRESET)),
              "System error " + std::to_string(ECONNRESET) + " - " + std::strerror(ECONNRESET));
    errno = ECONNREFUSED;
    EXPECT_EQ(file_error_report(-1), "System error " + std::to_string(ECONNREFUSED) + " - " + std::strerror(ECONNREFUSED));
    // Unmarked, the same number is read as a file status. The expected text is that of status 111,
    // which is the value of ECONNREFUSED on Linux.
    EXPECT_EQ(file_error_report(ECONNREFUSED), "File error " + std::to_string(ECONNREFUSED) + " - Record not found");
    EXPECT_STREQ(file_error_text(124), "Beggining of transaction not found");
    EXPECT_STREQ(file_error_text(149), "Database daemon no longer running");
    // Without a text the result is null, not an empty string, so callers must check it.
    EXPECT_EQ(file_error_text(150), nullptr);
}

TEST(ErrorText, ADatabaseStatusWithoutTheFileLayerIsAnInternalError) {
    reset_hooks();
    try {
        file_error_report(-1403);
        FAIL() << "no database message source is installed";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.message, "Internal error - no database messages for error 1403");
    }
}

namespace {
std::vector<unsigned char> nls_image;
// Null while the vector is empty, otherwise a pointer into it, so the pointer must be fetched
// again after the image is resized.
const unsigned char* test_nls() { return nls_image.empty() ? nullptr : nls_image.data(); }
}  // namespace

TEST(TextItems, FromTableAndLanguageImage) {
    // Header of 64 bytes, text-item table at 64 with items 1 and 2 (count 3), texts after it.
    std::vector<unsigned char> ops(128, 0);
    put_be24(&ops[OPH_TEXT_ITEMS], 64);
    // The count includes the unused slot 0, so 3 allows items 1 and 2 only.
    put_be16(&ops[OPH_ITEM_COUNT], 3);
    std::memcpy(&ops[100], "Hello", 6);
    std::memcpy(&ops[110], "World", 6);
    ops[64 + TXI_SIZE * 1 + TXI_LENGTH] = 5;
    put_be24(&ops[64 + TXI_SIZE * 1 + TXI_TEXT], 100);
    // With a stored length of 0 text_item leaves the caller's len alone, which is why it is preset
    // to -1.
    ops[64 + TXI_SIZE * 2 + TXI_LENGTH] = 0;  // no length reported
    put_be24(&ops[64 + TXI_SIZE * 2 + TXI_TEXT], 110);
    op_table_base = ops.data();

    int len = -1;
    EXPECT_STREQ(text_item(1, &len), "Hello");
    EXPECT_EQ(len, 5);
    len = -1;
    EXPECT_STREQ(text_item(2, &len), "World");
    EXPECT_EQ(len, -1);
    EXPECT_STREQ(text_item(2, nullptr), "World");

    // Language image: table at 16, item 1 translated, item 2 not.
    nls_image.assign(64, 0);
    put_be24(&nls_image[NLS_TEXT_TABLE], 16);
    std::memcpy(&nls_image[40], "Bonjour", 8);
    // Item 2's entry stays all zero, and an offset of 0 means not translated, so its text comes
    // from the program's table. For item 1 the length is 7, that of "Bonjour", not the 5 stored in
    // the program's table.
    put_be24(&nls_image[16 + NLS_ENTRY_SIZE * 1], 40);
    prog_nls_hook = test_nls;
    len = -1;
    EXPECT_STREQ(text_item(1, &len), "Bonjour");
    EXPECT_EQ(len, 7);
    EXPECT_STREQ(text_item(2, &len), "World");

    for (int bad : {0, 3, -1}) {
        reset_hooks();
        try {
            text_item(bad, nullptr);
            ADD_FAILURE() << bad;
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_EQ(e.message, "Internal error: illegal text item number");
        }
    }
    // ops is a local vector, so op_table_base would dangle after the test if it were not cleared.
    prog_nls_hook = nullptr;
    op_table_base = nullptr;
}

TEST(Catalogue, SharedButtonAndPromptWords) {
    scoped_env lang("TVXLANGUAGE", nullptr);
    msg_catalogue_reset();
    struct {
        int number;
        const char* text;
    } cases[] = {
        {1, "At start"}, {2, "At end"}, {3, "OK"}, {7, "Cancel"}, {9, "Correct"}, {10, "Remove"},
        {11, "Find"}, {14, "Next-Scr"}, {15, "Prev-Scr"}, {17, "Select"}, {21, "Accept"},
        {24, "Data mandatory"}, {1009, "Correct the current values"}, {1021, "Accept the current values"},
        {6000, "Cannot read the file"}, {6003, "TALVEX user names"}, {6004, "Description :"},
        {6005, "Host Machine:"}, {6006, "<RETURN> to select a user"},
        {6007, "Type in name to position on entry"}, {6011, "<- more"}, {6012, "<- more ->"},
        {6013, "more ->"}, {6016, "(CANCEL returns to the last field)"}, {6021, "Can't create"},
    };
    for (auto& c : cases) EXPECT_STREQ(msg_text(c.number), c.text) << c.number;
}
