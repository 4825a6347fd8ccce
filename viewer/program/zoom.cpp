/*
 * Writes the zoom stylesheet and remembers the chosen zoom per report width. Each sheet is made
 * afresh from the_view.xsl_copy, so successive changes do not pile up. zoom_sheet_restore loads
 * the saved zoom once and applies it, later changes go through zoom_sheet_apply or
 * zoom_sheet_hold_heading, and zoom_sheet_destroy saves the last applied zoom and deletes the
 * sheet. The state they share is the_view.zoom.
 */
#include "viewer/program/zoom.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"
#include "viewer/program/run_state.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

const char* const saved_zoom_key = "Software\\TALVEX\\LEAFSCOPEINIT\\ZOOM";

// 75 passes, 73 and 155 do not. 200 stands apart from the range because zoom_sheet_apply takes it
// as page width, not as a factor.
bool is_zoom_value(int z) { return z == 200 || (z >= 50 && z <= 150 && z % 5 == 0); }

namespace {
void make_path() {
    zoom_sheet& z = the_view.zoom;
    // Built once and then kept, so the work folder and run id must be set before the first sheet
    // is written.
    if (z.path.empty()) z.path = the_view.work_folder + "/" + the_view.run_id + "zoom.xsl";
}

bool basic_report() { return the_view.report_kind == 1; }

// Reads bytes into text until it ends with the tail; false at the end of the file.
bool read_until(std::FILE* f, std::string& text, const char* tail) {
    // Reading goes on where the previous call stopped, which lets setZoom split the source into
    // head, style and an unread rest. The tail itself ends up in the text.
    for (int c; (c = std::getc(f)) != EOF;) {
        text += static_cast<char>(c);
        if (ends_with_nocase(text, tail)) return true;
    }
    return false;
}

std::string zoom_property(int z) {
    std::string d = std::to_string(z);
    // 75 gives "zoom: 0.75;" and 125 gives "zoom: 1.25;". The split relies on values of two or
    // three digits.
    if (d.size() == 2) return "zoom: 0." + d + ";";
    return std::string("zoom: ") + d[0] + "." + d.substr(1) + ";";
}
}  // namespace

void setZoom(int zoom, const std::string& source, const std::string& target, std::string& error) {
    error.clear();
    if (zoom == 0 || source.empty() || target.empty()) return void(error = "Can't create zoom-xsl file. (setzoom-1)");
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return void(error = "Can't open file " + source + ". (setZoom)");
    std::string head, style;
    if (!read_until(in, head, "<style>")) error = "Can't create zoom-xsl file. (setzoom-2";
    else if (!read_until(in, style, "</style>")) error = "Can't create zoom-xsl file. setzoom-3";
    // From here the error text also steers the flow: each step runs only while it is empty, and
    // one exit closes the input before the target is touched.
    int media = error.empty() ? find_str_nocase(style, "@media screen") : -1;
    int body = -1, brace = -1;
    if (error.empty() && media < 0) error = "Can't create zoom-xsl file. setzoom-4";
    if (error.empty()) {
        // 13 is the length of "@media screen". In "@media screen { body {" the search starts at 13
        // and finds "body" 3 further on, so body is 16.
        int b = find_str_nocase(style.substr(media + 13), "body");
        if (b < 0) error = "Can't create zoom-xsl file. (setzoom-5)";
        else body = media + 13 + b;
    }
    if (error.empty()) {
        // Starting after the word "body" skips the brace that opens the media block; in the same
        // example the brace found is at 21.
        size_t p = style.find('{', body + 4);
        if (p == std::string::npos) error = "Can't create zoom-xsl file. (setzoom-6)";
        else brace = static_cast<int>(p);
    }
    if (!error.empty()) return void(std::fclose(in));
    // O_NOFOLLOW makes the open fail if the target is a symbolic link, and a newly created file is
    // open to its owner only.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        // When fdopen fails the descriptor is still ours to close; after success fclose closes it.
        if (fd >= 0) ::close(fd);
        std::fclose(in);
        return void(error = "Can't create file " + target + ". (setZoom)");
    }
    std::string text = head + style.substr(0, brace + 1) + zoom_property(zoom) + style.substr(brace + 1);
    std::fwrite(text.data(), 1, text.size(), out);
    char buf[100];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    std::fclose(out);
}

void zoom_sheet_apply(int zoom, std::string& error) {
    error.clear();
    if (!is_zoom_value(zoom)) return void(error = "Can't create zoom xsl file.");
    make_path();
    zoom_sheet& z = the_view.zoom;
    ::unlink(z.path.c_str());
    if (zoom != 200) setZoom(zoom, the_view.xsl_copy, z.path, error);
    else if (basic_report()) setPageWidthForBasicXml(the_view.xsl_copy, z.path, error);
    else setPageWidthForFullXml(the_view.xsl_copy, z.path, error);
    // Recorded only after success, so a failed change keeps the former zoom and heading state.
    if (error.empty()) z.current = zoom, z.hold_heading = 0;
}

void zoom_sheet_hold_heading(std::string& error) {
    error.clear();
    make_path();
    zoom_sheet& z = the_view.zoom;
    ::unlink(z.path.c_str());
    if (basic_report()) setHoldHeadingForBasicXml(the_view.xsl_copy, z.path, error);
    else setHoldHeadingForFullXml(the_view.xsl_copy, z.path, error);
    // The current zoom is left alone, so zoom_sheet_destroy still saves the last one applied.
    if (error.empty()) z.hold_heading = 1;
}

void zoom_sheet_load(int width) {
    if (width <= 0) return;
    std::string name = std::to_string(width), text;
    if (read_reg_string(ks_root::current_user, saved_zoom_key, name, text) != 0) {
        // A width without a readable entry gets "100" stored, and default_zoom stays as it was.
        create_reg_string(ks_root::current_user, saved_zoom_key, name, "100");
        return;
    }
    int z = std::atoi(text.c_str());
    // Stored text that is no permitted zoom, such as "73" or "abc" (read as 0), is ignored.
    if (is_zoom_value(z)) the_view.zoom.default_zoom = z;
}

int zoom_sheet_save(int width, int zoom) {
    if (width <= 0 || !is_zoom_value(zoom)) return width;
    return write_reg_string(ks_root::current_user, saved_zoom_key, std::to_string(width), std::to_string(zoom));
}

void zoom_sheet_restore(int width, std::string& error) {
    error.clear();
    zoom_sheet& z = the_view.zoom;
    if (!the_view.zoom_loaded) {
        zoom_sheet_load(width);
        the_view.zoom_loaded = 1;
    }
    zoom_sheet_apply(z.default_zoom, error);
    // Page width can fail where a plain factor works, so 100 is tried instead. Changing
    // default_zoom as well keeps later restores from trying 200 again.
    if (!error.empty() && z.default_zoom == 200) {
        z.default_zoom = 100;
        zoom_sheet_apply(100, error);
    }
}

void zoom_sheet_destroy() {
    zoom_sheet& z = the_view.zoom;
    zoom_sheet_save(the_view.stylesheet_width, z.current);
    if (!z.path.empty()) ::unlink(z.path.c_str());
}
