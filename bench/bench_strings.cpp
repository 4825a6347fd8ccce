// The text built-ins against Lua 5.4: one 4GL procedure that builds 1,000,000 short texts
// (concat, sub_string), pads them (upper_case, justify, left_justify) and searches them
// (pattern, str_len, idx), compiled by tvxcompile and run by tvxrun -b, beside the same work in
// a Lua script run by Debian's lua5.4. Each side is a whole program run; both return the same
// two totals, and the ratio of their times is printed.
//
// Lua comes from Debian: `make bench` installs the package lua5.4 when it is missing
// (apt-get install lua5.4). Without it the Lua side is skipped.
#include <benchmark/benchmark.h>

#include "tests/support/support.h"
#include "bench/bench_programs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Per pass: a text "item-" and four letters of the alphabet from a moving position; its upper
// case right-justified in 12 bytes and trimmed again; a search for "D"; the length without
// trailing blanks; one of three texts chosen by the position.
const char* const source_4gl =
    "procedure text_work\n"
    "parameters n pic 9(9)\n"
    "returning hits pic 9(9) length_sum pic 9(12)\n"
    "local field i pic 9(9) k pic 9(4) t pic x(20) p pic x(12) q pic x(12)\n"
    "  alphabet pic x(26)\n"
    "  set alphabet = \"abcdefghijklmnopqrstuvwxyz\"\n"
    "  set hits = 0\n"
    "  set length_sum = 0\n"
    "  for i = 1 to n\n"
    "    set k = i % 23\n"
    "    set t = concat(\"item-\", sub_string(alphabet, k + 1, k + 4))\n"
    "    set p = justify(upper_case(t), 12)\n"
    "    set q = left_justify(p)\n"
    "    if pattern(q, \"D\") > 0 then\n"
    "      set hits += 1\n"
    "    end-if\n"
    "    set length_sum += str_len(p) + str_len(idx(k % 3 + 1, \"a\", \"bb\", \"ccc\"))\n"
    "  end-for\n"
    "end-procedure\n";

const char* const source_lua =
    "local n = tonumber(arg[1])\n"
    "local alphabet = 'abcdefghijklmnopqrstuvwxyz'\n"
    "local choices = {'a', 'bb', 'ccc'}\n"
    "local function str_len(s)\n"
    "  local len = #s\n"
    "  while len > 0 and s:byte(len) <= 32 do len = len - 1 end\n"
    "  return len\n"
    "end\n"
    "local hits, total = 0, 0\n"
    "for i = 1, n do\n"
    "  local k = i % 23\n"
    "  local t = 'item-' .. alphabet:sub(k + 1, k + 4)\n"
    "  local u = t:upper()\n"
    "  local p = string.format('%12s', u)\n"
    "  local q = p:match('^[\\0- ]*(.*)$')\n"
    "  if q:find('D') then hits = hits + 1 end\n"
    "  total = total + str_len(p) + str_len(choices[k % 3 + 1])\n"
    "end\n"
    "print(string.format('%d', hits))\n"
    "print(string.format('%d', total))\n";

const char* const count = "1000000";

program_root& env() {
    static program_root r({{"text_work.spl", source_4gl}, {"text_work.lua", source_lua}});
    return r;
}

double seconds_4gl = 0, seconds_lua = 0;
std::string result_4gl, result_lua;

// The result is kept for the comparison of both sides at the end.
std::function<bool(const std::string&)> keep(std::string* result) {
    return [result](const std::string& text) {
        *result = text;
        return !text.empty();
    };
}

void BM_tvxrun_texts(benchmark::State& state) {
    if (!env().ok()) {
        state.SkipWithError("tvxcompile failed");
        return;
    }
    run_timed(state, env(), env().tvxrun("text_work", count, "out4gl.txt"), "out4gl.txt", keep(&result_4gl),
              &seconds_4gl);
}

void BM_lua_texts(benchmark::State& state) {
    if (!have_lua(state)) return;
    run_timed(state, env(), std::string("lua5.4 text_work.lua ") + count + " > outlua.txt", "outlua.txt",
              keep(&result_lua), &seconds_lua);
}

BENCHMARK(BM_tvxrun_texts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_texts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!result_4gl.empty() && !result_lua.empty() && result_4gl != result_lua) {
        std::printf("the two programs disagree: tvxrun\n%slua5.4\n%s", result_4gl.c_str(), result_lua.c_str());
        return 1;
    }
    if (seconds_4gl > 0 && seconds_lua > 0)
        std::printf("text built-ins, tvxrun / lua5.4 time ratio: %.2f (tvxrun %.3f s, lua5.4 %.3f s)\n",
                    seconds_4gl / seconds_lua, seconds_4gl, seconds_lua);
    return 0;
}
