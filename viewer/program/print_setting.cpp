#include "viewer/program/print_setting.h"

#include "viewer/common/util.h"

#include <cstdlib>
#include <strings.h>

const char* const print_setting_key = "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING";

namespace {

constexpr ks_root user = ks_root::current_user;
const char* const preview_key_name = "PrintPreviewSetting";
const char* const browser_page_setup_key = "Software\\Microsoft\\Internet Explorer\\PageSetup";

std::string bounded(const std::string& text, size_t width) { return text.substr(0, width - 1); }

void set_if_given(std::string& field, const std::string& text) {
    if (!text.empty()) field = bounded(text, 80);
}

std::string sub_key(const char* kind, const std::string& name) {
    return std::string(print_setting_key) + "\\" + kind + "\\" + name;
}

int read_number(const char* name) {
    std::string v;
    return read_reg_string(user, print_setting_key, name, v) == 0 ? std::atoi(v.c_str()) : 0;
}

}  // namespace

void print_setting_reset(print_setting& s, int inch_units) {
    s.footer.clear();
    s.header.clear();
    s.orientation = 1;
    s.font_name = "Courier New";
    s.font_size = "6.7";
    s.line_height = "1.8";
    s.colour = 0;
    s.page_fit = 2;
    s.unit = inch_units == 1 ? 1 : 0;
    if (s.unit == 1) {
        s.top = s.bottom = "0.393";
        s.left = s.right = "0.492";
    } else {
        s.top = s.bottom = "10.0";
        s.left = s.right = "12.5";
    }
}

void print_setting_init(print_setting& s, int inch_units) {
    s = print_setting();
    s.printer.clear();
    s.busy.clear();
    s.first_page = s.last_page = 0;
    s.page_option = 0;
    s.monitor = 0;
    s.copies = 1;
    s.pages_per_job = 20;
    s.report_queue = 1;
    print_setting_reset(s, inch_units);
}

void print_setting_set_printer(print_setting& s, const char* name) {
    if (name && *name) s.printer = bounded(name, 512);
    else s.printer.clear();
}
void print_setting_set_footer(print_setting& s, const std::string& t) { set_if_given(s.footer, t); }
void print_setting_set_header(print_setting& s, const std::string& t) { set_if_given(s.header, t); }
void print_setting_set_font_name(print_setting& s, const std::string& t) { set_if_given(s.font_name, t); }
void print_setting_set_font_size(print_setting& s, const std::string& t) { set_if_given(s.font_size, t); }
void print_setting_set_line_height(print_setting& s, const std::string& t) { set_if_given(s.line_height, t); }
void print_setting_set_margin_top(print_setting& s, const std::string& t) { s.top = bounded(t, 80); }
void print_setting_set_margin_bottom(print_setting& s, const std::string& t) { s.bottom = bounded(t, 80); }
void print_setting_set_margin_left(print_setting& s, const std::string& t) { s.left = bounded(t, 80); }
void print_setting_set_margin_right(print_setting& s, const std::string& t) { s.right = bounded(t, 80); }
void print_setting_set_orientation(print_setting& s, int v) { s.orientation = v == 1 || v == 2 ? v : 1; }
void print_setting_set_unit(print_setting& s, int v) { s.unit = v == 1 ? 1 : 0; }
void print_setting_set_color(print_setting& s, int v) {
    if (v == 0 || v == 1) s.colour = v;
}
void print_setting_set_fit_page(print_setting& s, int v) { s.page_fit = v; }
void print_setting_set_page_option(print_setting& s, int v) {
    if (v >= 0 && v <= 2) s.page_option = v;
}
void print_setting_set_pages_per_job(print_setting& s, int v) {
    if (v >= 0) s.pages_per_job = v;
}
void print_setting_set_from_page(print_setting& s, int v) {
    if (v >= 0) s.first_page = v;
}
void print_setting_set_to_page(print_setting& s, int v) {
    if (v >= 0) s.last_page = v;
}
void print_setting_set_copies(print_setting& s, int v) { s.copies = v <= 0 ? 1 : v; }
void print_setting_set_monitor_flag(print_setting& s, int v) { s.monitor = v; }
void print_setting_set_queue_flag(print_setting& s, int v) { s.report_queue = v; }
void print_setting_set_busy(print_setting& s, const char* text) {
    if (text) s.busy = bounded(text, 512);
    else s.busy.clear();
}

std::string printer_key_name(const std::string& printer) {
    std::string out = printer;
    for (char& c : out)
        if (c == '\\') c = ' ';
    return out;
}

int read_print_setting_key(const std::string& key, print_setting& s) {
    if (key.empty() || open_reg_key_check(user, key) != 0) return -1;
    std::string v;
    auto get = [&](const char* name) { return read_reg_string(user, key, name, v) == 0; };
    if (get("Footer")) print_setting_set_footer(s, v);
    if (get("Header")) print_setting_set_header(s, v);
    if (get("Margin_Top")) print_setting_set_margin_top(s, v);
    if (get("Margin_Bottom")) print_setting_set_margin_bottom(s, v);
    if (get("Margin_Left")) print_setting_set_margin_left(s, v);
    if (get("Margin_Right")) print_setting_set_margin_right(s, v);
    if (get("Orientation")) print_setting_set_orientation(s, std::atoi(v.c_str()));
    if (get("FontName")) print_setting_set_font_name(s, v);
    if (get("FontSize")) print_setting_set_font_size(s, v);
    if (get("LineHeight")) print_setting_set_line_height(s, v);
    if (get("Unit")) print_setting_set_unit(s, v == "1" ? 1 : 0);
    if (get("ColorPrinting")) print_setting_set_color(s, v == "1" ? 1 : 0);
    if (get("FitPage")) print_setting_set_fit_page(s, std::atoi(v.c_str()));
    return 0;
}

