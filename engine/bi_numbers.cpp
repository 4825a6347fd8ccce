// Built-ins of numbers: arithmetic and bit functions, conversions between numbers and texts
// (str, fstr, zstr, val, valid_number, format_picture), and the functions that describe a field
// rather than its value (size_of, occurrence, smallest_increment, max_value, min_value,
// sum_array, get_field_value).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/bi_call.h"
#include "engine/bi_families.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/select.h"

namespace {

using namespace bi_call;


constexpr uint32_t COLUMN_REF = 0x800000;  // a field reference naming a SELECT's column operand
constexpr size_t TEXT_LIMIT = 8000;        // longest text result (the arena's size)

// --- The stack ---------------------------------------------------------------------------------

// Slot of argument i (from 0) of a call with argc arguments; the result goes to argument 0.

// The text argument i and its length.
const char* text_arg(int argc, int i, size_t* length) {
    int s = slot(argc, i);
    if (s < 0 || fld_is_number(expr_stack.size[s]) || !expr_stack.value[s].text) {
        *length = 0;
        return "";
    }
    *length = expr_stack.size[s];
    return expr_stack.value[s].text;
}

// A number that keeps the size word and type letter of the first argument.
void result_kept(int argc, double value) {
    int s = result_slot(argc);
    expr_stack.value[s].number = value;
}

void result_text(int argc, const char* text, size_t length, uint16_t type = 'A') {
    int s = result_slot(argc);
    expr_stack.value[s].text = text;
    expr_stack.size[s] = static_cast<uint16_t>(length);
    expr_stack.type[s] = type;
}

// A text copied into the arena.
void result_copy(int argc, const char* text, size_t length) {
    char* t = tmp_alloc(length ? length : 1);
    std::memcpy(t, text, length);
    result_text(argc, t, length);
}

// --- Arithmetic and bits -----------------------------------------------------------------------

// Operands of the bit functions: rounded, taken as 32-bit integers.
uint32_t bits(int argc, int i) { return static_cast<uint32_t>(round_long(number_arg(argc, i))); }

double signed_bits(uint32_t v) { return static_cast<double>(static_cast<int32_t>(v)); }

void bi_bits(int code, int argc) {
    uint32_t x = bits(argc, 0);
    switch (code) {
        case BI_A_AND: result_kept(argc, signed_bits(x & bits(argc, 1))); break;
        case BI_A_OR: result_kept(argc, signed_bits(x | bits(argc, 1))); break;
        case BI_A_NOT: result_kept(argc, signed_bits(~x)); break;
        default: break;
    }
}

void bi_l_shift(int, int argc) { result_kept(argc, signed_bits(bits(argc, 0) << (bits(argc, 1) & 31))); }

// x taken as unsigned: the result is never negative.
void bi_r_shift(int, int argc) { result_kept(argc, static_cast<double>(bits(argc, 0) >> (bits(argc, 1) & 31))); }

// The bounds within which a fraction counts as a whole unit.
constexpr double WHOLE = 0.99999999;

void bi_arith(int code, int argc) {
    double x = number_arg(argc, 0);
    switch (code) {
        case BI_ABS: result_kept(argc, x < 0 ? -x : x); break;
        case BI_SQUARE_ROOT: result_kept(argc, x < 0 ? 0.0 : std::sqrt(x)); break;
        case BI_SIN: result_kept(argc, std::sin(x)); break;
        case BI_COS: result_kept(argc, std::cos(x)); break;
        case BI_TAN: result_kept(argc, std::tan(x)); break;
        case BI_FRACTION: {
            double f = x - std::trunc(x);
            result_kept(argc, f < -WHOLE || f > WHOLE ? 0.0 : f);
            break;
        }
        case BI_INTEGER: {
            double whole = std::trunc(x);
            if (std::fabs(x - whole) >= WHOLE) whole += x < 0 ? -1 : 1;
            result_kept(argc, whole);
            break;
        }
        case BI_SIGN_OF: result_number(argc, x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0, 0x4420); break;
        default: break;
    }
}

void bi_power_of(int, int argc) {
    double b = number_arg(argc, 0), e = number_arg(argc, 1);
    double r;
    if (b == 0 && e <= 0)
        r = 0;
    else if (b < 0 && e != std::trunc(e))
        r = 0;
    else
        r = std::pow(b, e);
    result_kept(argc, r);
}

void bi_random(int, int argc) {
    int32_t seed = round_long(number_arg(argc, 0));
    if (seed & 0xFFFF) std::srand(static_cast<unsigned>(seed & 0xFFFF));
    result_number(argc, static_cast<double>(std::rand() & 0x7FFF), FLD_STACK_NUMBER);
}

// The 15-bit colour form with its flag bit: red in the high five bits.
void bi_rgb_to_colour(int, int argc) {
    int32_t c = round_long(number_arg(argc, 0));
    double r = 0;
    if (c >= 0) {
        int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
        r = 0x8000 + (red / 8) * 1024 + (green / 8) * 32 + blue / 8;
    }
    result_kept(argc, r);
}

// --- Numbers and texts -------------------------------------------------------------------------

// Significant decimal digits that a double holds exactly through a round trip.
constexpr int DOUBLE_DIGITS = 15;

void bi_str(int, int argc) {
    double v = number_arg(argc, 0);
    // Eight decimals, fewer where the integer digits leave a double no room for them: digits
    // beyond its precision would show the binary value's noise (1234567890.12 as
    // 1234567890.11999984).
    int integers = 0;
    for (double t = 1, m = std::fabs(v); t <= m && integers < 18; t *= 10) ++integers;
    int decimals = integers + 8 > DOUBLE_DIGITS ? DOUBLE_DIGITS - integers : 8;
    if (decimals < 0) decimals = 0;
    char* out = tmp_alloc(30);
    int n = fmt_by_type(out, &v, static_cast<uint16_t>(0x4640 | decimals), 'N', 0);
    if (n < 0) n = 0;
    int start = 0;
    while (start < n && out[start] == ' ') ++start;
    char point = locale_chars[1] ? locale_chars[1] : '.';
    // Trailing zeros are decimals only in the plain form: the exponent form ends in its exponent.
    if (std::memchr(out + start, point, n - start) && !std::memchr(out + start, 'E', n - start)) {
        while (n > start && out[n - 1] == '0') --n;
        if (n > start && out[n - 1] == point) --n;
    }
    result_text(argc, out + start, n - start);
}

// fstr fills with blanks, zstr with zeros.
void bi_fstr_zstr(int code, int argc) {
    double v = number_arg(argc, 0);
    int32_t digits = round_long(number_arg(argc, 1));
    int32_t decimals = round_long(number_arg(argc, 2));
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    if (decimals < 0) decimals = 0;
    if (digits + decimals > 18) decimals = 18 - digits;
    bool negative = v < 0;
    if (negative) v = -v;
    char* out = tmp_alloc(30);
    uint16_t size = static_cast<uint16_t>(FLD_FLOAT | digits << 5 | decimals);
    int n = fmt_by_type(out, &v, size, 'N', 0);
    if (n < 0) n = 0;
    if (negative) out[n++] = '-';
    if (code == BI_ZSTR)
        for (int i = 0; i < n && out[i] == ' '; ++i) out[i] = '0';
    result_text(argc, out, n);
}

// val gives the number, valid_number whether the text is one.
void bi_val(int code, int argc) {
    size_t length;
    const char* t = text_arg(argc, 0, &length);
    char text[100];
    if (length > 99) length = 99;
    std::memcpy(text, t, length);
    text[length] = 0;
    double value = 0;
    uint16_t size = FLD_STACK_NUMBER;
    if (parse_number(text, &value, &size) != 0) {
        result_number(argc, 0, FLD_STACK_NUMBER);
    } else if (code == BI_VALID_NUM) {
        result_number(argc, 1, FLD_STACK_NUMBER);
    } else {
        result_number(argc, value, size);
    }
}

void bi_format_picture(int, int argc) {
    size_t length;
    const char* p = text_arg(argc, 1, &length);
    char picture[300];
    size_t n = 0;
    for (; n < length && n < sizeof picture - 1 && p[n]; ++n)
        picture[n] = p[n] >= 'A' && p[n] <= 'Z' ? static_cast<char>(p[n] - 'A' + 'a') : p[n];
    while (n > 0 && static_cast<unsigned char>(picture[n - 1]) <= 32) --n;
    picture[n] = 0;

    int s = slot(argc);
    uint16_t type = s >= 0 ? expr_stack.type[s] : 'N';
    bool value_is_number = s >= 0 && fld_is_number(expr_stack.size[s]);
    static const char unknown[] = "?";
    if (picture_compile(picture) < 0) return result_text(argc, unknown, 1);
    if (!fld_is_number(picture_size)) {
        if (value_is_number) return result_text(argc, unknown, 1);
        size_t vlen;
        const char* v = text_arg(argc, 0, &vlen);
        if (vlen > picture_size) vlen = picture_size;
        return result_text(argc, v, vlen);
    }
    if (!value_is_number) return result_text(argc, unknown, 1);
    double v = number_arg(argc, 0);
    char out[512];
    int w = fmt_typed(out, &v, picture_size, picture_code, type);
    if (w < 0) w = 0;
    if (w > static_cast<int>(sizeof out)) w = sizeof out;
    result_copy(argc, out, w);
}

// --- Field information -------------------------------------------------------------------------

}  // namespace

