// Programs written once for many field forms, and random decimal values to feed them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_run.h"

// The template with every "FORM" replaced by a field form (a picture or a type clause).
inline std::string with_form(std::string source, const std::string& form) {
    for (size_t at; (at = source.find("FORM")) != std::string::npos;) source.replace(at, 4, form);
    return source;
}

// A field form and the security level of the user who runs a program computing in it.
struct form_level {
    const char* form;
    int level;
};
// The name of such a case among the test's instances: its index and its level.
inline std::string form_level_name(const ::testing::TestParamInfo<form_level>& i) {
    return "form_" + std::to_string(i.index) + "_level_" + std::to_string(i.param.level);
}

// A decimal text: magnitudes from below one to nine whole digits, four decimals or none, either
// sign.
inline std::string random_decimal(std::mt19937& gen) {
    int digits = std::uniform_int_distribution<int>(0, 9)(gen);
    double whole = std::uniform_real_distribution<double>(0, 1)(gen);
    for (int i = 0; i < digits; ++i) whole *= 10;
    long long w = static_cast<long long>(whole);
    int frac = std::uniform_int_distribution<int>(0, 3)(gen) == 0 ? 0 : std::uniform_int_distribution<int>(0, 9999)(gen);
    bool negative = std::uniform_int_distribution<int>(0, 1)(gen) != 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%lld.%04d", negative ? "-" : "", w, frac);
    return buf;
}

// Pairs of decimal arguments at the edges of the forms: zeros and signs, the bounds of 16 and 32
// bits, halves rounded into the decimals, and the largest nine whole digits with four decimals.
inline std::vector<std::pair<std::string, std::string>> edge_decimal_pairs() {
    return {
        {"0", "0"},          {"1", "-1"},           {"-1", "1"},       {"7", "3"},
        {"32767", "2"},      {"-32768", "3"},       {"65535", "65535"}, {"999999999", "-7"},
        {"0.5", "0.25"},     {"-0.005", "0.015"},   {"12345.675", "0"}, {"-999999999.9999", "999999999.9999"},
        {"4294967295", "1"}, {"-2147483648", "-1"},
    };
}

// `count` lists of whole-number arguments, the values of each list drawn in turn from `ranges`
// (each inclusive).
inline std::vector<std::vector<std::string>> random_whole_args(std::mt19937& gen, int count,
                                                               const std::vector<std::pair<long long, long long>>& ranges) {
    std::vector<std::vector<std::string>> lists;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> args;
        for (auto [low, high] : ranges) args.push_back(std::to_string(std::uniform_int_distribution<long long>(low, high)(gen)));
        lists.push_back(args);
    }
    return lists;
}

// Whether a run of the program ends with status 0 and leaves `params` in its parameters file;
// the status, the parameters and the output are shown when not.
inline ::testing::AssertionResult run_gives(engine_root& root, const char* program, const std::vector<std::string>& args,
                                            const std::string& params) {
    run_result r = root.run(program, args);
    if (r.status == 0 && r.params == params) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << r.status << ", parameters\n" << r.params << "\nwanted\n"
                                         << params << "\noutput\n" << r.output;
}

// The results a run of these programs must give are recorded in tests/engine/expected/, one
// file per test suite: each run's exit status, parameters and output (the work folder and the
// install root written as <dir> and <root>, the user of an error box as <user>), under the
// test's name, the program, the context and the arguments. They were taken from the walk of the
// table operation by operation, which the decoded form agreed with. TVX_RECORD_EXPECTED=1
// writes a run's results there instead of checking them.
std::string expected_path();
// A run's results, recorded or checked against the record; the message names the context and
// the arguments. Gives the run.
run_result expect_recorded(engine_root& root, const char* program, const std::vector<std::string>& args,
                           const std::string& context = "");
