#include "shell/viewer/spoolkeeper/job_info.h"

#include "viewer/common/util.h"

#include <cstdio>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

bool GetTitleFromXmlFile(const std::string& path, std::string& title, std::string& error) {
    error.clear();
    title.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "Can't find file(" + path + "). Method(GetTitleFromXmlFile)";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        error = "Can't open file(" + path + "). Method(GetTitleFromXmlFile)";
        return false;
    }
    std::string text;
    char line[512];
    int stage = 0;
    size_t start = 0;
    bool found = false;
    while (text.size() <= 2048 && std::fgets(line, sizeof line, f)) {
        text += line;
        if (stage == 0) {
            if (find_str_nocase(text, "<report_info>") >= 0) stage = 1;
        } else if (stage == 1) {
            int at = find_str_nocase(text, "<title>");
            if (at >= 0) {
                start = static_cast<size_t>(at) + 7;
                stage = 2;
            }
        } else {
            // the last "</title>" of what has been gathered; the search ends with this line
            size_t end = std::string::npos;
            for (size_t from = start; from < text.size();) {
                int at = find_str_nocase(text.substr(from), "</title>");
                if (at < 0) break;
                end = from + static_cast<size_t>(at);
                from = end + 1;
            }
            if (end != std::string::npos) {
                title = text.substr(start, end - start);
                found = true;
            }
            break;
        }
    }
    std::fclose(f);
    return found;
}

std::string job_info_path(const std::string& xsl) {
    if (xsl.size() >= 4 && strcasecmp(xsl.c_str() + xsl.size() - 4, ".xsl") == 0)
        return xsl.substr(0, xsl.size() - 3) + "info";
    return xsl + "info";
}

bool write_job_info(const std::string& path, const std::string& title) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "Title: %s", title.c_str());
    std::fclose(f);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}
