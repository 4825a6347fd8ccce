#include "viewer/common/text_file.h"

namespace {
constexpr size_t line_buffer = 2048;

std::string with_path(const char* text, const std::string& path) {
    std::string out = text;
    size_t p = out.find("%s");
    if (p != std::string::npos) out.replace(p, 2, path);
    return out;
}
}  // namespace

text_in::text_in(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {}

text_in::~text_in() {
    if (f_) std::fclose(f_);
}

bool text_in::next(std::string& piece) {
    piece.clear();
    int c;
    while (piece.size() < line_buffer - 1 && (c = std::fgetc(f_)) != EOF) {
        if (c == '\r') {
            int d = std::fgetc(f_);
            if (d == '\n') c = '\n';
            else if (d != EOF) std::ungetc(d, f_);
        }
        piece += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !piece.empty();
}

text_out::text_out(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {}

void text_out::put(const std::string& text) {
    for (char c : text) {
        if (c == '\n') std::fputc('\r', f_);
        std::fputc(c, f_);
    }
    if (!text.empty()) last_ = text.back();
}

void text_out::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void copy_text_lines(const std::string& destination, const std::string& source, const text_copy_texts& texts,
                     std::string& error) {
    error.clear();
    if (source.empty()) return void(error = texts.no_source);
    if (destination.empty()) return void(error = texts.no_destination);
    text_in in(source);
    if (!in.ok()) return void(error = with_path(texts.cannot_read, source));
    text_out out(destination);
    if (!out.ok()) return void(error = with_path(texts.cannot_create, destination));
    std::string piece;
    while (in.next(piece)) out.put(piece);
}
