// Printer list, printer name check and printer form types.
#include "spooler/printers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/install.h"
#include "platform/printq/printq.h"
#include "reports/printer.h"
#include "screen/msg.h"
#include "screen/state.h"
#include "spooler/messages.h"
#include "spooler/user_defaults.h"

std::vector<std::string> printer_names;
int (*printer_lookup)(const char* name) = printer_open;
std::vector<std::string> (*print_queue_names)() = printq_queue_names;
std::string (*printer_system_name)(const char* name) = printer_entry_sysname;

namespace {

std::string last_accepted;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool is_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Outside batch mode a name of 16 characters or more is refused.
void offer(const std::string& name) {
    if (name.size() >= 16 && !batch_mode) {
        char text[300];
        std::snprintf(text, sizeof text, "%s '%s' %s %d %s", msg_text(SM_PRINTER_NAME), name.c_str(),
                      msg_text(SM_EXCEEDS), 15, msg_text(SM_CHARS_IGNORED));
        spool_msg(text);
        return;
    }
    printer_names.push_back(name);
}

}  // namespace

int load_printers() {
    printer_names.clear();
    const char* env = std::getenv("TVXPRINTERS");
    if (env && env[0]) {
        std::string value = lower(env);
        size_t i = 0;
        auto separator = [](unsigned char c) { return c <= ' ' || c == ':' || c == ','; };
        while (i < value.size()) {
            while (i < value.size() && separator(static_cast<unsigned char>(value[i]))) i++;
            size_t start = i;
            while (i < value.size() && !separator(static_cast<unsigned char>(value[i]))) i++;
            if (i == start) break;
            std::string word = value.substr(start, i - start);
            if (printer_lookup(word.c_str()) == 0) offer(word);
        }
    } else {
        install_root_once();
        std::string path = std::string(tvx_net_lib_dir()) + "printers";
        FILE* f = std::fopen(path.c_str(), "r");
        if (f) {
            char line[512];
            while (std::fgets(line, sizeof line, f)) {
                size_t len = std::strlen(line);
                bool whole = len > 0 && line[len - 1] == '\n';
                if (is_alnum(static_cast<unsigned char>(line[0]))) {
                    size_t n = 0;
                    while (line[n] && static_cast<unsigned char>(line[n]) > ' ' && line[n] != '|' && line[n] != ',') n++;
                    offer(lower(std::string(line, n)));
                }
                // The rest of an over-long line is not a line of its own.
                while (!whole) {
                    int c = std::fgetc(f);
                    whole = c == '\n' || c == EOF;
                }
            }
            std::fclose(f);
        } else {
            // Without a printers file the system's print queues are this site's printers.
            for (const std::string& q : print_queue_names()) offer(lower(q));
            if (printer_names.empty()) {
                char text[400];
                std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_PRINTERS_OPEN), path.c_str());
                spool_msg(text);
            }
        }
    }
    if (printer_names.empty()) {
        spool_msg(msg_text(SM_NO_PRINTERS));
        return -1;
    }
    return 0;
}

int check_printer_name(std::string& field) {
    bool blank = true;
    for (char c : field)
        if (c != ' ') blank = false;
    if (blank) {
        spool_msg(msg_text(SM_PRINTER_MANDATORY));
        field = last_accepted;
        return -1;
    }
    field = lower(field);
    if (field == msg_text(SM_SLAVE)) {
        if (!batch_mode) status_show(msg_text(SM_SLAVE_WARNING));
        last_accepted = field;
        return 0;
    }
    bool listed = false;
    for (const std::string& n : printer_names)
        if (n == field) listed = true;
    if (listed && printer_lookup(field.c_str()) == 0) {
        last_accepted = field;
        return 0;
    }
    char text[300];
    std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(SM_PRINTER_WORD), field.c_str(),
                  msg_text(SM_PRINTER_UNDEFINED));
    spool_msg(text);
    field = last_accepted;
    return -1;
}

int printer_field_check(std::string& field) {
    if (field.find_first_not_of(' ') == std::string::npos) field = user_settings.default_printer;
    return check_printer_name(field);
}

std::string printer_entry_sysname(const char* name) {
    if (printer_open(name) != 0 || !printer_current || !printer_current->sysname) return "";
    return printer_current->sysname;
}

