// Keyed GETs on a memory file, found and missed, each followed by GET NEXT and (after the same
// keyed GET again) GET PREVIOUS on the same index, for keys of several shapes: one unique
// integer, a text with duplicates, a text after an integer, and a descending integer before an
// ascending one. What they read is worked out here from a plain sorted list of the records
// (equal keys in insertion order): after a miss NEXT reads the first record above the key and
// PREVIOUS the last one below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/engine_run.h"

namespace {

const char* const letters = "0abcdefghijz";
const char* const digits = "012345";

// INDEX stands for the index number.
const char* const source =
    "object m type memory\n"
    "  record id pic 9(6) code pic x(2) grp pic 9(3) end-record\n"
    "  key is id unique\n"
    "  key is code\n"
    "  key is grp code\n"
    "  key is grp descending id\n"
    "procedure main\n"
    "parameters lo pic 9(6) n pic 9(6)\n"
    "returning trace pic x(1000)\n"
    "local field i pic 9(6) p pic 9(6) s pic 9(6) nx pic 9(6) pv pic 9(6) a pic 9(3) b pic 9(3)\n"
    "  letters pic x(12) digits pic x(6)\n"
    "  open m create\n"
    "  set letters = \"0abcdefghijz\"\n"
    "  set digits = \"012345\"\n"
    "  for i = 1 to 150\n"
    "    set id = i * 3\n"
    "    set a = (i % 9) + 2\n"
    "    set b = (i % 4) + 1\n"
    "    set code = str_concat(sub_string(letters, a, a), sub_string(digits, b, b))\n"
    "    set grp = i % 13\n"
    "    insert m\n"
    "  end-for\n"
    "  for p = lo to n\n"
    "    set a = (p % 12) + 1\n"
    "    set b = (p % 6) + 1\n"
    "    set id = p\n"
    "    set code = str_concat(sub_string(letters, a, a), sub_string(digits, b, b))\n"
    "    set grp = p % 15\n"
    "    get m on index INDEX on error\n"
    "    end-on\n"
    "    set s = file_status()\n"
    "    get m on index INDEX next on error\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set nx = id\n"
    "    else\n"
    "      set nx = 0\n"
    "    end-if\n"
    "    set id = p\n"
    "    set code = str_concat(sub_string(letters, a, a), sub_string(digits, b, b))\n"
    "    set grp = p % 15\n"
    "    get m on index INDEX on error\n"
    "    end-on\n"
    "    get m on index INDEX previous on error\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set pv = id\n"
    "    else\n"
    "      set pv = 0\n"
    "    end-if\n"
    "    set trace = str_concat(trace, str(s), \":\", str(nx), \":\", str(pv), \";\")\n"
    "  end-for\n"
    "end-procedure\n";

struct record {
    int id;
    std::string code;
    int grp;
};

// The key of a record on index 1 to 4, as a tuple that orders as the index does.
using key_tuple = std::tuple<int, std::string, int>;
key_tuple key_of(int index, const record& r) {
    switch (index) {
        case 1: return {r.id, "", 0};
        case 2: return {0, r.code, 0};
        case 3: return {r.grp, r.code, 0};
        default: return {-r.grp, "", r.id};
    }
}

record probe(int p) { return {p, std::string(1, letters[p % 12]) + digits[p % 6], p % 15}; }

std::string expected(int index, int lo, int hi) {
    std::vector<record> recs;
    for (int i = 1; i <= 150; ++i) recs.push_back({i * 3, std::string(1, letters[i % 9 + 1]) + digits[i % 4], i % 13});
    std::stable_sort(recs.begin(), recs.end(),
                     [index](const record& a, const record& b) { return key_of(index, a) < key_of(index, b); });
    std::string out;
    for (int p = lo; p <= hi; ++p) {
        key_tuple k = key_of(index, probe(p));
        auto first = std::lower_bound(recs.begin(), recs.end(), k,
                                      [index](const record& r, const key_tuple& t) { return key_of(index, r) < t; });
        bool found = first != recs.end() && key_of(index, *first) == k;
        auto next = found ? first + 1 : first;  // the first above the key after a miss
        int nx = next == recs.end() ? 0 : next->id;
        int pv = first == recs.begin() ? 0 : (first - 1)->id;
        out += std::to_string(found ? 0 : 111) + ":" + std::to_string(nx) + ":" + std::to_string(pv) + ";";
    }
    return out + "\n";
}

TEST(memory_misses, KeyedGetsThenNextAndPreviousFollowTheSortedRecords) {
    engine_root root(5);
    for (int index = 1; index <= 4; ++index) {
        std::string text = source;
        for (size_t at; (at = text.find("INDEX")) != std::string::npos;) text.replace(at, 5, std::to_string(index));
        std::string name = "misses" + std::to_string(index);
        std::ofstream(root.dir() + "/" + name + ".spl") << text;
        ASSERT_EQ(root.compile(name + ".spl"), 0) << index;
        // Ids 0-459 reach past the highest record (450); codes and groups include ones no record has.
        for (int lo = 0; lo < 460; lo += 60) {
            run_result r = root.run(name, {std::to_string(lo), std::to_string(lo + 59)});
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.params, expected(index, lo, lo + 59)) << "index " << index << " from " << lo;
        }
    }
}

