#include "services/api/call_args.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string api_name(const std::string& text) {
    std::string n = text.substr(0, API_NAME_MAX);
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return n;
}

void split_call(const std::string& text, std::string* proc, std::string* rest) {
    size_t i = 0, n = text.size();
    while (i < n && blank(text[i])) ++i;
    size_t start = i;
    while (i < n && !blank(text[i]) && text[i] != '(') ++i;
    *proc = api_name(text.substr(start, i - start));
    while (i < n && blank(text[i])) ++i;
    *rest = text.substr(i);
}

bool parse_call_args(const std::string& text, std::vector<call_arg>* args) {
    size_t i = 0, n = text.size();
    auto skip = [&] {
        while (i < n && blank(text[i])) ++i;
    };
    skip();
    if (i == n) return true;
    if (text[i] != '(') return false;
    ++i;
    for (;;) {
        skip();
        if (i == n) return true;
        if (text[i] == ')') break;
        call_arg a;
        size_t start = i;
        while (i < n && !blank(text[i]) && text[i] != '[' && text[i] != '=') ++i;
        if (i == start) return false;
        a.name = api_name(text.substr(start, i - start));
        skip();
        if (i < n && text[i] == '[') {
            ++i;
            bool closed = false;
            for (; i < n; ++i) {
                if (text[i] == ']') {
                    closed = true;
                    ++i;
                    break;
                }
                if (blank(text[i])) continue;
                if (text[i] < '0' || text[i] > '9') return false;
                if (a.index > 100000000) return false;
                a.index = a.index * 10 + (text[i] - '0');
            }
            if (!closed) return false;
            skip();
        }
        if (i == n || text[i] != '=') return false;
        ++i;
        skip();
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            char q = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        a.value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                a.value += text[i++];
            }
            if (!closed) return false;
            skip();
            if (i < n && text[i] != ',' && text[i] != ')') return false;
        } else {
            while (i < n && text[i] != ',' && text[i] != ')') a.value += text[i++];
        }
        args->push_back(a);
        if (i == n) return true;
        if (text[i] == ')') break;
        ++i;  // the comma
    }
    ++i;  // the closing parenthesis
    skip();
    return i == n;
}
