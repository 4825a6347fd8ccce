// A compiled data grid over the memory objects of export/stock.spl, run in process: the
// fixture of the export and Quick Links tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/install.h"
#include "foundation/memory.h"
#include "foundation/op_image.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/loaded_program.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/engine/table_image.h"
#include "tests/files/rdbms_support.h"

struct codepage_guard {
    char old = codepage_mode;
    explicit codepage_guard(char mode) { codepage_mode = mode; }
    ~codepage_guard() { codepage_mode = old; }
};

// A compiled data grid over the memory objects of export/stock.spl, filled by load_stock, with
// its SELECT planned and a frame and window of its own current; the export module of the
// install root copies the file it is given (and its base name) into out().
class grid_fixture : public loaded_program {
public:
    explicit grid_fixture(const char* screen, const std::string& row_name = "Plain")
        : loaded_program("export/stock.spl", "@grids", [](const std::string& table) {
              table_image t(table);
              for (const char* s : {"stock-grid", "price-grid"}) t.put16(t.proc(s) + PROC_REVIEW_ROW, 4);
              t.save(table);
              quick_links_reset();
          }),
          temp("TEMP", tmp_dir().c_str()) {
        std::filesystem::create_directories(tmp_dir());
        std::filesystem::create_directories(out());
        table_image image(path);
        scr_open();
        std::string name = row_name;
        name.resize(40, ' ');
        std::memcpy(storage("row-name"), name.data(), 40);
        run("load_stock");
        saved_frame = enter_own_frame(frame, image.proc(screen), &state, true);
        sel = plan_select(get_be24(op_table_base + frame.procedure + PROC_QUERY), nullptr, 0);
        EXPECT_NE(sel, nullptr);
        frame.query = sel;
    }
    ~grid_fixture() {
        quick_links_reset();
        if (sel) free_select(sel);
        leave_own_frame(frame, saved_frame, true);
    }
    std::string tmp_dir() const { return root.dir() + "/tmp"; }
    std::string out() const { return root.dir() + "/out"; }
    // Puts the export module in place: it copies the file and its base name to out().
    void install_module() const {
        std::filesystem::create_directories(root.root() + "/lbin");
        std::string module = root.root() + "/lbin/export_xml";
        FILE* f = std::fopen(module.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\ncp \"$1\" '%s/export.xml'\nprintf '%%s' \"$2\" > '%s/base.txt'\n", out().c_str(),
                     out().c_str());
        std::fclose(f);
        chmod(module.c_str(), 0755);
    }
    // Runs a procedure of the program from outside the grid's frame.
    void run(const char* name) {
        table_image image(path);
        proc_frame* grid = cur_frame == &frame ? &frame : nullptr;
        if (grid) {
            cur_frame = saved_frame;
            cur_prog->stack = saved_frame;
        }
        try {
            run_procedure(image.proc(name), 0, 0, 0, 0, 0, nullptr);
        } catch (const tidy_up_exit& e) {
            ADD_FAILURE() << name << " ended the program: " << e.message;
        }
        if (grid) {
            cur_frame = grid;
            cur_prog->stack = grid;
        }
    }
    unsigned char* storage(const std::string& name) const {
        uint32_t f = loaded_field(name);
        return f ? field_addr(nullptr, f, 0, nullptr) : nullptr;
    }
    std::string calls() const { return calls_of(gui); }
    // The files left in the temporary directory.
    int temp_files() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(tmp_dir())) n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    scoped_env temp;
    scr_state state;
    proc_frame frame, *saved_frame = nullptr;
    select_ctx* sel = nullptr;
};

