// A program of this folder compiled and loaded in process on the recording back end, the
// first level current. With a database name its tables live on SQLite in the root's own data
// folder (TALVEX the root, the name as TVXDATABASE). Everything is put back when it goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "foundation/install.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/program_start.h"
#include "tests/files/rdbms_support.h"

class loaded_program {
public:
    // source: the program's path under this folder ("entry/pets.spl"). prepare, when given, is
    // called with the compiled table's path just before the program is loaded.
    explicit loaded_program(const std::string& source, const char* database_name = nullptr,
                            const std::function<void(const std::string&)>& prepare = {}) {
        root.compiled_test_program(source);
        path = root.dir() + "/" + std::filesystem::path(source).stem().string() + ".op6";
        if (database_name) {
            top = std::filesystem::path(root.dir()).parent_path().string() + "/root";
            talvex.emplace("TALVEX", top.c_str());
            database.emplace("TVXDATABASE", database_name);
            engine.emplace("TVXDBENGINE", nullptr);
            install_root();
            rdbms_reset();
        }
        if (prepare) prepare(path);
        EXPECT_TRUE(start_test_program(path, loop, gui));
    }
    ~loaded_program() {
        unload_table(first_level);
        if (talvex) rdbms_reset();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
        scr_reset_state();
        if (talvex) {
            engine.reset();
            database.reset();
            talvex.reset();
            install_root_reset();
        }
    }
    loaded_program(const loaded_program&) = delete;
    loaded_program& operator=(const loaded_program&) = delete;

    engine_root root;
    std::string path, top;  // the table; the root of a program with a database
    std::optional<scoped_env> talvex, database, engine;
    poll_loop loop;
    gui_recorder gui{loop};
};

// A loaded program with one of its screens to run: the screen is opened and the program's
// procedure that opens or fills its objects has run.
class loaded_screen : public loaded_program {
public:
    loaded_screen(const std::string& source, const char* screen_name, const char* opening,
                  const char* database_name = nullptr)
        : loaded_program(source, database_name), image(path) {
        screen = image.proc(screen_name);
        scr_open();
        call(opening);
    }
    // Runs the program's procedure of that name, without parameters.
    void call(const char* procedure) { run_procedure(image.proc(procedure), 0, 0, 0, 0, 0, nullptr); }

    table_image image;
    uint32_t screen = 0;
};
