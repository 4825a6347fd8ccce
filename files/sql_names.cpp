// Table, column, index and placeholder names.
#include "files/sql_build.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

std::string keep_name_chars(const std::string& s) {
    std::string r;
    for (char c : s)
        if (name_char(c)) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool cwd_read = false;
std::string cwd_schema;

const std::string& schema_of_cwd() {
    if (!cwd_read) {
        char b[4096];
        std::string d = getcwd(b, sizeof b) ? b : "";
        while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.pop_back();
        size_t s = d.find_last_of("/\\");
        cwd_schema = s == std::string::npos ? d : d.substr(s + 1);
        cwd_read = true;
    }
    return cwd_schema;
}

}  // namespace

void sql_forget_cwd_schema() { cwd_read = false; }

const char* sql_table_name(const char* path) {
    static std::string out;
    std::string p = path ? path : "";
    out.clear();
    size_t mark = p.find_first_of(":!");
    if (mark != std::string::npos) {
        std::string prefix = p.substr(0, mark);
        if (prefix.size() > 1) out = keep_name_chars(prefix) + ":";
        p = p.substr(mark + 1);
    }
    size_t sep = p.find_last_of("/\\");
    std::string base, schema;
    if (sep == std::string::npos) {
        base = p;
        schema = schema_of_cwd();
    } else {
        base = p.substr(sep + 1);
        std::string dir = p.substr(0, sep);
        size_t s2 = dir.find_last_of("/\\");
        schema = s2 == std::string::npos ? dir : dir.substr(s2 + 1);
    }
    schema = keep_name_chars(schema);
    out += schema;
    if (schema == "tmp" || schema == "temp")
        out += "_";
    else if (!out.empty())
        out += ".";
    for (char& c : base)
        if (c == '.') c = '_';
    out += keep_name_chars(base);
    return out.c_str();
}

const char* sql_column_name(const sql_field_ref& f, int occurrence) {
    static char out[96];
    char suffix[16] = "";
    if (f.occurs >= 2) std::snprintf(suffix, sizeof suffix, "_%d", occurrence);
    // A column of its own keeps, as a table name does, only letters, digits, '_', '$' and
    // '#' ('-' becoming '_'): nothing else of it can reach a statement.
    std::string c;
    for (const char* p = f.column; p && *p; ++p)
        if (*p == '-') c += '_';
        else if (name_char(*p)) c += *p;
    if (!c.empty()) {
        std::snprintf(out, sizeof out, "%.60s%s", c.c_str(), suffix);
    } else if (f.field_number > 0) {
        std::snprintf(out, sizeof out, "f_%d%s", f.field_number, suffix);
    } else {
        std::snprintf(out, sizeof out, "f%d%s", f.position, suffix);
    }
    return out;
}

const char* sql_placeholder(int n) {
    static char out[16];
    std::snprintf(out, sizeof out, ":%d", n);
    return out;
}

std::string sql_index_name(const char* table, int k) {
    return std::string(table).substr(0, 39) + static_cast<char>('A' - 1 + k);
}

std::string sql_hint_index_name(const char* table, int key_no) {
    std::string t = table;
    size_t dot = t.find('.');
    if (dot != std::string::npos) t = t.substr(dot + 1);
    return t.substr(0, 39) + static_cast<char>('a' - 1 + key_no);
}
