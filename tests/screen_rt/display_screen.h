// A compiled screen loaded in process, with a window and a frame of its own current, drawn
// on the recording back end: the display routines can be called on it and the objects they
// leave read back with their kind, place, width, flags and text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/program_start.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/engine/table_image.h"

class display_screen_test {
public:
    // Compiles display/<file> and makes the screen or procedure `name` current in a 23 x 80
    // window at the top left of the screen.
    // patch, when given, changes the compiled table before it is loaded.
    display_screen_test(const std::string& file, const std::string& name,
                        const std::function<void(table_image&)>& patch = nullptr) {
        root.compiled_test_program(std::string("display/") + file);
        std::string base = file.substr(0, file.find('.'));
        path = root.dir() + "/" + base + ".op6";
        if (patch) {
            table_image t(path);
            patch(t);
            t.save(path);
        }
        loaded = start_test_program(path, loop, gui);
        EXPECT_TRUE(loaded);
        table_image image(path);
        frame.procedure = image.proc(name);
        frame.window = win_create(scr_root, own_window_flags, 23, 80, 0, 0);
        saved_frame = cur_frame;
        cur_frame = &frame;
        for (uint32_t o = get_be24(op_table_base + frame.procedure + PROC_DETAIL); o;
             o = get_be24(op_table_base + o + OPR_NEXT)) {
            int code = op_table_base[o + OPR_OPCODE];
            if (code == OP_ACCEPT || code == OP_CHECK_BOX || code == OP_RADIO_BUTTON) {
                acc_desc d;
                get_acc(o, &d, 0);
                uint32_t fld = get_be24(d.rec + ACD_FIELD);
                std::string n = reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + fld + FD_NAME));
                if (!fields.count(n)) fields[n] = o;
            } else if (code == OP_DISPLAY) {
                displays.push_back(o);
            }
        }
    }
    ~display_screen_test() {
        cur_frame = saved_frame;
        if (frame.window) win_delete(frame.window);
        if (loaded) unload_table(first_level);
        scr_reset_state();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
    }
    scr_window* window() const { return frame.window; }
    // The first object of the current screen's detail chain.
    uint32_t detail() const { return get_be24(table_at(frame.procedure) + PROC_DETAIL); }

    // One line per object of the window, oldest first: kind, row, column, width, flags, text.
    std::vector<std::string> dump() const {
        std::vector<std::string> lines;
        for (scr_object* o = frame.window->oldest; o; o = o->newer) {
            auto it = gui.objects.find(o);
            std::string text = it == gui.objects.end() ? "" : it->second.text;
            char head[96];
            std::snprintf(head, sizeof head, "kind=%d row=%d col=%d width=%d flags=0x%x '", o->kind, o->row_c,
                          o->col_c, o->width_c, o->flags);
            lines.push_back(head + text + "'");
        }
        return lines;
    }
    // The text of the window's object of this kind and id (the first one found), or "<none>".
    std::string text_of(int kind, uint32_t id) const {
        for (scr_object* o = frame.window->newest; o; o = o->older)
            if (o->kind == kind && o->id == id) {
                auto it = gui.objects.find(o);
                return it == gui.objects.end() ? "" : it->second.text;
            }
        return "<none>";
    }
    scr_object* object(int kind, uint32_t id) const {
        for (scr_object* o = frame.window->newest; o; o = o->older)
            if (o->kind == kind && o->id == id) return o;
        return nullptr;
    }
    // The storage of a global field by name.
    unsigned char* storage(const std::string& name) const {
        uint32_t fld = field_named(name);
        return fld ? field_addr(nullptr, fld, 0, nullptr) : nullptr;
    }
    uint32_t field_named(const std::string& name) const { return loaded_field(name); }

    engine_root root;
    poll_loop loop;
    gui_recorder gui{loop};
    std::string path;
    bool loaded = false;
    proc_frame frame, *saved_frame = nullptr;
    std::map<std::string, uint32_t> fields;  // field name -> its first field operation
    std::vector<uint32_t> displays;          // the DISPLAY operations of the detail, in order
};