int formtype_printer_key(std::string& field, std::string& sysname) {
    sysname.clear();
    if (printer_field_check(field) != 0) return -1;
    if (field != msg_text(SM_SLAVE)) sysname = printer_system_name(field.c_str());
    if (sysname.empty()) {
        spool_msg(msg_text(SM_SLAVE_NO_FORM));
        field = user_settings.default_printer;
        return -1;
    }
    return 0;
}

int compare_printer_names(const std::string& a, const std::string& b) {
    return lower(a.substr(0, 15)).compare(lower(b.substr(0, 15)));
}

int typeahead_find(const std::vector<std::string>& sorted, const std::string& typed) {
    if (sorted.empty()) return -1;
    std::string want = lower(typed);
    for (size_t i = 0; i < sorted.size(); i++)
        if (lower(sorted[i].substr(0, want.size())).compare(want) >= 0) return int(i);
    return int(sorted.size()) - 1;
}

std::vector<std::string> printcap_check() {
    install_root_once();
    std::string path = std::string(tvx_net_lib_dir()) + "printcap";
    std::vector<std::string> names;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_PRINTCAP_OPEN), path.c_str());
        spool_msg(text);
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        if (!is_alnum(static_cast<unsigned char>(line[0]))) continue;
        std::string head(line, std::strcspn(line, ",\n"));
        size_t i = 0;
        while (i < head.size()) {
            size_t n = head.find_first_of(" |", i);
            if (n == std::string::npos) n = head.size();
            if (n > i) names.push_back(head.substr(i, n - i));
            i = n + 1;
        }
    }
    std::fclose(f);
    return names;
}

std::string formtype_file_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir()) + "formtype";
}

namespace {

// The record number of the system name, or the count of records (a new record's place).
long find_record(int fd, const char* sysname, char* record, bool* found) {
    *found = false;
    long index = 0;
    char rec[FTR_SIZE];
    while (pread(fd, rec, FTR_SIZE, off_t(index) * FTR_SIZE) == FTR_SIZE) {
        if (strncmp(rec + FTR_PRINTER, sysname, FTR_PRINTER_SIZE) == 0) {
            std::memcpy(record, rec, FTR_SIZE);
            *found = true;
            return index;
        }
        index++;
    }
    return index;
}

void error_text(int what, int err, const std::string& path) {
    char text[400];
    std::snprintf(text, sizeof text, "%s %d %s '%s'", msg_text(SM_ERROR), err, msg_text(what), path.c_str());
    spool_msg(text);
}

}  // namespace

int formtype_get(const char* sysname, std::string& form_type) {
    std::string path = formtype_file_path();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char rec[FTR_SIZE];
    bool found;
    find_record(fd, sysname, rec, &found);
    ::close(fd);
    form_type = found ? std::string(rec + FTR_FORM, strnlen(rec + FTR_FORM, FTR_FORM_SIZE)) : "<none>";
    return 0;
}

int formtype_store(const char* sysname, const char* form_type) {
    std::string path = formtype_file_path();
    bool existed = access(path.c_str(), F_OK) == 0;
    mode_t old_mask = umask(0);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    umask(old_mask);
    if (fd < 0) {
        if (existed) {
            char text[400];
            std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_FORMTYPE_ACCESS), path.c_str());
            spool_msg(text);
        }
        return -1;
    }
    int rc = -1;
    if (flock(fd, LOCK_EX) == 0) {
        char rec[FTR_SIZE] = {};
        bool found;
        long index = find_record(fd, sysname, rec, &found);
        if (!found) {
            std::memset(rec, 0, FTR_SIZE);
            std::memcpy(rec + FTR_PRINTER, sysname, strnlen(sysname, FTR_PRINTER_SIZE));
        }
        std::memset(rec + FTR_FORM, 0, FTR_FORM_SIZE);
        const char* text = form_type && form_type[0] ? form_type : "<none>";
        std::memcpy(rec + FTR_FORM, text, strnlen(text, FTR_FORM_SIZE));
        ssize_t w = pwrite(fd, rec, FTR_SIZE, off_t(index) * FTR_SIZE);
        if (w == FTR_SIZE) {
            rc = 0;
            if (!batch_mode) status_show(msg_text(SM_FORMTYPE_CHANGED));
        } else {
            error_text(SM_WRITING, errno, path);
        }
        flock(fd, LOCK_UN);
    } else {
        error_text(SM_WRITING, errno, path);
    }
    ::close(fd);
    return rc;
}
