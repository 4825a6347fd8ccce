// Translation of virtual keys into key codes.
#include "foundation/process.h"
#include "foundation/install.h"
#include "screen/gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "screen/shell.h"

#include <cstdio>
#include <string>

// Starts the helper program below the install root with the main window's handle.
static void start_qtool() {
    install_root_once();
    std::string path = std::string(tvx_root()) + "Util/qtool";
    std::string handle = std::to_string(gui_main_window());
    const char* args[] = {path.c_str(), handle.c_str(), nullptr};
    if (run_program(path.c_str(), args, nullptr) == -1) msg_printf("Could not invoke %s", path.c_str());
}

int key_fkey(int vk, int kind, int repeat) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return 0;
    if (macro_count > 0 && vk >= vk_f(1) && vk <= vk_f(16) && shell_calls.macro_play_key(vk)) return 0;
    uint32_t saved_mode = input_mode, saved_state = key_state;
    bool shift = gui_key_held(VK_SHIFT), ctrl = gui_key_held(VK_CONTROL);
    auto command = [&](int c) { return repeat ? 0 : key_command(c); };
    int code = 0;
    bool fkey_passed = false;
    if (vk >= VK_F1 && vk <= VK_F24 && !shift && !ctrl && scr_input_window &&
        (scr_input_window->fkey_mask & (1u << (vk - VK_F1)))) {
        code = int16_t(KEY_FKEY_BASE + vk - VK_F1 + 1);
        fkey_passed = true;
    }
    if (!fkey_passed) {
        switch (vk) {
        case VK_CANCEL: case VK_HOME: code = -1; break;
        case VK_CLEAR: code = KEY_CLEAR; break;
        case VK_FINAL: code = KEY_VK18; break;
        case VK_PRIOR: code = kind == 3 ? 0 : KEY_PAGEUP; break;
        case VK_NEXT: code = kind == 3 ? 0 : KEY_PAGEDOWN; break;
        case VK_END: code = kind == 1 || kind == 3 ? 0 : KEY_END; break;
        case VK_UP: code = kind == 3 ? 0 : KEY_UP; break;
        case VK_DOWN: code = kind == 3 ? 0 : KEY_DOWN; break;
        case VK_LEFT:
        case VK_RIGHT:
            code = kind == 1 || kind == 3 || (kind == 2 && shift) ? 0 : vk == VK_LEFT ? KEY_LEFT : KEY_RIGHT;
            break;
        case VK_PRINT: code = command(KEY_PRINT); break;
        case VK_EXECUTE: code = command(KEY_HOTKEY); break;
        case VK_INSERT: code = kind == 0 ? KEY_INSERT : 0; break;
        case VK_DELETE: code = kind == 0 ? (shift ? KEY_SHIFT_DELETE : KEY_DELETE) : 0; break;
        default:
            if (vk == VK_HELP || vk == vk_f(1))
                code = command(shift ? KEY_HELP_SHIFT : ctrl ? KEY_HELP_CTRL : KEY_HELP);
            else if (vk == vk_f(2)) code = command(KEY_HELP_SHIFT);
            else if (vk == vk_f(3)) code = command(KEY_HOTKEY);
            else if (vk == vk_f(4)) code = KEY_END;
            else if (vk == vk_f(5)) code = command(KEY_PRINT);
            else if (vk == vk_f(6)) start_qtool();
            else if (vk == vk_f(7)) code = command(KEY_CUSTOMISE);
            else if (vk == vk_f(8)) code = command(KEY_EXITALL);
            else if (vk == vk_f(9)) code = command(KEY_STATUS);
            else if (vk == vk_f(10)) code = command(KEY_FAV);
            else if (vk == vk_f(11)) code = command(KEY_MENU);
            else if (vk == vk_f(12)) code = command(KEY_MAIL);
            break;
        }
    }
    input_mode = saved_mode;
    key_state = saved_state;
    if (code == 0) return 0;
    if ((!repeat || gui_key_held(vk)) && key_push(code, repeat)) key_state |= KS_ENDING;
    if ((kind >= 1 && kind <= 3) && (vk == VK_UP || vk == VK_DOWN)) return 0;
    return 1;
}
