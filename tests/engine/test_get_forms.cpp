// GETs of several forms on two memory files in one loop: by the key fields, by key values given
// in the statement, NEXT after a hit and after a miss, LOOKUP, FIRST and LAST, each with its own
// ON ERROR list, and a GET without ON ERROR whose miss ends the run. What each reads is worked out
// here from the records as inserted.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "tests/engine/engine_run.h"

namespace {

// a holds the keys 2, 4, ..., 40 (va = 5 * ka), b the keys 3, 6, ..., 60 (vb = 100 * kb / 3).
const char* const source =
    "object a type memory\n"
    "  record ka pic 9(6) va pic 9(6) end-record\n"
    "  key is ka unique\n"
    "object b type memory\n"
    "  record kb pic 9(6) vb pic 9(6) end-record\n"
    "  key is kb unique\n"
    "procedure main\n"
    "parameters lo pic 9(6) n pic 9(6) strict pic 9\n"
    "returning trace pic x(1000)\n"
    "local field i pic 9(6) s pic 9(3)\n"
    "  open a create\n"
    "  open b create\n"
    "  for i = 1 to 20\n"
    "    set ka = i * 2\n"
    "    set va = i * 10\n"
    "    insert a\n"
    "    set kb = i * 3\n"
    "    set vb = i * 100\n"
    "    insert b\n"
    "  end-for\n"
    "  for i = lo to n\n"
    "    set ka = i\n"
    "    get a on error 111\n"
    "    end-on\n"
    "    set trace = str_concat(trace, str(file_status()), \",\", str(va), \",\")\n"
    "    get b key is i on error 100 111\n"
    "    end-on\n"
    "    set trace = str_concat(trace, str(file_status()), \",\", str(kb), \",\", str(vb), \",\")\n"
    "    get a next on error 110\n"
    "    end-on\n"
    "    set s = file_status()\n"
    "    set trace = str_concat(trace, str(s), \",\", str(ka), \",\")\n"
    "    set kb = i + 1\n"
    "    get b lookup on error\n"
    "    end-on\n"
    "    set trace = str_concat(trace, str(file_status()), \";\")\n"
    "  end-for\n"
    "  get a first\n"
    "  get b last\n"
    "  set trace = str_concat(trace, str(ka), \",\", str(kb))\n"
    "  if strict = 1 then\n"
    "    set ka = 5\n"
    "    get a\n"
    "    set trace = \"went on\"\n"
    "  end-if\n"
    "end-procedure\n";

std::string expected_trace(int lo, int n) {
    auto in_a = [](int k) { return k >= 2 && k <= 40 && k % 2 == 0; };
    auto in_b = [](int k) { return k >= 3 && k <= 60 && k % 3 == 0; };
    int ka = 40, va = 200, kb = 60, vb = 2000;  // the record areas after the inserts
    std::string t;
    for (int i = lo; i <= n; ++i) {
        ka = i;
        bool hit = in_a(i);
        if (hit) va = 5 * i;
        t += std::to_string(hit ? 0 : 111) + "," + std::to_string(va) + ",";
        // the key values given are left in the key field, found or not
        kb = i;
        if (in_b(i)) vb = 100 * i / 3;
        t += in_b(i) ? "0," : "111,";
        t += std::to_string(kb) + "," + std::to_string(vb) + ",";
        // NEXT: after a hit the record after it, after a miss the first one above the key
        int next = i + (i % 2 == 0 ? 2 : 1);
        if (next <= 40) {
            ka = next;
            va = 5 * next;
            t += "0," + std::to_string(ka) + ",";
        } else {
            t += "110," + std::to_string(ka) + ",";
        }
        kb = i + 1;
        t += std::string(in_b(i + 1) ? "0" : "111") + ";";
    }
    return t + "2,60";
}

TEST(get_forms, SeveralFormsOnTwoMemoryFilesInOneLoop) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("forms", source), 0);
    for (auto [lo, n] : {std::pair{1, 1}, {1, 12}, {33, 45}}) {
        run_result r = root.run("forms", {std::to_string(lo), std::to_string(n), "0"});
        ASSERT_EQ(r.status, 0) << n << r.output;
        EXPECT_EQ(r.params, expected_trace(lo, n) + "\n") << lo << " to " << n;
    }
    // the miss of a GET without ON ERROR is the statement's I/O error
    run_result strict = root.run("forms", {"1", "3", "1"});
    EXPECT_NE(strict.status, 0) << strict.output;
    std::string report = strict.output + root.error_log();
    EXPECT_NE(report.find("I/O OPERATION: GET"), std::string::npos) << report;
    EXPECT_NE(report.find("File error 111"), std::string::npos) << report;
    EXPECT_EQ(strict.params.find("went on"), std::string::npos) << strict.params;
}

