// E and P lines: one value per field element, in the current object's member order.
#include "records/delim.h"

#include <cstring>

#include "files/desc.h"
#include "files/desc_base.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/picture.h"
#include "foundation/value.h"

namespace {

// LINE_MAX has to match the size of key_image, as line_out relies on it to stay inside that
// buffer. VALUE_MAX limits a single value read from a P line.
enum : int { LINE_MAX = 4096, VALUE_MAX = 1024 };

struct element {
    unsigned char* at;  // the element's place in the record
    int size;           // size word
    int type;           // type letter
    int elem;           // element size in bytes
};

// A numeric field has at least one of these bits set in its size word. A text's size word is its
// plain width, so a width below 2048 sets none of them.
bool numeric(int size) { return (size & 0x7800) != 0; }

// Calls fn(element) for every element of every member of the current object.
template <class F>
void for_each_element(const unsigned char* record, F fn) {
    // With no object selected no element is visited, so records stay unchanged and the built lines
    // are empty.
    if (!cur_obj_desc || !op_table_base) return;
    for (uint32_t m = get_be24(cur_obj_desc + OBJ_MEMBERS); m; m = get_be24(op_table_base + m + RECF_NEXT_OBJ)) {
        const unsigned char* fd = op_table_base + get_be24(op_table_base + m + RECF_FIELD);
        int occurs = get_be16(fd + FD_OCCURS);
        // A field whose count is 0 still has one element.
        if (occurs < 1) occurs = 1;
        element e;
        e.size = get_be16(fd + FD_SIZEWORD) & 0xFFFF;
        e.type = fd[FD_TYPE];
        e.elem = get_be16(fd + FD_ELEMENT);
        int offset = get_be16(op_table_base + m + RECF_POS) & 0xFFFF;
        for (int i = 0; i < occurs; i++) {
            // The const is cast away so that reading and filling can share this walk. The callers
            // that build lines must only read through this pointer.
            e.at = const_cast<unsigned char*>(record) + offset + e.elem * i;
            fn(e);
        }
    }
}

// Stores the text of one value in its element, converted by the type letter.
void store_value(const element& e, const char* text, int length) {
    double v;
    if (e.type == 'D') {
        int d = date_from_text(text);
        // A date that can't be read is stored as 0, as are a time and a number that fail to
        // convert.
        v = d < 0 ? 0 : d;
    } else if (e.type == 'T') {
        int t = time_parse(text);
        v = t < 0 ? 0 : t;
    } else if (e.type == 'J' || e.type == 'L') {
        int64_t t = datetime_parse(text);
        // Results from -10 to -1 count as failures and store 0. Any other result is taken as an
        // unsigned 32-bit number.
        v = (t >= -10 && t <= -1) ? 0 : double(uint32_t(t));
    } else if (numeric(e.size)) {
        uint16_t sz;
        if (parse_number(text, &v, &sz) != 0) v = 0;
    } else {
        // A text field keeps at most its own width (its size word); a longer text would not
        // even fit the size word of a stack entry.
        if (length > e.size) length = e.size;
        // The value passes through the expression stack, so that expr_pop puts it into the element
        // in the field's own size and type.
        expr_push(text, uint16_t(length), uint16_t(e.type));
        expr_pop(e.at, uint16_t(e.size), uint16_t(e.type));
        return;
    }
    // Dates, times and numbers have all become a double by now and share this one way into the
    // element.
    expr_push_double(&v, 0x4000);
    expr_pop(e.at, uint16_t(e.size), uint16_t(e.type));
}

// The text form of one element (numbers with '.' and no leading blanks); its length.
int value_text(const element& e, char* out, bool& is_number) {
    int n;
    is_number = numeric(e.size);
    if (is_number) {
        double v;
        num_unpack(e.at, uint16_t(e.size), &v);
        int dec = e.size & 31;
        // The field's own size word is replaced by a wide one that keeps its decimals, the low
        // five bits. With 2 decimals this gives 0x2000 | 0x0400 | (16 << 5) | 2 = 0x2602.
        int sz18 = 0x2000 | 0x0400 | ((18 - dec) << 5) | dec;
        // The flag is set for this one call and cleared right after, so that formatting elsewhere
        // is not affected.
        fmt_point_once = true;
        n = fmt_by_type(out, &v, uint16_t(sz18), uint16_t(e.type), 0);
        fmt_point_once = false;
        int lead = 0;
        while (lead < n && out[lead] == ' ') lead++;
        // Source and target overlap, so this has to be memmove and not memcpy.
        memmove(out, out + lead, n - lead);
        n -= lead;
    } else {
        n = fmt_by_type(out, e.at, uint16_t(e.size), uint16_t(e.type), e.elem);
    }
    return n;
}

// Appends bytes to the line in key_image, never beyond its end.
struct line_out {
    int n = 0;
    void add(const char* p, int len) {
        // At most 4095 bytes are used, which leaves end() room for its NUL. Whatever does not fit
        // is dropped.
        if (len > LINE_MAX - 1 - n) len = LINE_MAX - 1 - n;
        if (len <= 0) return;
        memcpy(key_image + n, p, len);
        n += len;
    }
    void add(char c) { add(&c, 1); }
    int end(char sep) {
        // Every value is followed by a separator, so the one after the last value is taken off.
        // Only one goes: the values "a" and "" build "a,," and end as "a,", which still shows the
        // empty second value.
        if (n > 0 && key_image[n - 1] == static_cast<unsigned char>(sep)) n--;
        key_image[n] = '\0';
        return n;
    }
};

}  // namespace

