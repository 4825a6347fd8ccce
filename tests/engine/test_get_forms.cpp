// GETs of several forms on two memory files in one loop: by the key fields, by key values given
// in the statement, NEXT after a hit and after a miss, LOOKUP, FIRST and LAST, each with its own
// ON ERROR list, and a GET without ON ERROR whose miss ends the run. What each reads is worked out
// here from the records as inserted.
#include <gtest/gtest.h>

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

}  // namespace
