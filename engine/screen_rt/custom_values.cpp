// A field's customised ALLOWED or DISALLOWED list: the list text of its customisation entry,
// checked against an entered value, and its description for messages and help lines.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/msg.h"

namespace {

// One value of the list at p: quoted (the quote doubled stands for itself) or bare, up to '#',
// ',' or the end with trailing blanks removed; at most 511 characters.
std::string list_value(const char*& p) {
    std::string v;
    if (*p == '\'' || *p == '"') {
        char q = *p++;
        for (; *p; ++p) {
            if (*p == q) {
                if (p[1] != q) {
                    ++p;
                    break;
                }
                ++p;
            }
            v += *p;
        }
    } else {
        while (*p && *p != '#' && *p != ',') v += *p++;
        while (!v.empty() && (unsigned char)v.back() <= ' ') v.pop_back();
    }
    if (v.size() > 511) v.resize(511);
    return v;
}

void skip_blanks(const char*& p) {
    while (*p && (unsigned char)*p <= ' ') ++p;
}

// An item's value as the field's kind of number; 0 when it does not convert.
double item_number(const std::string& v, int type) {
    switch (type) {
        case 'D': {
            int day = date_from_text(v.c_str());
            return day > 0 ? day : 0;
        }
        case 'T': {
            int t = time_parse(v.c_str());
            return t > 0 ? t : 0;
        }
        case 'J':
        case 'L': {
            int64_t t = datetime_parse(v.c_str());
            return t > 0 ? double(t) : 0;
        }
        default: {
            double n = 0;
            uint16_t size;
            return parse_number(v.c_str(), &n, &size) == 0 ? n : 0;
        }
    }
}

// -1, 0 or 1: the entered value against an item's value.
int compare(const void* value, uint16_t size, const std::string& item, int type) {
    if (fld_is_number(size)) {
        double a = *static_cast<const double*>(value), b = item_number(item, type);
        return std::fabs(a - b) < 2e-8 ? 0 : a < b ? -1 : 1;
    }
    expr_stack.top = -1;
    expr_push_double(value, size);
    expr_push_value(item.data(), uint16_t(item.size()), 'A');
    int r = expr_compare(CMP_EQUAL) ? 0 : -1;
    if (r) {
        expr_stack.top = -1;
        expr_push_double(value, size);
        expr_push_value(item.data(), uint16_t(item.size()), 'A');
        r = expr_compare(CMP_GREATER) ? 1 : -1;
    }
    expr_stack.top = -1;
    return r;
}

}  // namespace

int custom_list_message(const acc_desc* d, char* buffer, int size) {
    static char own[100];
    char* out = buffer ? buffer : own;
    if (!buffer) size = sizeof own;
    const custom_entry* e = d->custom;
    if (!e || !e->run || !(e->flags & (CF_ALLOWED | CF_DISALLOWED))) return 0;
    int n = std::snprintf(out, size_t(size), "%s", (e->flags & CF_ALLOWED) ? "Allowed: " : "Disallowed: ");
    char quote = 0;
    const char* p = e->run;
    for (; *p && n < size - 5; ++p) {
        if (quote) {
            if (*p == quote && p[1] == quote) ++p;
            else if (*p == quote) quote = 0;
            out[n++] = *p;
        } else if (*p == '#') {
            if (n + 2 >= size - 5) break;
            out[n++] = '-';
            out[n++] = '>';
        } else {
            if (*p == '\'' || *p == '"') quote = *p;
            out[n++] = *p;
        }
    }
    out[n] = 0;
    if (*p) n += std::snprintf(out + n, size_t(size - n), " ...");
    if (!buffer) msg_printf("%s", own);
    return n;
}

