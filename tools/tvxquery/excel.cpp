// The spreadsheet road: the conversations with the spreadsheet program, found running or
// started from the command its file class names in the registry.
#include "tools/tvxquery/excel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/dde.h"
#include "foundation/process.h"
#include "screen/scrctl.h"
#include "screen/wait.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/run.h"

namespace {

constexpr int QM_CANT_START_EXCEL = 21138, QM_OPEN_SHEET = 21139;

int sys_initiate(const char* service, const char* topic) { return dde_initiate(service, 0, topic, 0); }
int sys_execute(int c, const char* command) { return dde_execute(c, command, static_cast<int>(std::strlen(command))); }
int sys_poke(int c, const char* item, const char* data, int length) { return dde_poke(c, item, 0, data, length); }
void sys_terminate(int c) { dde_terminate(c); }
int sys_start(const char* program, const char* const* args) { return run_program(program, args, nullptr); }
void sys_wait(int seconds) { gui_wait_seconds(seconds); }

// Handles shared by the functions below, 0 meaning not open. The system conversation can be open
// while the sheet one is not; cells are then dropped.
int system_conversation = 0, sheet_conversation = 0;

bool command(int conversation, const std::string& text) { return excel_calls.execute(conversation, text.c_str()) == 1; }

// The sheet conversation, minimized; false when it does not open.
bool open_sheet() {
    sheet_conversation = excel_calls.initiate("Excel", "Sheet1");
    if (!sheet_conversation) return false;
    // The result is ignored: a window that does not minimize still takes cells.
    command(sheet_conversation, "[app.minimize()]");
    return true;
}

// The spreadsheet program's command from its file class: the program's path (up to and with
// "excel.exe"), or empty.
std::string program_from_registry() {
    char value[1024] = {};
    // Two lookups: the value of .xls names the file class, and the class holds the open command. A
    // value of Excel.Sheet leads to /hkey_classes_root/Excel.Sheet/shell/open/command.
    if (excel_calls.registry_get("/hkey_classes_root/.xls", value, sizeof value) <= 0 || !value[0]) return {};
    std::string path = std::string("/hkey_classes_root/") + value + "/shell/open/command";
    char line[1024] = {};
    if (excel_calls.registry_get(path.c_str(), line, sizeof line) <= 0) return {};
    std::string text = line;
    text.erase(0, text.find_first_not_of(' '));
    // The lower-case copy is just for the search. It has the same length, so the position found
    // also fits the original text.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lower.find("excel.exe");
    if (at == std::string::npos) return {};
    // Nine is the length of "excel.exe". Cutting there drops the arguments and a closing quote, so
    // just an opening quote is left to remove.
    std::string program = text.substr(0, at + 9);
    if (!program.empty() && program[0] == '"') program.erase(0, 1);
    return program;
}

}  // namespace

// The values are matched to the members by position, so their order must follow the struct.
excel_services excel_calls = {sys_initiate, sys_execute, sys_poke, sys_terminate, scr_reg_get, sys_start, sys_wait};

void excel_open(const std::string& book) {
    system_conversation = excel_calls.initiate("Excel", "System");
    if (system_conversation) {
        bool done = false;
        if (!book.empty()) {
            // ACTIVATE gets the bare file name and OPEN? the full path: for C:\data\sales.xls the
            // first is sent sales.xls. The book is opened only if activating it fails.
            size_t slash = book.find_last_of('\\');
            std::string last = slash == std::string::npos ? book : book.substr(slash + 1);
            done = command(system_conversation, "[ACTIVATE(\"" + last + "\")]") ||
                   command(system_conversation, "[OPEN?(\"" + book + "\")]");
        }
        // Reached without a book, or when the book could be neither activated nor opened.
        if (!done) done = command(system_conversation, "[NEW(5)]");
        if (!done || !open_sheet()) runner_message("%s", msg_text(QM_OPEN_SHEET));
        return;
    }
    // Not running: start it from the command its file class names, then wait for it.
    std::string program = program_from_registry();
    if (!program.empty()) {
        // The list starts with the program itself and ends with null. It holds pointers into
        // program and book, which both outlive the call.
        std::vector<const char*> args = {program.c_str()};
        if (!book.empty()) args.push_back(book.c_str());
        args.push_back(nullptr);
        if (excel_calls.start(program.c_str(), args.data()) >= 0) {
            // Up to six tries with two seconds before each, so at most about 12 seconds of
            // waiting; the first answer ends the loop.
            for (int i = 0; i < 6 && !system_conversation; ++i) {
                excel_calls.wait_seconds(2);
                system_conversation = excel_calls.initiate("Excel", "System");
            }
        }
    }
    // Covers a program not found in the registry, a failed start and no answer in time.
    if (!system_conversation) {
        runner_message("%s", msg_text(QM_CANT_START_EXCEL));
        return;
    }
    // The sheet may already be there after the start. If not, a NEW(5) is sent and the sheet tried
    // once more before the message appears.
    if (!open_sheet() && !(command(system_conversation, "[NEW(5)]") && open_sheet()))
        runner_message("%s", msg_text(QM_OPEN_SHEET));
}

bool excel_sheet_open() { return sheet_conversation != 0; }

void excel_poke_cell(int row, int column, const std::string& text) {
    if (!sheet_conversation) return;
    char item[80];
    // Row 3, column 2 becomes "r3c2".
    std::snprintf(item, sizeof item, "r%dc%d", row, column);
    // The text is cut to 511 characters before its trailing blanks go, so an all-blank text is
    // sent with length 0.
    std::string data = text.substr(0, 511);
    while (!data.empty() && data.back() == ' ') data.pop_back();
    excel_calls.poke(sheet_conversation, item, data.c_str(), static_cast<int>(data.size()));
}

void excel_end() {
    // The maximize command travels over the sheet conversation, so it comes before the end of it.
    // Clearing the handles makes a second call do nothing.
    if (sheet_conversation) {
        command(sheet_conversation, "[APP.MAXIMIZE()]");
        excel_calls.terminate(sheet_conversation);
        sheet_conversation = 0;
    }
    if (system_conversation) {
        excel_calls.terminate(system_conversation);
        system_conversation = 0;
    }
}