// p: a key of one whole-number part, its records inserted in a scattered order (splits at the
// front, in the middle and at the end of the leaves) and every fifth one deleted again; q: a key
// of two parts over records long enough that most of them live in the work file beyond the cache,
// every fourth one updated after it went there. Keyed GETs over ranges that begin below the
// lowest key and end above the highest, each followed by GET NEXT, give sums worked out here.
const char* const spilled_source =
    "object p type memory\n"
    "  record k pic 9(6) v pic 9(6) end-record\n"
    "  key is k unique\n"
    "object q type memory\n"
    "  record g pic 9(3) n pic 9(6) pad pic x(100) end-record\n"
    "  key is g n unique\n"
    "procedure main\n"
    "parameters lo pic 9(6) hi pic 9(6)\n"
    "returning p_hits pic 9(9) p_sum pic 9(12) p_next pic 9(15) q_hits pic 9(9) q_new pic 9(9) q_next pic 9(15)\n"
    "local field i pic 9(6)\n"
    "  open p create\n"
    "  open q create\n"
    "  for i = 1 to 1500\n"
    "    set k = (i * 7919) % 3001\n"
    "    set v = i\n"
    "    insert p\n"
    "    set g = i % 7\n"
    "    set n = i\n"
    "    set pad = \"old\"\n"
    "    insert q\n"
    "  end-for\n"
    "  for i = 1 to 1500\n"
    "    if i % 5 = 0 then\n"
    "      set k = (i * 7919) % 3001\n"
    "      get p\n"
    "      delete p\n"
    "    end-if\n"
    "    if i % 4 = 0 then\n"
    "      set g = i % 7\n"
    "      set n = i\n"
    "      get q\n"
    "      set pad = \"new\"\n"
    "      update q\n"
    "    end-if\n"
    "  end-for\n"
    "  for i = lo to hi\n"
    "    set k = i\n"
    "    get p on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set p_hits += 1\n"
    "      set p_sum += v\n"
    "    end-if\n"
    "    get p next on error 110\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set p_next += k * i\n"
    "    end-if\n"
    "    set g = i % 7\n"
    "    set n = i\n"
    "    get q on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set q_hits += 1\n"
    "      if pad = \"new\" then\n"
    "        set q_new += 1\n"
    "      end-if\n"
    "    end-if\n"
    "    get q next on error 110\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set q_next += (g * 1000000 + n) % 1000003\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

std::string spilled_expected(int lo, int hi) {
    std::map<long, long> p;                   // k -> v
    std::map<std::pair<long, long>, bool> q;  // (g, n) -> updated
    for (long i = 1; i <= 1500; ++i) {
        p[(i * 7919) % 3001] = i;
        q[{i % 7, i}] = i % 4 == 0;
    }
    for (long i = 5; i <= 1500; i += 5) p.erase((i * 7919) % 3001);
    long p_hits = 0, p_sum = 0, p_next = 0, q_hits = 0, q_new = 0, q_next = 0;
    for (long i = lo; i <= hi; ++i) {
        auto it = p.find(i);
        if (it != p.end()) ++p_hits, p_sum += it->second;
        // NEXT: after a hit the record after it, after a miss the first one above the key
        auto after = it != p.end() ? std::next(it) : p.upper_bound(i);
        if (after != p.end()) p_next += after->first * i;
        auto jt = q.find({i % 7, i});
        if (jt != q.end()) ++q_hits, q_new += jt->second;
        auto qafter = jt != q.end() ? std::next(jt) : q.upper_bound({i % 7, i});
        if (qafter != q.end()) q_next += (qafter->first.first * 1000000 + qafter->first.second) % 1000003;
    }
    std::string out;
    for (long v : {p_hits, p_sum, p_next, q_hits, q_new, q_next}) out += std::to_string(v) + "\n";
    return out;
}

TEST(get_forms, KeyedReadsAfterSplitsDeletesAndUpdatesOfSpilledRecords) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("spilled", spilled_source), 0);
    for (auto [lo, hi] : {std::pair{0, 3100}, {1490, 1510}, {2990, 3005}}) {
        run_result r = root.run("spilled", {std::to_string(lo), std::to_string(hi)});
        ASSERT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, spilled_expected(lo, hi)) << lo << " to " << hi;
    }
}

}  // namespace
