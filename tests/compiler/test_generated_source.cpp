// Generated sources compiled by the real tvxcompile give the same operations table, byte for
// byte, as the compiler before its speed work: a large program of ordinary statements (the one
// the compile-speed benchmark uses, at a smaller size), and procedures referred to before their
// definitions in different orders (the entry list's order is part of the table), each with and
// without -d. The golden file holds each table's length and a 64-bit FNV-1a digest of its bytes
// with the compile time taken out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "tests/compiler/big_source.h"
#include "tests/compiler/compile_run.h"

namespace {

// Forward references from modes (before any definition), from DO in several orders, and two
// names that agree in the 30 characters that are compared.
const char* const orders_source =
    "mode m1 perform zed\n"
    "mode m2 perform mid\n"
    "mode m3 perform aleph\n"
    "field n pic 9(5)\n"
    "procedure zed\n"
    "  do a_procedure_name_of_thirty_one_2\n"
    "end-procedure\n"
    "procedure aleph\n"
    "  do zed\n"
    "end-procedure\n"
    "procedure main\n"
    "  do beta\n"
    "  do mid\n"
    "  do gamma\n"
    "  do a_procedure_name_of_thirty_one_1\n"
    "end-procedure\n"
    "procedure gamma\n"
    "  do beta\n"
    "  do omega\n"
    "end-procedure\n"
    "procedure beta\n"
    "  do delta\n"
    "  do aleph\n"
    "end-procedure\n"
    "procedure mid\n"
    "  set n = n + 1\n"
    "end-procedure\n"
    "procedure omega\n"
    "end-procedure\n"
    "procedure a_procedure_name_of_thirty_one_3\n"
    "end-procedure\n"
    "procedure delta\n"
    "  do mid\n"
    "end-procedure\n";

// The table's bytes with the compile time (the header's seconds and the calendar time of the
// identification text) blanked.
std::string stable_bytes(std::string b) {
    if (b.size() < OPH_SIZE) return b;
    for (int i = 0; i < 4; ++i) b[OPH_TIME + i] = 0;
    uint32_t ident = get_be24(reinterpret_cast<const unsigned char*>(b.data()) + OPH_IDENT);
    size_t at = b.find(" compiled on ", ident);
    if (ident < b.size() && at != std::string::npos && at + 13 + 24 <= b.size()) b.replace(at + 13, 24, 24, '#');
    return b;
}

std::string digest(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    char text[64];
    std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(h));
    return text;
}

std::map<std::string, std::string> read_golden(const std::string& path) {
    std::map<std::string, std::string> m;
    std::istringstream in(read_file(path));
    for (std::string name, size, hash; in >> name >> size >> hash;) m[name] = size + " " + hash;
    return m;
}

}  // namespace

TEST(GeneratedSource, TablesAreByteForByteTheGoldenOnes) {
    struct source_case {
        const char* name;
        std::string text;
        const char* options;
    };
    const std::string big = make_big_source(3000).spl;
    const source_case cases[] = {
        {"big", big, "-l -n"},
        {"big-d", big, "-l -n -d"},
        {"orders", orders_source, "-l -n"},
        {"orders-d", orders_source, "-l -n -d"},
    };
    const std::string golden = std::string(TVX_TEST_DATA) + "/golden/generated.digest";
    std::map<std::string, std::string> want = read_golden(golden), got;
    for (const source_case& c : cases) {
        temp_dir dir;
        dir.write("gen.spl", c.text);
        run_result r = run_compiler(dir.str(), std::string(c.options) + " gen.spl");
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.output;
        got[c.name] = digest(stable_bytes(read_file(dir.str() + "/gen.op6")));
        EXPECT_EQ(got[c.name], want[c.name]) << c.name;
    }
    if (std::getenv("TVX_UPDATE_GOLDEN")) {
        std::ofstream out(golden);
        for (const auto& [name, d] : got) out << name << " " << d << "\n";
    }
}
