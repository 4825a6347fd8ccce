// A spreadsheet sink that records every call as the spreadsheet program's command for it, one
// line each, so that a test compares the whole conversation with a golden log. A cell can be
// made to fail, and the sink can refuse to open.
#pragma once

#include "viewer/export/sink.h"

#include <mutex>
#include <string>
#include <vector>

class recording_sink : public spreadsheet_sink {
public:
    struct log {
        std::mutex lock;
        std::vector<std::string> lines;
        bool refuse_open = false;
        int fail_at_cell = 0;  // the n-th cell write fails (0: none)
        int cells = 0;
        std::string text() {
            std::lock_guard<std::mutex> g(lock);
            std::string t;
            for (const std::string& l : lines) t += l + "\n";
            return t;
        }
    };
    explicit recording_sink(log& l) : log_(l) {}

    int open() override {
        if (log_.refuse_open) return -1;
        add("[NEW(5)]");
        return 0;
    }
    void minimise() override { add("[app.minimize()]"); }
    int put_cell(int row, int column, const std::string& text) override {
        add("poke r" + std::to_string(row) + "c" + std::to_string(column) + " " + text);
        return fail();
    }
    int put_text(int row, int column, const std::string& text) override {
        add("text r" + std::to_string(row) + "c" + std::to_string(column) + " " + text);
        return fail();
    }
    void select(int r1, int c1, int r2, int c2) override {
        if (r1 == r2 && c1 == c2) add("[SELECT(\"R" + std::to_string(r1) + "C" + std::to_string(c1) + "\")]");
        else
            add("[SELECT(\"R" + std::to_string(r1) + "C" + std::to_string(c1) + ":R" + std::to_string(r2) + "C" +
                std::to_string(c2) + "\")]");
    }
    void text_format() override { add("[FORMAT.NUMBER(\"@\")]"); }
    void font(bool bold, int colour) override {
        add(std::string("[FONT.PROPERTIES(,") + (bold ? "\"Bold\"" : "") + ",,,,,,,," + std::to_string(colour) + ")]");
    }
    void pattern(int colour) override { add("[PATTERNS(1,0," + std::to_string(colour) + ",TRUE)]"); }
    void border() override { add("[BORDER(2,1,1,1,1,,,,,,0)]"); }
    void fit_columns() override { add("[COLUMN.WIDTH(,,,3)]"); }
    void finish() override { add("[APP.MAXIMIZE()]"); }

private:
    void add(const std::string& l) {
        std::lock_guard<std::mutex> g(log_.lock);
        log_.lines.push_back(l);
    }
    int fail() {
        std::lock_guard<std::mutex> g(log_.lock);
        return ++log_.cells == log_.fail_at_cell ? -1 : 0;
    }
    log& log_;
};
