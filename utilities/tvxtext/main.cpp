// tvxtext (also run as tvxtextedit): edits one text file in a window of the character screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "utilities/tvxtext/hooks.h"
#include "foundation/hooks.h"
#include "foundation/user.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "shell/app.h"
#include "utilities/tvxtext/edit.h"
#include "utilities/tvxtext/text.h"

namespace {

bool screen_open = false;

[[noreturn]] void end_with(int code, const std::string& message) {
    if (!message.empty()) msg_printf("%s", message.c_str());
    tidy_up(code);
}

int text_main(int argc, char** argv) {
    text_options opt;
    std::string message;
    int parsed = text_parse(argc, argv, opt, &message);
    scr_open();
    screen_open = true;
    if (parsed == 1) {
        std::string usage = text_usage(argc > 0 ? argv[0] : nullptr);
        scr_printf(0, "%s", usage.c_str());
        std::fputs(usage.c_str(), stderr);
        tidy_up(1);
    }
    if (parsed == 2) end_with(1, message);
    user_identify();
    std::string buffer, loaded;
    if (!text_load(opt, buffer, loaded, &message)) end_with(1, message);
    int edited = text_edit(opt, buffer);
    if (edited < 0) tidy_up(2);
    if (opt.view_only) tidy_up(0);
    if (edited == 0) tidy_up(2);
    if (text_save(opt.file, text_from_buffer(opt, buffer, loaded), &message) != 0) end_with(3, message);
    tidy_up(0);
}

void abort_editor(int) { tidy_up(2); }

}  // namespace

void text_close_screen() {
    if (screen_open) scr_close();
    screen_open = false;
}

int main(int argc, char** argv) {
    install_program_hooks();
    return shell_start(argc, argv, text_main, abort_editor);
}
