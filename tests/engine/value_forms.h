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

// One run of a program through the decoded form, or through the general path
// (TVX_GENERAL_PATH), so that the two can be compared.
inline run_result run_on_path(engine_root& root, const char* program, const std::vector<std::string>& args,
                              bool general) {
    if (general) setenv("TVX_GENERAL_PATH", "1", 1);
    run_result r = root.run(program, args);
    unsetenv("TVX_GENERAL_PATH");
    return r;
}

// Runs a program through both paths and expects the same status, parameters and output; the
// message names the context and the arguments. Gives the decoded form's run.
inline run_result expect_paths_agree(engine_root& root, const char* program, const std::vector<std::string>& args,
                                     const std::string& context = "") {
    run_result fast = run_on_path(root, program, args, false);
    run_result general = run_on_path(root, program, args, true);
    std::string what = context;
    for (const std::string& a : args) what += (what.empty() ? "" : " ") + a;
    EXPECT_EQ(fast.status, general.status) << what;
    EXPECT_EQ(fast.params, general.params) << what;
    EXPECT_EQ(fast.output, general.output) << what;
    return fast;
}