bool (*bi_given_field)(int slot, bi_field_ref* ref) = nullptr;

namespace {

// The field that get_fld_info read last.
struct field_info {
    uint16_t size = 0;       // size word (the ROUNDED flag taken off)
    uint16_t storage = 0;    // bytes of one occurrence
    uint16_t type = 0;       // type letter
    uint16_t occurs = 0;     // occurrences
    unsigned char* address = nullptr;  // data of the first occurrence
};
field_info cur_field;

// The column of the running SELECT that a column operand names: its place in the row.
unsigned char* column_address(uint32_t column) {
    select_ctx* ctx = current_select;
    if (!ctx) fatal_error("Internal error 1 in get_fld_info");
    const unsigned char* c = op_table_base + column;
    uint16_t flags = static_cast<uint16_t>(get_be16(c + SF_FLAGS));
    uint32_t desc = get_be24(c + SF_FIELD);
    if (flags & SI_HOST) return field_addr(nullptr, desc, 0, nullptr);
    const std::vector<sel_item*>* list = nullptr;
    if (flags & SI_EXPRESSION) {
        list = &ctx->expr_items;
    } else {
        uint32_t from = get_be24(c + SF_FROM);
        for (auto& o : ctx->objects)
            if (o->from == from) list = &o->items;
        if (!list) fatal_error("Internal error 2 in get_fld_info");
    }
    for (sel_item* it : *list)
        if (it->entry == column && it->row_offset >= 0) return ctx->row + it->row_offset;
    fatal_error("Internal error 3 in get_fld_info");
}

// Reads the field reference in the stack slot (the stack is not changed).
void get_fld_info(int s, bool address_wanted) {
    bi_field_ref given;
    if (bi_given_field && s >= 0 && bi_given_field(s, &given)) {
        cur_field = {static_cast<uint16_t>(given.size & ~FD_ROUNDED), given.storage, given.type, given.occurs,
                     given.address};
        return;
    }
    double d = s >= 0 ? expr_stack.value[s].number : 0.0;
    uint32_t ref = d > 0 && d < 4294967296.0 ? static_cast<uint32_t>(d) : 0;
    uint32_t desc = ref, column = 0;
    if (ref & COLUMN_REF) {
        column = ref & ~COLUMN_REF;
        desc = get_be24(op_table_base + column + SF_FIELD);
    }
    const unsigned char* f = op_table_base + desc;
    cur_field.size = static_cast<uint16_t>(get_be16(f + FD_SIZEWORD) & ~FD_ROUNDED);
    cur_field.storage = static_cast<uint16_t>(get_be16(f + FD_ELEMENT));
    cur_field.type = f[FD_TYPE];
    cur_field.occurs = static_cast<uint16_t>(get_be16(f + FD_OCCURS));
    if (!column || !address_wanted)
        cur_field.address = field_addr(nullptr, desc, 0, nullptr);
    else
        cur_field.address = column_address(column);
}

void bi_size_of(int, int argc) {
    get_fld_info(slot(argc), false);
    result_number(argc, cur_field.storage, FLD_SHORT_NUMBER);
}

void bi_occurrence(int, int argc) {
    get_fld_info(slot(argc), false);
    result_number(argc, cur_field.occurs, FLD_SHORT_NUMBER);
}

void bi_smallest_increment(int, int argc) {
    get_fld_info(slot(argc), false);
    if (!fld_is_number(cur_field.size)) return result_number(argc, 0, FLD_ONE_DIGIT);
    int d = fld_decimals(cur_field.size);
    result_number(argc, 1 / ten_pow(d), static_cast<uint16_t>(FLD_ONE_DIGIT + d));
}

void bi_max_min_value(int code, int argc) {
    get_fld_info(slot(argc), false);
    bool min = code == BI_MIN_VALUE;
    uint16_t size = cur_field.size;
    if (!fld_is_number(size)) {
        size_t length = size > TEXT_LIMIT ? TEXT_LIMIT : size;
        char* t = tmp_alloc(length ? length : 1);
        std::memset(t, min ? 0 : (locale_chars[4] ? locale_chars[4] : '~'), length);
        return result_text(argc, t, length);
    }
    int decimals = fld_decimals(size);
    double nines = ten_pow(fld_integers(size) + decimals) - 1;
    double v;
    if (min) {
        v = fld_is_signed(size) ? -nines : 0;
    } else {
        switch (cur_field.type) {
            case 'D': v = 65535; break;
            case 'T': v = 86399; break;
            case 'J':
            case 'L': v = 4294080000.0; break;
            default: v = nines; break;
        }
    }
    if (decimals) v /= ten_pow(decimals);
    result_number(argc, v, size);
}

void bi_sum_array(int, int argc) {
    double last_arg = number_arg(argc, 2), first_arg = number_arg(argc, 1);
    int32_t last = last_arg < 1 ? -1 : round_long(last_arg);
    int32_t first = first_arg < 1 ? 1 : round_long(first_arg);
    int s = slot(argc);
    get_fld_info(s, true);
    if (!fld_is_number(cur_field.size)) {
        // The occurrences of a text hold no numbers to add.
        return result_number(argc, 0, FLD_STACK_NUMBER);
    }
    if (last > cur_field.occurs) last = cur_field.occurs;
    unsigned char* at = cur_field.address;
    if (first > 1 && first <= last) at += static_cast<size_t>(cur_field.storage) * (first - 1);
    result_number(argc, 0, cur_field.size, cur_field.type);
    for (int32_t i = first; i <= last; ++i, at += cur_field.storage) {
        expr_push(at, cur_field.size, cur_field.type);
        expr_add();
    }
}

// The field of that name among a list of descriptors chained through FD_NEXT, or 0.
uint32_t find_in_list(uint32_t head, const char* name) {
    for (uint32_t f = head; f; f = get_be24(op_table_base + f + FD_NEXT)) {
        uint32_t n = get_be24(op_table_base + f + FD_NAME);
        if (n && std::strncmp(reinterpret_cast<const char*>(op_table_base + n), name, 30) == 0) return f;
    }
    return 0;
}

// The field named by the text, with "[n]" choosing an occurrence: its descriptor, or 0.
uint32_t named_field(const char* text, size_t length, int32_t* index) {
    char buf[100];
    if (length > 99) length = 99;
    std::memcpy(buf, text, length);
    buf[length] = 0;
    const char* p = buf;
    while (*p == ' ') ++p;
    char name[100];
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '[') {
        name[n] = p[n];
        ++n;
    }
    name[n] = 0;
    p += n;
    if (!n) return 0;
    uint32_t fld = 0;
    if (cur_frame && cur_frame->procedure)
        fld = find_in_list(get_be24(op_table_base + cur_frame->procedure + PROC_LOCALS), name);
    if (!fld) fld = find_in_list(get_be24(op_table_base + OPH_FIELDS), name);
    if (!fld) return 0;
    *index = 0;
    while (*p == ' ') ++p;
    if (*p == '[') {
        ++p;
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') return 0;
        int32_t v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
        }
        while (*p == ' ') ++p;
        if (*p++ != ']') return 0;
        while (*p == ' ') ++p;
        if (v < 1 || v > get_be16(op_table_base + fld + FD_OCCURS)) return 0;
        *index = v;
    }
    return *p ? 0 : fld;
}