int write_print_setting_key(const std::string& key, const print_setting& s) {
    if (key.empty()) return -1;
    const std::pair<const char*, std::string> values[] = {
        {"Footer", s.footer},
        {"Header", s.header},
        {"Margin_Top", s.top},
        {"Margin_Bottom", s.bottom},
        {"Margin_Left", s.left},
        {"Margin_Right", s.right},
        {"Orientation", s.orientation == 2 ? "2" : "1"},
        {"FontName", s.font_name},
        {"FontSize", s.font_size},
        {"LineHeight", s.line_height},
        {"Unit", s.unit == 1 ? "1" : "0"},
        {"ColorPrinting", s.colour == 1 ? "1" : "0"},
        {"FitPage", std::to_string(s.page_fit)},
    };
    int rc = -1;
    for (const auto& [name, text] : values) rc = create_reg_string(user, key, name, text);
    return rc;
}

int load_print_setting(const std::string& report, const std::string& printer, int width, print_setting& s,
                       std::string& key_out) {
    print_setting_set_page_option(s, get_page_option());
    print_setting_set_pages_per_job(s, get_pages_per_job());
    print_setting_set_monitor_flag(s, get_monitor_flag());
    print_setting_set_queue_flag(s, get_report_queue_flag());
    key_out.clear();
    if (!report.empty()) {
        key_out = sub_key("ReportDefault", report);
        if (read_print_setting_key(key_out, s) == 0) return 1;
    }
    if (!printer.empty()) {
        key_out = sub_key("PrinterDefault", printer_key_name(printer));
        if (read_print_setting_key(key_out, s) == 0) return 2;
    }
    if (width > 0) {
        key_out = sub_key("WidthDefault", std::to_string(width));
        if (read_print_setting_key(key_out, s) == 0) return 3;
    }
    return -1;
}

void save_print_setting(const std::string& report, const std::string& printer, int width, const print_setting& s) {
    set_page_option(s.page_option);
    set_pages_per_job(s.pages_per_job);
    if (!report.empty()) write_print_setting_key(sub_key("ReportDefault", report), s);
    else if (!printer.empty()) write_print_setting_key(sub_key("PrinterDefault", printer_key_name(printer)), s);
    else if (width > 0) write_print_setting_key(sub_key("WidthDefault", std::to_string(width)), s);
}

int get_page_option() { return read_number("PageOption"); }
void set_page_option(int v) {
    if (v >= 0 && v <= 2) create_reg_string(user, print_setting_key, "PageOption", std::to_string(v));
}
int get_pages_per_job() { return read_number("NumPagePerJob"); }
void set_pages_per_job(int v) {
    if (v > 0) create_reg_string(user, print_setting_key, "NumPagePerJob", std::to_string(v));
}
int get_monitor_flag() {
    std::string v;
    return read_reg_string(user, print_setting_key, "MonitorFlag", v) == 0 && strcasecmp(v.c_str(), "1") == 0;
}
void set_monitor_flag(int v) { create_reg_string(user, print_setting_key, "MonitorFlag", v ? "1" : "0"); }
int get_report_queue_flag() {
    std::string v;
    return !(read_reg_string(user, print_setting_key, "ReportQueueFlag", v) == 0 && strcasecmp(v.c_str(), "0") == 0);
}
void set_report_queue_flag(int v) { create_reg_string(user, print_setting_key, "ReportQueueFlag", v ? "1" : "0"); }

void save_preview_page_setup(const preview_page_setup& p) {
    const std::string key = std::string(print_setting_key) + "\\" + preview_key_name;
    const std::pair<const char*, const std::string*> values[] = {
        {"Footer", &p.footer},         {"Header", &p.header},           {"Margin_Top", &p.top},
        {"Margin_Bottom", &p.bottom}, {"Margin_Left", &p.left},        {"Margin_Right", &p.right},
    };
    for (const auto& [name, text] : values)
        if (!text->empty()) create_reg_string(user, key, name, *text);
}

void restore_preview_page_setup() {
    const std::string key = std::string(print_setting_key) + "\\" + preview_key_name;
    if (open_reg_key_check(user, key) != 0) return;
    const std::pair<const char*, const char*> values[] = {
        {"Footer", "footer"},           {"Header", "header"},           {"Margin_Top", "margin_top"},
        {"Margin_Bottom", "margin_bottom"}, {"Margin_Right", "margin_right"}, {"Margin_Left", "margin_left"},
    };
    for (const auto& [from, to] : values) {
        std::string v;
        if (read_reg_string(user, key, from, v) == 0 && !v.empty()) write_reg_string(user, browser_page_setup_key, to, v);
    }
    delete_reg_tree(user, key);
}
