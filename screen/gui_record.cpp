#include "screen/gui_record.h"

#include "platform/eventloop/eventloop.h"
#include "foundation/catalogue.h"
#include "screen/keyq.h"
#include "screen/screen.h"

#include <cstdio>

gui_recorder::gui_recorder(event_loop& loop) : loop_(loop) {
    loop_.set_idle_handler([this](long) { return feed(); });
}

gui_recorder::~gui_recorder() { loop_.set_idle_handler(nullptr); }

void gui_recorder::script_char(int c, bool shift) { script_.push_back({input::character, c, shift}); }

void gui_recorder::script_vkey(int vk, bool shift, bool ctrl, int field_kind, bool repeat) {
    input in{input::virtual_key, vk, shift, ctrl, repeat};
    in.field_kind = field_kind;
    script_.push_back(in);
}

void gui_recorder::script_code(int code) { script_.push_back({input::code, code}); }

void gui_recorder::script_mouse(int code, int obj_id, int row, int col) {
    input in{input::mouse, code};
    in.obj_id = obj_id;
    in.row = row;
    in.col = col;
    script_.push_back(in);
}

// Posts the next scripted input as a window message; quits when the script is used up.
bool gui_recorder::feed() {
    if (script_.empty()) {
        loop_.quit(0);
        return false;
    }
    input in = script_.front();
    script_.pop_front();
    loop_.post([this, in] {
        shift_down = in.shift;
        ctrl_down = in.ctrl;
        held_vk_ = in.kind == input::virtual_key ? in.value : -1;
        if (in.kind == input::character)
            key_push(in.value, in.repeat);
        else if (in.kind == input::virtual_key)
            key_fkey(in.value, in.field_kind, in.repeat);
        else if (in.kind == input::mouse) {
            mouse_obj_id = in.obj_id;
            mouse_row = in.row;
            mouse_col = in.col;
            key_append_raw(in.value);
        } else
            key_append_raw(in.value);
        shift_down = ctrl_down = false;
        held_vk_ = -1;
    });
    return false;
}

int gui_recorder::win_show(scr_window* window, const char* title, int) {
    window->term = &marker_;
    auto& w = windows[window];
    w.title = title ? title : "";
    ++w.shows;
    calls.push_back("win_show '" + w.title + "'");
    return 0;
}

void gui_recorder::win_destroy(scr_window* window) {
    window_rec& w = windows[window];
    if (w.ok_button && (window->flags & SW_POPUP) && !w.texts.empty()) {
        std::string joined;
        for (const std::string& t : w.texts) joined += (joined.empty() ? "" : "\n") + t;
        boxes.push_back(joined);
    }
    w.ok_button = false;
    w.texts.clear();
    windows[window].destroyed = true;
    calls.push_back("win_destroy '" + windows[window].title + "'");
    window->term = nullptr;
}

void gui_recorder::win_set_flags(scr_window*, int mode, uint32_t bits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "win_set_flags %d 0x%x", mode, bits);
    calls.push_back(buf);
}

void gui_recorder::win_activate(scr_window* window, int) {
    calls.push_back("win_activate '" + windows[window].title + "'");
}

int gui_recorder::sobj_show(scr_object* object, const char* text, int activate) {
    if (!object->window->term) win_show(object->window, nullptr, 0);
    object->control = &marker_;
    auto& o = objects[object];
    if (text) o.text = text;
    ++o.shows;
    o.activated = activate != 0;
    if (object->kind == SK_TEXT && text) windows[object->window].texts.push_back(text);
    if (object->kind == SK_BUTTON && object->id == 1 && text) {
        std::string caption;
        for (const char* p = text; *p; ++p)
            if (*p != '&') caption += *p;
        if (caption == msg_text(3)) windows[object->window].ok_button = true;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "sobj_show kind=%d row=%d col=%d '", object->kind, object->row_c, object->col_c);
    calls.push_back(buf + o.text + "'");
    return 0;
}

int gui_recorder::sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int, int,
                              const char* text) {
    auto& o = objects[object];
    if (text) o.text = text;
    ++o.modifies;
    if (row >= 0) {
        object->row = row;
        object->row_c = uint8_t(row);
    }
    if (col >= 0) {
        object->col = col;
        object->col_c = uint8_t(col);
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "sobj_modify kind=%d mode=%d bits=0x%x row=%d col=%d '", object->kind, mode,
                  bits, object->row_c, object->col_c);
    calls.push_back(buf + o.text + "'");
    return 0;
}

void gui_recorder::sobj_destroy(scr_object* object) {
    objects.erase(object);
    object->control = nullptr;
    calls.push_back("sobj_destroy");
}

void gui_recorder::status_text(const char* text, int message_style, int status_only) {
    if (status_only && status_style == 1) return;
    status = text ? text : "";
    status_style = message_style;
    calls.push_back("status '" + status + "'");
}

int gui_recorder::get_key(scr_window*, int) {
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;
    int key = key_get();
    input_mode = 0;
    key_state = 0;
    return key;
}

int gui_recorder::message_box(const char* caption, const char* text) {
    boxes.push_back(text);
    calls.push_back(std::string("message_box '") + caption + "' '" + text + "'");
    return 0;
}

void* gui_recorder::picture_load(const char* name) {
    ++pictures_held;
    calls.push_back(std::string("picture_load '") + name + "'");
    return &marker_;
}

void gui_recorder::picture_release(void*) { --pictures_held; }

bool gui_recorder::key_held(int vk) {
    return (vk == VK_SHIFT && shift_down) || (vk == VK_CONTROL && ctrl_down) || vk == held_vk_;
}

void gui_recorder::sobj_set_pos(scr_object* object, int percent) {
    list_pos[object] = percent;
    calls.push_back("sobj_set_pos " + std::to_string(percent));
}

void gui_recorder::sobj_show_row(scr_object*, int row) { calls.push_back("sobj_show_row " + std::to_string(row)); }