void bi_get_field_value(int code, int argc) {
    size_t length;
    const char* text = text_arg(argc, 0, &length);
    int32_t index = 0;
    uint32_t fld = named_field(text, length, &index);
    const unsigned char* f = fld ? op_table_base + fld : nullptr;
    uint16_t size = f ? static_cast<uint16_t>(get_be16(f + FD_SIZEWORD) & ~FD_ROUNDED) : 0;
    if (fld && code == BI_GET_FIELD_VALUE_NUMERIC && !fld_is_number(size)) fld = 0;
    if (!fld) {
        static const char blank[] = " ";
        if (code == BI_GET_FIELD_VALUE_NUMERIC) return result_number(argc, 0, FLD_STACK_NUMBER);
        return result_text(argc, blank, 1);
    }
    uint16_t type = f[FD_TYPE];
    unsigned char* at = field_addr_sub(nullptr, fld, nullptr, 0, index);
    if (code == BI_GET_FIELD_VALUE && fld_is_number(size)) {
        char out[512];
        int n = fmt_field(out, at, size, type);
        if (n <= 0) {
            out[0] = 0;
            n = 1;
        }
        if (n > static_cast<int>(sizeof out)) n = sizeof out;
        char* t = tmp_alloc(n);
        std::memcpy(t, out, n);
        int start = 0;
        while (start < n && t[start] == ' ') ++start;
        return result_text(argc, t + start, n - start);
    }
    expr_stack.top = slot(argc) - 1;
    expr_push(at, size, type);
}

}  // namespace