// The object's counters in the statistics file (GETs, reads, starts, inserts) after keyed GETs
// that find and miss, a GET NEXT after a miss and GETs in a called procedure: a keyed GET is a
// GET and a read, and a miss also a start (the positioning where the key would be); each
// procedure's record counts what ran in it.
TEST(memory_misses, KeyedGetsCountTheirReadsAndStarts) {
    engine_root root(5);
    const char* const counts =
        "object m type memory\n"
        "  record id pic 9(6) qty pic 9(6) end-record\n"
        "  key is id unique\n"
        "procedure main\n"
        "local field i pic 9(6)\n"
        "  open m create\n"
        "  for i = 1 to 10\n"
        "    set id = i * 3\n"
        "    set qty = i\n"
        "    insert m\n"
        "  end-for\n"
        "  for i = 1 to 30\n"
        "    set id = i\n"
        "    get m on error\n"
        "    end-on\n"
        "  end-for\n"
        "  set id = 4\n"
        "  get m on error\n"
        "  end-on\n"
        "  get m next on error\n"
        "  end-on\n"
        "  do looks\n"
        "  do look_at parameters 6\n"
        "end-procedure\n"
        "procedure looks\n"
        "  set id = 7\n"
        "  get m on error\n"
        "  end-on\n"
        "  set id = 9\n"
        "  get m on error\n"
        "  end-on\n"
        "end-procedure\n"
        "procedure look_at\n"
        "parameters wanted pic 9(6)\n"
        "  set id = wanted\n"
        "  get m on error\n"
        "  end-on\n"
        "end-procedure\n";
    ASSERT_EQ(root.compile_text("counts", counts), 0);
    std::string file = root.dir() + "/stats.txt";
    scoped_env f("TVXRUNSTATS", file.c_str());
    scoped_env l("TVXRUNSTATSLEVEL", "2");
    run_result r = root.run("counts", {});
    ASSERT_EQ(r.status, 0) << r.output;
    std::string object, main_counts, looks_counts, look_at_counts;
    std::istringstream in(read_file(file));
    for (std::string line; std::getline(in, line);) {
        if (size_t at = line.find("|1|m|"); at != std::string::npos) object = line.substr(at + 5);
        if (size_t at = line.find("|2|main|"); at != std::string::npos) main_counts = line.substr(at + 8);
        if (size_t at = line.find("|2|looks|"); at != std::string::npos) looks_counts = line.substr(at + 9);
        if (size_t at = line.find("|2|look_at|"); at != std::string::npos) look_at_counts = line.substr(at + 11);
    }
    // 35 GETs: 30 in the loop (10 found, 20 missed), id 4 (missed), NEXT, 7 (missed), 9 and 6;
    // each a read; 22 starts, one per miss; 10 inserts.
    EXPECT_EQ(object, "35|35|22|10|0|0") << read_file(file);
    // Each procedure's own share (entered, GETs, reads, starts, inserts, rewrites, deletes): the
    // called procedure's two GETs are its own, and main's counts go on after it returns.
    EXPECT_EQ(main_counts, "1|32|32|21|10|0|0") << read_file(file);
    EXPECT_EQ(looks_counts, "1|2|2|1|0|0|0") << read_file(file);
    EXPECT_EQ(look_at_counts, "1|1|1|0|0|0|0") << read_file(file);
}

}  // namespace
