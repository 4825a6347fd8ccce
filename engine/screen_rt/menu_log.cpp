// The menu log: one line in "lib/menu.log" for each option with a LOG text that was chosen.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/menu.h"
#include "foundation/date.h"
#include "foundation/error_text.h"
#include "foundation/install.h"
#include "foundation/picture.h"
#include "platform/fd/unique_fd.h"
#include "foundation/user.h"
#include "screen/msg.h"

namespace {

constexpr uint32_t SECONDS_PER_DAY = 86400;
constexpr uint16_t DAY_SIZE = 0x2080;        // size words of the day number and the time of day
constexpr uint16_t TIME_SIZE = 0x2100;

std::string formatted(double value, uint16_t size, char type) {
    char out[64];
    int n = fmt_by_type(out, &value, size, uint16_t(type), 0);
    return std::string(out, size_t(n < 0 ? 0 : n));
}

std::string date_of(uint32_t seconds) { return formatted(double(seconds / SECONDS_PER_DAY + DAY_1970), DAY_SIZE, 'D'); }
std::string time_of(uint32_t seconds) { return formatted(double(seconds % SECONDS_PER_DAY), TIME_SIZE, 'T'); }

// The program's file name without folders and without anything from its first '.' on.
std::string program_name() {
    const char* path = cur_prog ? cur_prog->table_path : "";
    const char* base = std::strrchr(path, '/');
    std::string name = base ? base + 1 : path;
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// The LOG text of an option; LOG without a text of its own logs the option's text.
std::string log_text(uint32_t record) {
    const unsigned char* r = table_at(record);
    uint32_t log = get_be24(r + OPT_LOG);
    if (log == get_be24(r + OPT_TEXT)) {
        // The option's text as shown: a hot-key '&' dropped, "&&" one '&'.
        const char* label = str_operand(log, 0);
        std::string text;
        for (const char* c = label; *c; ++c) {
            if (c[0] == '&' && c[1] && c[1] != ' ') ++c;
            text += *c;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    return reinterpret_cast<const char*>(table_at(log));
}

}  // namespace

std::string menu_log_line(const char* program, const char* text, const char* user, uint32_t start, uint32_t end) {
    std::string line;
    for (const std::string& field : {std::string(program), std::string(text), std::string(user), std::string("0"),
                                     date_of(start), time_of(start), date_of(end), time_of(end)})
        line += field + "|";
    return line + "\n";
}

void log_menu(uint32_t record, uint32_t start) {
    std::string line = menu_log_line(program_name().c_str(), log_text(record).c_str(), login_name, start, time_now_local());
    install_root_once();
    std::string path = std::string(tvx_root()) + "lib/menu.log";
    unique_fd file(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666));
    if (!file) {
        msg_printf("Can't open menu logging file (%s)", file_error_report(errno));
        return;
    }
    ssize_t n = write(file.get(), line.data(), line.size());
    if (n != ssize_t(line.size())) msg_printf("Error writing to menu logging file (%s)", file_error_report(errno));
}
