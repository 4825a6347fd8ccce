// Shared set-up of the front-end tests: diagnostics captured as lines, stores and lexer reset.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"
#include "tests/support/support.h"

inline std::string diag_capture;
inline void capture_out(const char* text) { diag_capture += text; }

// The captured output as lines (line mode starts every line with a newline).
inline std::vector<std::string> diag_lines() {
    std::vector<std::string> out;
    std::stringstream ss(diag_capture);
    std::string line;
    while (std::getline(ss, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

class front_test : public ::testing::Test {
protected:
    void SetUp() override {
        diag_capture.clear();
        diag_out = capture_out;
        diag_window = nullptr;
        diag_row = 0;
        diag_no_warnings = diag_no_info = false;
        diag_reset_file();
        diag_set_listing(nullptr);
        diag_lookup_name[0] = 0;
        close_source();
        lex_file[0] = 0;
        lex_text[0] = lex_prev_text[0] = 0;
        lex_flags = 0;
        lex_token = 0;
        lex_line = lex_prev_line = 0;
        lex_pos = "";
        lex_reader = nullptr;
        lex_options = lex_option_set{};
        setbss(nullptr);
        dsetbss(nullptr);
        set_text_item_count(0);
        emit_reset();
        debug_compile = false;
        cond_in_value = false;
    }
    void TearDown() override {
        close_source();
        diag_close_listing();
    }
    // Opens a source file of the given text in the test's directory.
    void source(const std::string& text, const std::string& name = "prog.spl") {
        std::string path = dir.write(name, text);
        ASSERT_EQ(open_source(path.c_str()), 0);
        std::snprintf(lex_file, sizeof lex_file, "%s", name.c_str());  // messages name the plain file
    }
    temp_dir dir;
};
