// The tool's screens on the recording back end: an install root with a user of level 9, a query
// folder, the tests' small dictionary, and an end of the program that a test can catch.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/key_script.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"
#include "tests/support/support.h"
#include "tests/tools/enq_support.h"
#include "tools/tvxquerydef/querydef.h"
#include "tests/support/argv.h"
#include "tests/support/user_lines.h"

namespace fs = std::filesystem;

// The end of the program: the exit path's last step.
struct qd_ended {
    int code;
};

// Runs the tool's main with the arguments: the code its end threw (qd_ended), 1000 when main
// returned instead.
inline int run_querydef_main(std::vector<std::string> args) {
    args.insert(args.begin(), "tvxquerydef");
    std::vector<char*> argv = argv_of(args);
    try {
        enq_main(int(args.size()), argv.data());
    } catch (const qd_ended& e) {
        return e.code;
    }
    return 1000;
}

// The recording back end with the screen and the tool's state made fresh: start() installs it,
// stop() takes it down again; log() is what the back end was asked to do, a call a line.
struct qd_recording {
    poll_loop loop;
    gui_recorder gui{loop};

    void start() {
        scr_reset_state();
        reset_screen_hooks();
        set_app_loop(&loop);
        gui_set_backend(&gui);
        qd_reset_state();
    }
    void stop() {
        qd_reset_state();
        scr_reset_state();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
    }
    // Queues the key script on the recording back end.
    void play(const std::string& script) {
        std::string error;
        ASSERT_TRUE(key_script_parse(script.c_str(), gui, &error)) << error;
    }
    bool logged(const std::string& part) const {
        for (const std::string& c : gui.calls)
            if (c.find(part) != std::string::npos) return true;
        return false;
    }
    std::string log() const {
        std::string s;
        for (const std::string& c : gui.calls) s += c + "\n";
        return s;
    }
};

class qd_test : public ::testing::Test, protected qd_recording {
protected:
    temp_dir top;
    fs::path root = top.path() / "root", work = top.path() / "queries", tmp = top.path() / "tmp";
    scoped_env talvex{"TALVEX", root.c_str()};
    scoped_env temp{"TEMP", tmp.c_str()};
    scoped_env edit{"EDIT", nullptr};
    scoped_env dict{"TVXDICT", ""};
    scoped_env usr_dict{"TVXUSRDICT", nullptr};

    void SetUp() override {
        fs::create_directories(root / "lib");
        fs::create_directories(root / "bin");
        fs::create_directories(work);
        fs::create_directories(tmp);
        std::string users = test_user_lines(9, 'N', 7);
        top.write("root/lib/tvxuser", users);
        start();
        qd.dict = test_dictionary();
        qd.open_dicts = nullptr;
        qd.close_dicts = nullptr;
        qd.end_process = [](int code) -> void { throw qd_ended{code}; };
        qd.pick_objects = nullptr;
        qd.gen_report = gen_report_program;
    }
    // Loads text (named t.enq) as the query in memory; the test fails when it does not load.
    void load(const std::string& text) {
        enq_diag diag;
        ASSERT_EQ(enq_load_text(qd.q, text, "t.enq", qd.dict, diag), 1);
    }
    void TearDown() override { stop(); }
    // Runs the tool with the arguments; its exit code.
    int run(std::vector<std::string> args) { return run_querydef_main(std::move(args)); }
    // A whole session on sales.enq (written from text): "s", the keys, Esc, the answer to the save
    // question ('y' or 'n') and Esc.
    void play_session(const std::string& text, const std::string& keys, char save) {
        top.write("queries/sales.enq", text);
        gui.calls.clear();
        play("\"s\" " + keys + " Esc \"" + std::string(1, save) + "\" Esc");
        run({"-s", work.string()});
    }
    // The tool's state made fresh after a session, for the next one.
    void reset_after_session() {
        qd_reset_state();
        qd.dict = test_dictionary();
        qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    }
    // The file a session saved.
    std::string saved_by_session(const std::string& text, const std::string& keys) {
        play_session(text, keys, 'y');
        std::string saved = read_file((work / "sales.enq").string());
        reset_after_session();
        return saved;
    }
};

// The object choice of a new query, as the dictionary object list would make it: the customer
// name and region of cust.
inline int pick_cust(query_def& q) {
    uint16_t kind = q.query_flags;
    std::string name = q.file_name;
    std::string text;
    for (text_line* t = q.comments; t; t = t->next) text += "//" + t->text + "\n";
    loaded l;
    enq_load_text(q, text + "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n", "pick", test_dictionary(),
                  l.diag);
    q.file_name = name;
    q.query_flags = uint16_t(q.query_flags | kind);
    return 1;
}