void delim_to_rec(unsigned char* record, char* line, int length) {
    char sep = cur_obj_desc ? static_cast<char>(cur_obj_desc[OBJ_SEPARATOR]) : ',';
    // With a blank or tab as separator a run of them counts as one, so "a  b" holds two values,
    // while "a,,b" holds three with an empty one in the middle.
    bool runs = sep == ' ' || sep == '\t';
    int pos = 0;
    for_each_element(record, [&](const element& e) {
        int start = pos;
        while (pos < length && line[pos] != sep && line[pos] != '\0') pos++;
        // Once the line is used up pos no longer moves, so the remaining elements each get an
        // empty value.
        int n = pos - start;
        if (pos < length && line[pos] == sep) {
            line[pos++] = '\0';
            if (runs)
                while (pos < length && line[pos] == sep) pos++;
        }
        // The value is copied because the last one in a line may have no NUL after it, and the
        // conversions need a terminated text.
        char value[LINE_MAX + 1];
        if (n > LINE_MAX) n = LINE_MAX;
        memcpy(value, line + start, n);
        value[n] = '\0';
        store_value(e, value, n);
    });
}

void quoted_to_rec(unsigned char* record, const char* line, int length) {
    int pos = 0;
    for_each_element(record, [&](const element& e) {
        char value[VALUE_MAX + 1];
        int n = 0;
        auto keep = [&](char c) {
            // Characters beyond the limit are dropped while the caller's position still moves on,
            // so the next value starts at the right place.
            if (n < VALUE_MAX) value[n++] = c;
        };
        if (pos < length && (line[pos] == '"' || line[pos] == '\'')) {
            char q = line[pos++];
            while (pos < length && line[pos] != '\0') {
                char c = line[pos];
                if (c == q) {
                    // A doubled quote stands for one quote inside the value, the form
                    // rec_to_quoted writes.
                    if (pos + 1 < length && line[pos + 1] == q) {
                        keep(q);
                        pos += 2;
                        continue;
                    }
                    // A quote ends the value only before a comma, a NUL or the end of the line.
                    // Elsewhere it is kept as text, so "5" pipe" is read as 5" pipe.
                    if (pos + 1 >= length || line[pos + 1] == ',' || line[pos + 1] == '\0') {
                        pos++;
                        break;
                    }
                }
                keep(c);
                pos++;
            }
        } else {
            while (pos < length && line[pos] != ',' && line[pos] != '\0') keep(line[pos++]);
        }
        if (pos < length && line[pos] == ',') pos++;
        value[n] = '\0';
        store_value(e, value, n);
    });
}

int rec_to_delim(const unsigned char* record) {
    char sep = cur_obj_desc ? static_cast<char>(cur_obj_desc[OBJ_SEPARATOR]) : ',';
    line_out out;
    for_each_element(record, [&](const element& e) {
        char text[LINE_MAX + 64];
        bool number;
        int n = value_text(e, text, number);
        while (n > 0 && text[n - 1] == ' ') n--;
        // Trailing blanks are gone by now, so a blank text adds nothing but its separator.
        out.add(text, n);
        out.add(sep);
    });
    return out.end(sep);
}

int rec_to_quoted(const unsigned char* record) {
    line_out out;
    for_each_element(record, [&](const element& e) {
        char text[LINE_MAX + 64];
        bool number;
        int n = value_text(e, text, number);
        if (number) {
            while (n > 0 && text[n - 1] == ' ') n--;
            out.add(text, n);
        } else {
            while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ') n--;
            out.add('"');
            for (int i = 0; i < n; i++) {
                // Quotes inside a text are doubled so that quoted_to_rec can tell them from the
                // closing one: say "hi" is written as "say ""hi""".
                if (text[i] == '"') out.add('"');
                out.add(text[i]);
            }
            out.add('"');
        }
        out.add(',');
    });
    return out.end(',');
}