int check_custom_list(acc_desc* d, const void* value, uint16_t size, int show) {
    custom_entry* e = d->custom;
    if (!e || !e->run || !(e->flags & (CF_ALLOWED | CF_DISALLOWED))) return 1;
    int type = op_table_base[get_be24(d->rec + ACD_FIELD) + FD_TYPE];
    if (!fld_is_number(size)) type = 'A';
    bool matched = false;
    const char* p = e->run;
    for (;;) {
        skip_blanks(p);
        std::string low = list_value(p), high;
        skip_blanks(p);
        bool range = *p == '#';
        if (range) {
            ++p;
            skip_blanks(p);
            high = list_value(p);
            skip_blanks(p);
        }
        if (*p && *p != ',') {
            msg_printf("Invalid custom allowed/disallowed list - ignoring");
            e->flags &= ~uint32_t(CF_ALLOWED | CF_DISALLOWED);
            return 1;
        }
        if (!matched) {
            matched = range ? compare(value, size, low, type) >= 0 && compare(value, size, high, type) <= 0
                            : compare(value, size, low, type) == 0;
        }
        if (!*p) break;
        ++p;
    }
    bool valid = (e->flags & CF_ALLOWED) ? matched : !matched;
    if (!valid && show) custom_list_message(d, nullptr, 0);
    return valid ? 1 : 0;
}

int custom_default_text(const custom_entry* e, char* buffer, int size, const acc_desc* d) {
    buffer[0] = 0;
    if (!e || !e->default_text || size <= 0) return 0;
    if (!(e->flags & CF_DEFAULT_REF)) {
        std::snprintf(buffer, size_t(size), "%s", e->default_text);
        return int(std::strlen(buffer));
    }
    std::string word = e->default_text;
    if (word == "login-id") {
        std::snprintf(buffer, size_t(size), "%s", login_name);
        return int(std::strlen(buffer));
    }
    if (word == "today") {
        int type = d ? op_table_base[get_be24(d->rec + ACD_FIELD) + FD_TYPE] : 'D';
        double now = double(time(nullptr));
        char out[64] = "";
        if ((type == 'J' || type == 'L') && size >= 21) fmt_by_type(out, &now, 0x4000, uint16_t(type), 0);
        else if (size >= 12) {
            double day = std::floor(now / 86400) + 25567;
            fmt_by_type(out, &day, 0x4000, 'D', 0);
        }
        std::snprintf(buffer, size_t(size), "%s", out);
        return int(std::strlen(buffer));
    }
    uint32_t object;
    int subscript;
    uint32_t fld = custom_field_ref(word.c_str(), &object, &subscript);
    if (!fld) {
        msg_printf("%s %s", msg_text(10083), word.c_str());
        return -1;
    }
    const unsigned char* f = op_table_base + fld;
    bool local = get_be16(f + FD_DICT) == DICT_LOCAL;
    if (local ? !(cur_frame && cur_frame->locals) : !get_be24(f + FD_STORAGE)) return 0;
    unsigned char* addr = field_addr_sub(nullptr, fld, object ? op_table_base + object : nullptr, 0, subscript);
    uint16_t fsize = get_be16(f + FD_SIZEWORD) & 0x7FFF;
    char out[1100];
    int n = fmt_field(out, addr, fsize, f[FD_TYPE]);
    if (n < 0) n = 0;
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, out, size_t(n));
    buffer[n] = 0;
    return n;
}

int default_trigger(acc_desc* d, char* text, int n, int size) {
    custom_list* list = screen_custom_list();
    if (!list || n < 0 || size < 2 || !trigger_for_field(list, CF_BEFORE_ACCEPT, d->op)) return n;
    // The trigger sees the default as the field's value, in a buffer of the field's width.
    int length = n > d->width ? n : d->width;
    if (length > size - 1) length = size - 1;
    if (n < length) std::memset(text + n, ' ', size_t(length - n));
    text[length] = 0;
    run_field_trigger(list, CF_BEFORE_ACCEPT, d->op, text, length);
    // What a trigger program handed back became the entry's default, and wins.
    const custom_entry* e = d->custom;
    if (!e || !e->default_text || !*e->default_text || (e->flags & CF_DEFAULT_REF)) {
        text[n] = 0;
        return n;
    }
    n = custom_default_text(e, text, size, d);
    if (n >= 0 && d->rec[ACD_FILL] >= 32) n = fill_justify(d, text, n);
    return n;
}
