// Golden files of the painter's tests: the text compared with a file under golden/; with
// TVX_UPDATE_GOLDEN set the file is written from the text instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/support.h"
#include "tests/support/golden.h"

inline void expect_golden(const std::string& name, const std::string& text) {
    expect_golden_file(std::string(TVX_TEST_DATA) + "/golden/" + name, text);
}