bi_fn bi_numbers(int code) {
    switch (code) {
        case BI_A_AND: case BI_A_OR: case BI_A_NOT: return bi_bits;
        case BI_L_SHIFT: return bi_l_shift;
        case BI_R_SHIFT: return bi_r_shift;
        case BI_ABS: case BI_SQUARE_ROOT: case BI_SIN: case BI_COS: case BI_TAN: case BI_FRACTION:
        case BI_INTEGER:
        case BI_SIGN_OF:
            return bi_arith;
        case BI_POWER_OF: return bi_power_of;
        case BI_RANDOM: return bi_random;
        case BI_RGB_TO_COLOR: return bi_rgb_to_colour;
        case BI_STR: return bi_str;
        case BI_FSTR: case BI_ZSTR: return bi_fstr_zstr;
        case BI_NUM: case BI_VALID_NUM: return bi_val;
        case BI_FORMAT_PIC: return bi_format_picture;
        case BI_SIZE_OF: return bi_size_of;
        case BI_OCCURANCE: return bi_occurrence;
        case BI_SMALLEST_INCREMENT: return bi_smallest_increment;
        case BI_MAX_VALUE: case BI_MIN_VALUE: return bi_max_min_value;
        case BI_SUM_ARRAY: return bi_sum_array;
        case BI_GET_FIELD_VALUE: case BI_GET_FIELD_VALUE_NUMERIC: return bi_get_field_value;
        default: return nullptr;
    }
}
