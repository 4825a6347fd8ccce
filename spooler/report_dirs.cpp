// The list of report directories.
#include "spooler/report_dirs.h"

#include <sys/stat.h>

#include <cstdlib>

std::vector<std::string> report_dir_list;
std::string start_dir;

void report_dirs(const char* command_line_dir) {
    report_dir_list.clear();
    if (command_line_dir && command_line_dir[0]) {
        report_dir_list.emplace_back(command_line_dir);
        return;
    }
    const char* main_dir = std::getenv("REPORTDIR");
    if (!main_dir || !main_dir[0]) main_dir = std::getenv("SPOOLDIR");
    std::string first;
    if (main_dir && main_dir[0]) {
        first = main_dir;
    } else {
        struct stat st;
        first = start_dir;
        if (::stat("reports", &st) == 0 && S_ISDIR(st.st_mode)) first += "/reports";
    }
    size_t lead = first.find_first_not_of(' ');
    report_dir_list.push_back(lead == std::string::npos ? std::string() : first.substr(lead));
    const char* alt = std::getenv("ALTREPORTDIRS");
    if (!alt || !alt[0]) return;
    std::string v = alt;
    size_t i = 0;
    auto ends = [](unsigned char c) { return c < '!' || c == ';' || c == ','; };
    while (i < v.size()) {
        while (i < v.size() && v[i] == ' ') i++;
        if (i >= v.size()) break;
        size_t start = i;
        while (i < v.size() && !ends(static_cast<unsigned char>(v[i]))) i++;
        report_dir_list.push_back(v.substr(start, i - start));
        if (i < v.size()) i++;  // the separator
    }
}
