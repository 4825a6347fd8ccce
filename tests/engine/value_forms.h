// Programs written once for many field forms, and random decimal values to feed them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_run.h"

// The template with every "FORM" replaced by a field form (a picture or a type clause).
inline std::string with_form(std::string source, const std::string& form) {
    for (size_t at; (at = source.find("FORM")) != std::string::npos;) source.replace(at, 4, form);
    return source;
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
