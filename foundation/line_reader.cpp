#include "foundation/line_reader.h"

line_reader::line_reader(const char* path, size_t max_chars) : f_(std::fopen(path, "rb")), max_(max_chars) {}

line_reader::~line_reader() {
    if (f_) std::fclose(f_);
}

line_reader::line_reader(line_reader&& other) noexcept : f_(other.f_), max_(other.max_) { other.f_ = nullptr; }

bool line_reader::next(std::string& line) {
    if (!f_) return false;
    for (;;) {
        line.clear();
        bool too_long = false;
        int c;
        while ((c = std::getc(f_)) != EOF && c != '\n') {
            if (line.size() < max_ + 1)
                line.push_back(static_cast<char>(c));
            else
                too_long = true;
        }
        if (c == EOF && line.empty() && !too_long) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (too_long || line.size() > max_) {
            if (c == EOF) return false;
            continue;  // skip the overlong line whole
        }
        return true;
    }
}
