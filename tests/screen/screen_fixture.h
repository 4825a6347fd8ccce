// A screen model driven through the recording back end, with a fresh event loop per test.
#pragma once

#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/support/screen_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void reset_screen_state() {
    scr_reset_state();
    reset_screen_hooks();
}

// One key of a script: a typed character or a key code.
struct key {
    int code;
    bool typed = false;
};
inline key ch(char c) { return {c, true}; }

class screen_test : public ::testing::Test {
protected:
    poll_loop loop;
    gui_recorder gui{loop};

    void SetUp() override {
        reset_screen_state();
        set_app_loop(&loop);
        gui_set_backend(&gui);
    }
    void TearDown() override {
        reset_screen_state();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
    }

    void script(const std::vector<key>& keys) {
        for (const key& k : keys) {
            if (k.typed)
                gui.script_char(k.code);
            else
                gui.script_code(k.code);
        }
    }

    static std::vector<scr_object*> objects_of(scr_window* w) {
        std::vector<scr_object*> v;
        for (scr_object* o = w->newest; o; o = o->older) v.push_back(o);
        return v;
    }
    // The window as the user sees it: each live control's text at its row and column (a
    // button's caption without its '&' markers), one string per row, trailing blanks cut.
    std::vector<std::string> screen_of(scr_window* w) { return screen_of(gui, w); }

public:
    static std::vector<std::string> screen_of(gui_recorder& g, scr_window* w) {
        std::vector<std::string> rows(w->height_c);
        for (scr_object* o = w->oldest; o; o = o->newer) {
            auto it = g.objects.find(o);
            if (it == g.objects.end() || o->row_c >= rows.size()) continue;
            std::string text;
            for (size_t i = 0; i < it->second.text.size(); ++i) {
                char c = it->second.text[i];
                if (o->kind == SK_BUTTON && c == '&' && i + 1 < it->second.text.size() && it->second.text[i + 1] != ' ')
                    c = it->second.text[++i];
                text += c;
            }
            std::string& row = rows[o->row_c];
            if (row.size() < o->col_c + text.size()) row.resize(o->col_c + text.size(), ' ');
            row.replace(o->col_c, text.size(), text);
        }
        for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
        return rows;
    }

protected:
    // Texts of the window's live controls, newest first.
    std::vector<std::string> texts_of(scr_window* w) {
        std::vector<std::string> v;
        for (scr_object* o : objects_of(w)) v.push_back(gui.objects[o].text);
        return v;
    }
};
