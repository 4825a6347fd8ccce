// Runs the painter's reader, parsers and loader over a source text without a screen, recording
// what they report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/diag.h"
#include "tests/support/support.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/messages.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/reader.h"

using namespace painter;

// The text of a source in the tests' data folder (src/).
inline std::string fixture(const char* name) { return read_file(std::string(TVX_TEST_DATA) + "/src/" + name); }

inline std::vector<std::string>& painter_reports() {
    static std::vector<std::string> lines;
    return lines;
}

struct painter_fixture {
    temp_dir dir;
    std::string path;
    void (*kept_out)(const char*) = diag_out;
    painter_fixture() {
        painter_messages_register();
        painter_reports().clear();
        painter_out = {record, record};
        diag_out = record_diag;
        ask_paint_anyway = nullptr;
        rd = reader_state{};
        ld = loader_state{};
        free_model();
    }
    ~painter_fixture() {
        diag_out = kept_out;
        close_source_file();
        free_model();
        diag_no_limit = false;
    }
    static void record(const char* text) { painter_reports().push_back(text); }
    static void record_diag(const char* text) {
        std::string t = text;
        if (t.find_first_not_of('\n') != std::string::npos) painter_reports().push_back(t);
    }
    // Forgets the reader's and loader's state between two reads in one test.
    void rd_reset() {
        bool skip = rd.skip_includes;
        rd = reader_state{};
        rd.skip_includes = skip;
        ld = loader_state{};
        painter_reports().clear();
    }
    // Writes the source and reads it (the first pass): true when no error was reported.
    bool scan(const std::string& source) {
        path = dir.write("prog.spl", source);
        return scan_file(path);
    }
    // Reads object `index` for painting: what load_object_code answers (-1: no text).
    int load(int index) {
        if (!load_object_text(path, index)) return -1;
        ld.reporting = 1;
        int r = load_object_code();
        ld.reporting = 0;
        return r;
    }
    // The errors reported, one a line.
    std::string reports() const {
        std::string all;
        for (const std::string& r : painter_reports()) all += r + "\n";
        return all;
    }
};
