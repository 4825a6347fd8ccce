// Keyed GETs on a memory file's unique whole-number key between deletes and key updates of the
// records they found, each miss followed by GET NEXT or GET PREVIOUS (which go on from where the
// missing key would be), then keyed GETs of the moved keys and of the old ones: the sums a model
// of the file gives.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "tests/engine/engine_run.h"

namespace {

const char* const changes_source =
    "object m type memory\n"
    "  record k pic 9(6) v pic 9(6) end-record\n"
    "  key is k unique\n"
    "procedure main\n"
    "parameters lo pic 9(6) hi pic 9(6) nrecs pic 9(6)\n"
    "returning hits pic 9(9) vsum pic 9(12) nsum pic 9(15) psum pic 9(15) gone pic 9(9) moved pic 9(12) kept pic 9(12)\n"
    "local field i pic 9(6)\n"
    "  open m create\n"
    "  for i = 1 to nrecs\n"
    "    set k = (i * 7919) % (3 * nrecs + 1)\n"
    "    set v = i\n"
    "    insert m\n"
    "  end-for\n"
    "  for i = lo to hi\n"
    "    set k = i\n"
    "    get m on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set hits += 1\n"
    "      set vsum += v\n"
    "      if i % 7 = 0 then\n"
    "        delete m\n"
    "        set gone += 1\n"
    "      else\n"
    "        if i % 11 = 0 then\n"
    "          set k = i + 500000\n"
    "          update m\n"
    "        end-if\n"
    "      end-if\n"
    "    else\n"
    "      if i % 2 = 0 then\n"
    "        get m next on error 110\n"
    "        end-on\n"
    "        if file_status() = 0 then\n"
    "          set nsum += k * i\n"
    "        end-if\n"
    "      else\n"
    "        get m previous on error 110\n"
    "        end-on\n"
    "        if file_status() = 0 then\n"
    "          set psum += k * i\n"
    "        end-if\n"
    "      end-if\n"
    "    end-if\n"
    "  end-for\n"
    "  for i = lo to hi\n"
    "    set k = i + 500000\n"
    "    get m on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set moved += v\n"
    "    end-if\n"
    "    set k = i\n"
    "    get m on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set kept += v\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

std::string changes_expected(long lo, long hi, long count) {
    std::map<long, long> m;  // k -> v
    for (long i = 1; i <= count; ++i) m[(i * 7919) % (3 * count + 1)] = i;
    long hits = 0, vsum = 0, nsum = 0, psum = 0, gone = 0, moved = 0, kept = 0;
    for (long i = lo; i <= hi; ++i) {
        auto it = m.find(i);
        if (it != m.end()) {
            ++hits;
            vsum += it->second;
            if (i % 7 == 0) {
                m.erase(it);
                ++gone;
            } else if (i % 11 == 0) {
                long v = it->second;
                m.erase(it);
                m[i + 500000] = v;
            }
        } else if (i % 2 == 0) {
            auto above = m.upper_bound(i);
            if (above != m.end()) nsum += above->first * i;
        } else {
            auto at = m.lower_bound(i);
            if (at != m.begin()) psum += std::prev(at)->first * i;
        }
    }
    for (long i = lo; i <= hi; ++i) {
        auto it = m.find(i + 500000);
        if (it != m.end()) moved += it->second;
        auto at = m.find(i);  // neither deleted nor moved
        if (at != m.end()) kept += at->second;
    }
    std::string out;
    for (long v : {hits, vsum, nsum, psum, gone, moved, kept}) out += std::to_string(v) + "\n";
    return out;
}

TEST(get_after_changes, MissesStepFromTheMissingKeyBetweenDeletesAndKeyUpdates) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("changes", changes_source), 0);
    struct run_case {
        long lo, hi, count;
    };
    // a few leaves, and several thousand records (branches, the work file beyond the cache)
    for (run_case c : {run_case{0, 800, 200}, {0, 9100, 3000}, {4000, 4100, 3000}}) {
        run_result r = root.run("changes", {std::to_string(c.lo), std::to_string(c.hi), std::to_string(c.count)});
        ASSERT_EQ(r.status, 0) << r.output << root.error_log();
        EXPECT_EQ(r.params, changes_expected(c.lo, c.hi, c.count)) << c.lo << " to " << c.hi << " of " << c.count;
    }
}

}  // namespace
