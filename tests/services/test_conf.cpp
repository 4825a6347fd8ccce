// The configuration file of the API programs: sections, keys and the dataset record.
#include <gtest/gtest.h>

#include <string>

#include "services/api/conf.h"
#include "tests/support/support.h"

namespace {

// Writes text into a temporary directory and holds the lines read back from it. dir is declared
// first, so it exists before the constructor's body writes there; the lines are freed before the
// directory goes.
struct conf_file {
    temp_dir dir;
    grow_array* lines = nullptr;
    explicit conf_file(const std::string& text) { lines = read_conf_lines(dir.write("tvxservice.conf", text).c_str()); }
    ~conf_file() { free_conf_lines(lines); }
};

// Keeps a missing value apart from an empty one, and avoids building a std::string from a null
// pointer.
std::string text_or(const char* s) { return s ? s : "(absent)"; }

struct dataset_case {
    const char* name;
    std::string file;
    const char* dataset;
    std::string host, port, timeout, data_dir;
    std::vector<std::string> programs;  // "(absent)" for a line without a program
};

// In the first case "main" finds [dataset.Main] despite the case, broker=b1 leads to [BROKER.b1]
// for host and port, and services=s1 to [services.S1] for the program. Without a broker key the
// plain [Broker] section is used, but a broker named and not found gives no host at all. The
// malformed header ends its section, so timeout stays 5 and not 9, and the line of blanks under
// [Services] counts as a service without a program.
TEST(ApiConf, DatasetRecordsFromSections) {
    std::string long_value(10000, 'v');
    const dataset_case cases[] = {
        {"names and keys in any case",
         "[dataset.Main]\nbroker=b1, services=s1, TIMEOUT=60\n[BROKER.b1]\nhost=h1\nport=7100\n[services.S1]\nProgram=p1\n",
         "main", "h1", "7100", "60", "(absent)", {"p1"}},
        {"one broker line with two pairs",
         "[Dataset]\nbroker=b\n[Broker.b]\nHost=h2, Port=7200\n", nullptr, "h2", "7200", "(absent)", "(absent)", {}},
        {"blanks inside the header brackets",
         "[   Dataset.x   trailing words ]\ndata-dir=/d\n[ Broker ]\nHost=h3\n", "x", "h3", "(absent)", "(absent)",
         "/d", {}},
        {"comments skipped, a bad header ends the section",
         "[Dataset]\n# timeout=1\ntimeout=5\n[not a header\ntimeout=9\n[Services]\nprogram=a\n   \nprogram='b', min=1\n",
         nullptr, "(absent)", "(absent)", "5", "(absent)", {"a", "(absent)", "b"}},
        {"a broker section that does not exist",
         "[Dataset.d]\nbroker=missing\n[Broker]\nHost=default\n", "d", "(absent)", "(absent)", "(absent)", "(absent)", {}},
        {"the first of two sections of one name counts",
         "[Broker]\nHost=first\n[Broker]\nHost=second\n[Dataset]\n", nullptr, "first", "(absent)", "(absent)",
         "(absent)", {}},
        {"a line far longer than any buffer is one line",
         "[Dataset]\ndata-dir=" + long_value + ", timeout=7\n", nullptr, "(absent)", "(absent)", "7", long_value, {}},
        {"a long dataset name", "[Dataset." + std::string(300, 'n') + "]\ntimeout=8\n", nullptr, "(absent)", "(absent)",
         "(absent)", "(absent)", {}},
        {"no dataset section", "[Broker]\nHost=h\n", "none", "h", "(absent)", "(absent)", "(absent)", {}},
    };
    for (const dataset_case& c : cases) {
        conf_file f(c.file);
        // Fatal checks, because the lines after them dereference the pointers; c.name tells which
        // case failed.
        ASSERT_NE(f.lines, nullptr) << c.name;
        dataset_conf* d = load_dataset_conf(f.lines, c.dataset);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(text_or(d->host), c.host) << c.name;
        EXPECT_EQ(text_or(d->port), c.port) << c.name;
        EXPECT_EQ(text_or(d->timeout), c.timeout) << c.name;
        EXPECT_EQ(text_or(d->data_dir), c.data_dir) << c.name;
        std::vector<std::string> programs;
        // services may be null when no service was configured, which compares equal to an empty
        // list.
        for (int i = 0; d->services && i < d->services->count; ++i)
            programs.push_back(text_or(static_cast<service_conf*>(array_item(d->services, i))->program));
        EXPECT_EQ(programs, c.programs) << c.name;
        // Freed only after the comparisons, which read strings through the record.
        free_dataset_conf(d);
    }
}

// The 2000-character service name has to survive both as a value and inside a section header, or
// the lookup would miss and no program would be found.
TEST(ApiConf, DatasetNamesOfAnyLengthFindTheirSection) {
    std::string name(300, 'n');
    conf_file f("[Dataset." + name + "]\ntimeout=8\nservices=" + std::string(2000, 's') + "\n[Services." +
                std::string(2000, 's') + "]\nprogram=far\n");
    dataset_conf* d = load_dataset_conf(f.lines, name.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text_or(d->timeout), "8");
    ASSERT_EQ(d->services->count, 1);
    EXPECT_STREQ(static_cast<service_conf*>(array_item(d->services, 0))->program, "far");
    free_dataset_conf(d);
}

TEST(ApiConf, LinesOfTheFile) {
    conf_file f("one\n\ntwo\n" + std::string(5000, 'x') + "\nlast without newline");
    ASSERT_NE(f.lines, nullptr);
    // Four and not five: the empty line between "one" and "two" is dropped, so "two" has index 1.
    // The last line counts although no newline ends it.
    ASSERT_EQ(f.lines->count, 4);
    EXPECT_STREQ(*static_cast<char**>(array_item(f.lines, 1)), "two");
    EXPECT_EQ(std::string(*static_cast<char**>(array_item(f.lines, 2))).size(), 5000u);
    EXPECT_STREQ(*static_cast<char**>(array_item(f.lines, 3)), "last without newline");
    // A file that cannot be opened gives null, not an empty array, so callers can tell the two
    // apart.
    EXPECT_EQ(read_conf_lines(""), nullptr);
    EXPECT_EQ(read_conf_lines("/nonexistent/tvxservice.conf"), nullptr);
}

}  // namespace
