#include "services/api/args.h"

std::vector<std::string> split_args(const char* text) {
    std::vector<std::string> words;
    if (!text) return words;
    std::string word;
    bool in_word = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '\t') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '"' || c == '\'') {
            in_word = true;
            for (++p; *p && *p != c; ++p) word += *p;
            if (!*p) break;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}
