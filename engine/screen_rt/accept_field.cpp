// Entering one field: its text from the user, a default or its current value, converted,
// checked and stored.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/help.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "records/key_image.h"
#include "records/obj_info.h"
#include "records/obj_records.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/runtime.h"
#include "screen/screen.h"
#include "screen/state.h"

// Takes one field from keyboard to storage. accept_field reads the text, or falls back on the
// current value or default_text, pads it with fill_justify and passes it to check_store_value.
// That converts by field type, has check_value test lists, choices and look-up, and pops the
// accepted value into the field. A refusal normally brings the loop round for another entry. The
// expression stack is shared and these routines empty it, so a caller must not keep values on it.
// lookup_help_asked carries a failed look-up's wish for help from check_value back to
// accept_field.
int lookup_help_asked = 0;

namespace {

int type_of(const acc_desc* d) { return field_of(d)[FD_TYPE]; }
// D is a date, T a time, J and L date-times; of the last two only J is converted to universal time
// when stored.
bool is_date_kind(int t) { return t == 'D' || t == 'T' || t == 'J' || t == 'L'; }
const char* field_name(const acc_desc* d) {
    return reinterpret_cast<const char*>(table_at(get_be24(field_of(d) + FD_NAME)));
}

// Scans the field's key list: the result has 1 set for keys -9 and -10, and 2 for -7 and -8. help
// is only ever set to 1, for the help key -5, and never cleared, so a caller can start it from
// another source of help.
int on_key_mask(const acc_desc* d, int* help) {
    int mask = 0;
    for (uint32_t n = get_be24(d->rec + ACD_KEYS); n; n = get_be24(table_at(n) + AKN_NEXT)) {
        int16_t key = int16_t(get_be16(table_at(n) + AKN_KEY));
        if (key == -10 || key == -9) mask |= 1;
        if (key == -7 || key == -8) mask |= 2;
        if (key == -5 && help) *help = 1;
    }
    return mask;
}

// Pushes a converted value and pops it into the field with its subscripts.
void store(acc_desc* d, const double* number, const char* text, int length, uint16_t size) {
    expr_stack.top = -1;
    if (number) {
        expr_push_double(number, size);
    } else {
        expr_push_double(text, uint16_t(length));
    }
    uint32_t fld = get_be24(d->rec + ACD_FIELD);
    unsigned char* addr = field_addr_sub(nullptr, fld, object_of(d), get_be24(d->rec + ACD_SUBSCRIPT), 0);
    expr_pop(addr, field_size(d), uint16_t(type_of(d)));
    join_field(fld, object_of(d));
}

// Shows the message for a negative date code and returns 0, so a caller can return its result
// directly as a refusal. Codes without a message of their own get the one for the locale's date
// order: '2' gives message 10022.
int date_failure(int code) {
    switch (code) {
        case -2: msg_printf("%s", msg_text(10018)); break;
        case -3: msg_printf("%s", msg_text(10019)); break;
        case -4: msg_printf("%s", msg_text(10020)); break;
        default: {
            char order = locale_chars[3];
            msg_printf("%s", msg_text(order == '1' ? 10021 : order == '2' ? 10022 : order == '3' ? 10023 : 10024));
        }
    }
    return 0;
}

// Whether the value of a chain is one the check box or radio group takes.
bool choice_value_ok(const acc_desc* d, uint32_t chain) {
    expr_stack.top = -1;
    run_ops(chain);
    if (expr_stack.top < 0) return false;
    int top = expr_stack.top;
    uint16_t size = expr_stack.size[top];
    double number = expr_stack.value[top].number;
    std::string text;
    if (!(size & FLD_STACK_NUMBER)) text.assign(expr_stack.value[top].text, size);
    expr_stack.top = -1;
    const void* value = (size & FLD_STACK_NUMBER) ? static_cast<const void*>(&number) : text.data();
    return d->check_box ? checkbox_value_ok(d, value, size) != 0 : radio_value_ok(d, value, size) != 0;
}

// Digits of a typed number: integer and decimal places as written.
void count_digits(const char* text, int* integers, int* decimals) {
    *integers = *decimals = 0;
    // Leading zeros are not counted but trailing decimals are: 007.50 gives 1 integer and 2
    // decimals. Signs and separators are passed over.
    bool after = false, leading = true;
    char point = locale_chars[1] ? locale_chars[1] : '.';
    for (const char* p = text; *p; ++p) {
        if (*p == point) { after = true; continue; }
        if (!std::isdigit(static_cast<unsigned char>(*p))) continue;
        if (after) ++*decimals;
        else if (!(leading && *p == '0')) { ++*integers; leading = false; }
    }
}

}  // namespace

// Reads a count of seconds that holds local wall-clock time: gmtime_r splits it without a zone
// shift and mktime joins the same fields as local time. One hour ahead of UTC, 43200 (12:00)
// becomes 39600. If either call fails the value comes back unchanged.
int64_t local_to_universal(int64_t local) {
    std::time_t t = static_cast<std::time_t>(local);
    std::tm wall{};
    if (!gmtime_r(&t, &wall)) return local;
    wall.tm_isdst = -1;
    std::time_t utc = std::mktime(&wall);
    return utc == static_cast<std::time_t>(-1) ? local : int64_t(utc);
}

uint32_t input_style(const acc_desc* d) {
    uint32_t f = 0;
    int t = type_of(d);
    if (d->flags & ACCF_UPPER) f |= SO_UPPER;
    else if (d->flags & ACCF_LOWER) f |= SO_LOWER;
    if (((d->flags & ACCF_FILL_LEFT) && d->rec[ACD_FILL] == ' ') || (fld_is_number(field_size(d)) && !is_date_kind(t)))
        f |= SO_RIGHT;
    if (is_date_kind(t)) f |= SO_CENTRE;
    if (t == 'D') f |= SO_DATE_FIELD;
    if (d->flags & ACCF_BLANK) f |= SO_PASSWORD_ECHO;
    // The mask can cover more than one bit, so all of them have to be set.
    if ((d->flags & ACCF_READ_ONLY) == ACCF_READ_ONLY) f |= SO_DISPLAY_ONLY;
    int help = get_be24(d->rec + ACD_HELP_SCREEN) ? 1 : 0;
    // The call also raises help when the field has a help key, which the next test relies on.
    if (on_key_mask(d, &help) & 1) f |= SO_OWN_KEYS;
    if (!help && d->op && trigger_for_field(screen_custom_list(), CF_ON_HELP, d->op)) help = 1;
    if (help) f |= SO_HAS_LOOKUP;
    return f;
}

// Pads the text in place to the full field size and returns that size; the buffer needs one byte
// more for the terminator. Filled on the left with 0 to size 6, 42 becomes 000042. Text longer
// than the field loses its end.
int fill_justify(const acc_desc* d, char* buffer, int length) {
    if (length < 0) return length;  // no default could be formed
    int size = field_size(d);
    if (size > 1024) size = 1024;
    char fill = char(d->rec[ACD_FILL]);
    if (fill == '~' && std::isprint(static_cast<unsigned char>(locale_chars[4])) && locale_chars[4] != '~')
        fill = locale_chars[4];
    if (length > size) length = size;
    if (d->flags & ACCF_FILL_LEFT) {
        std::memmove(buffer + size - length, buffer, length);
        std::memset(buffer, fill, size - length);
    } else {
        std::memset(buffer + length, fill, size - length);
    }
    buffer[size] = 0;
    return size;
}

// Sources in order: the customisation's default, the DEFAULT chain, the unticked value or the
// first button's value, and last 0, N or an empty text. Returns the length, 0 for none; a
// customised default may come back negative, which fill_justify passes on and check_store_value
// refuses.
int default_text(acc_desc* d, char* buffer, int size) {
    buffer[0] = 0;
    if (d->custom && d->custom->default_text) return custom_default_text(d->custom, buffer, size, d);
    uint16_t fsize = field_size(d);
    bool numeric = fld_is_number(fsize);
    uint32_t chain = get_be24(d->rec + ACD_DEFAULT);
    // A check box's or radio group's DEFAULT counts only when it gives one of its values.
    if (chain && (d->check_box || d->radio_group) && !choice_value_ok(d, chain)) chain = 0;
    if (d->check_box) {
        uint32_t off = get_be24(d->check_box + CHK_UNTICKED);
        if (!chain) chain = off;
        if (!chain) {
            std::snprintf(buffer, size, "%s", numeric ? "0" : "N");
            return int(std::strlen(buffer));
        }
    } else if (d->radio_group && !chain) {
        uint32_t first = get_be24(d->radio_group + RAD_FIRST);
        if (first) chain = get_be24(table_at(get_be24(table_at(first) + OPR_A)) + RADV_VALUE);
    }
    if (!chain) {
        if (numeric) std::snprintf(buffer, size, "%s", fld_integers(d->size) ? "0" : ".0");
        return int(std::strlen(buffer));
    }
    expr_stack.top = -1;
    run_ops(chain);
    if (numeric) {
        stack_to_text(buffer, size, fld_decimals(d->size));
    } else {
        stack_to_text(buffer, size, -1);
        if (d->rec[ACD_FILL] < 32) {
            // A text default keeps its blanks up to the field size only without FILL.
        }
    }
    expr_stack.top = -1;
    return int(std::strlen(buffer));
}

// Builds a text such as "Allowed: 1 -> 5, 9" in the caller's buffer or, when buffer is null, in
// its own, and then shows it as a message. Returns the length.
int list_message(const acc_desc* d, char* buffer, int size, int allowed) {
    static char own[1024];
    char* out = buffer ? buffer : own;
    if (!buffer) size = sizeof own;
    int n = std::snprintf(out, size, "%s", allowed ? "Allowed: " : "Disallowed: ");
    uint32_t node = get_be24(d->rec + (allowed ? ACD_ALLOW : ACD_DISALLOW));
    bool numeric = fld_is_number(field_size(d));
    for (bool first = true; node; node = get_be24(table_at(node) + AVN_NEXT), first = false) {
        char value[300], end[300] = "";
        auto text_of = [&](uint32_t chain, char* to) {
            char raw[200];
            chain_to_text(chain, raw, sizeof raw);
            if (numeric) {
                const char* s = raw;
                while (*s == ' ') ++s;
                std::snprintf(to, 300, "%s", s);
            } else {
                std::snprintf(to, 300, "'%.99s'", raw[0] ? raw : " ");
            }
        };
        text_of(get_be24(table_at(node) + AVN_VALUE), value);
        if (get_be24(table_at(node) + AVN_UPPER)) text_of(get_be24(table_at(node) + AVN_UPPER), end);
        int need = int(std::strlen(value) + std::strlen(end)) + (end[0] ? 4 : 0) + (first ? 0 : 2);
        // Ten characters stay in reserve for the closing dots. With a size of 100 and 80 used, an
        // item needing 10 or more ends the list.
        if (need >= size - n - 10) {
            n += std::snprintf(out + n, size - n, " ...");
            break;
        }
        n += std::snprintf(out + n, size - n, "%s%s%s%s", first ? "" : ", ", value, end[0] ? " -> " : "", end);
    }
    if (!buffer) msg_printf("%s", own);
    return n;
}

namespace {

// Tests the value against a list of single values and ranges; a node without an upper value is a
// single one. For 10 to 20, 15 passes >= 10, is pushed again and passes <= 20. An empty allowed
// list would refuse everything, so call it only when the list has a head.
int check_list(const acc_desc* d, int allowed, const void* value, uint16_t size, int show) {
    uint32_t head = get_be24(d->rec + (allowed ? ACD_ALLOW : ACD_DISALLOW));
    bool matched = false;
    for (uint32_t node = head; node && !matched; node = get_be24(table_at(node) + AVN_NEXT)) {
        expr_stack.top = -1;
        expr_push_double(value, size);
        run_ops(get_be24(table_at(node) + AVN_VALUE));
        uint32_t upper = get_be24(table_at(node) + AVN_UPPER);
        if (!upper) {
            matched = expr_compare(CMP_EQUAL);
        } else if (expr_compare(CMP_EQUAL | CMP_GREATER)) {
            expr_stack.top = -1;
            expr_push_double(value, size);
            run_ops(upper);
            matched = expr_compare(CMP_EQUAL | CMP_LESS);
        }
        expr_stack.top = -1;
    }
    bool valid = allowed ? matched : !matched;
    if (!valid && show) list_message(d, nullptr, 0, allowed);
    return valid ? 1 : 0;
}

}  // namespace

int check_value(acc_desc* d, const void* value, uint16_t size, int show) {
    // Outside a frame with modes nothing is checked and any value passes.
    if (!cur_frame || !cur_frame->mode_list) return 1;
    if (get_be24(d->rec + ACD_ALLOW) && !check_list(d, 1, value, size, show)) return 0;
    if (get_be24(d->rec + ACD_DISALLOW) && !check_list(d, 0, value, size, show)) return 0;
    if (!check_custom_list(d, value, size, show)) return 0;
    if (d->check_box && !checkbox_value_ok(d, value, size)) {
        if (show) msg_printf("%s: Invalid Check Box value", field_name(d));
        return 0;
    }
    if (d->radio_group && !radio_value_ok(d, value, size)) {
        if (show) msg_printf("%s: Invalid Radio Button value", field_name(d));
        return 0;
    }
    uint32_t look = get_be24(d->rec + ACD_LOOKUP);
    if (look) {
        const unsigned char* obj = table_at(get_be24(table_at(look) + ACC_OBJECT));
        // Key values made from the accepted field push the field itself: the entered value
        // stands in it for the look-up, and its own value comes back afterwards. A key part
        // that is the field reads it from there too, in the field's own form (the converted
        // value of a number is a double, which the key's part would misread).
        uint32_t fld = get_be24(d->rec + ACD_FIELD);
        unsigned char* addr = field_addr_sub(nullptr, fld, object_of(d), get_be24(d->rec + ACD_SUBSCRIPT), 0);
        std::vector<unsigned char> kept(addr, addr + fld_size_bytes(field_size(d)));
        expr_stack.top = -1;
        expr_push_double(value, size);
        expr_pop(addr, field_size(d), uint16_t(type_of(d)));
        uint16_t own = field_size(d);
        field_under_validation = {field_of(d), object_of(d), reinterpret_cast<const char*>(addr),
                                  fld_is_number(own) ? 0 : int(own & 0x7FF), own};
        movekeys(look);
        int found = lookup(look) == 0;
        bool reverse = d->flags & ACCF_LOOKUP_NOT;
        int help = 0;
        // found equal to reverse is the failure in both senses: missing for a plain look-up,
        // present for an ACCF_LOOKUP_NOT one. Without show the look-up fails with neither message
        // nor help.
        if (found == reverse && show) {
            const char* name = reinterpret_cast<const char*>(table_at(get_be24(obj + OBJ_NAME)));
            msg_printf("%s - %s", msg_text(reverse ? 10030 : 10031), name);
            help = get_be24(d->rec + ACD_HELP_SCREEN) ? 1 : 0;
            on_key_mask(d, &help);
            if (help) {
                // The help shows the object's records from the entered key on: the object
                // takes the look-up's key and is placed there. The key is made again (the
                // look-up leaves the record it read in the key image) and put in the object's
                // record, from which the start takes it.
                const unsigned char* desc = table_at(look);
                unsigned char* target = const_cast<unsigned char*>(table_at(get_be24(desc + ACC_OBJECT)));
                if (desc[ACC_KEY_NUMBER]) obj_state(target)->cur_key = desc[ACC_KEY_NUMBER];
                movekeys(look);
                restore_key_fields(look);
                obj_start(target, get_be16(desc + ACC_MODE), nullptr, get_be24(desc + ACC_FIELDS));
            }
        }
        // Must follow the help start above, whose second movekeys still needs the entered value in
        // the field.
        std::memcpy(addr, kept.data(), kept.size());
        expr_stack.top = -1;
        field_under_validation = {};
        if (found == reverse) {
            // Only raised here as a request; accept_field answers it by returning the help key's
            // code.
            if (help) {
                status_flush();
                lookup_help_asked = 1;
            }
            return 0;
        }
    }
    return 1;
}

// Returns 1 when stored, 0 when refused, and -1 when check_value refuses in silent mode. silent
// quiets only those checks: a text that cannot be converted still shows its message and returns 0.
// text needs room for a terminator at length.
int check_store_value(acc_desc* d, char* text, int length, int silent, int) {
    // A default that could not be formed (its message already shown) is refused.
    if (length < 0) return 0;
    text[length] = 0;
    if (d->flags & ACCF_UPPER) str_upper(text);
    else if (d->flags & ACCF_LOWER) str_lower(text);
    int t = type_of(d);
    uint16_t fsize = field_size(d);
    double number = 0;
    uint16_t size = 0;
    bool is_number = true;
    if (t == 'D') {
        int day = date_from_text(text);
        if (day < 0) return date_failure(day);
        number = day;
        size = FLD_SHORT_NUMBER;
    } else if (t == 'T') {
        int secs = time_parse(text);
        if (secs < 0) {
            msg_printf("%s", msg_text(10025));
            return 0;
        }
        number = secs;
        size = FLD_LONG_NUMBER;
    } else if (t == 'J' || t == 'L') {
        int64_t v = datetime_parse(text);
        if (v < 0) {
            if (v == -1) msg_printf("%s", msg_text(10100));
            else date_failure(int(v));
            return 0;
        }
        // Zero is kept as zero; a zone shift would make it another value.
        if (t == 'J' && v != 0) v = local_to_universal(v);
        number = double(v);
        size = FLD_LONG_NUMBER;
    } else if (fld_is_number(fsize)) {
        // A global switch for parse_number, put back before the result is tested so that a refused
        // number does not leave it on.
        parse_debit_sense = (d->flags & ACCF_DR_SIGN) != 0;
        int bad = parse_number(text, &number, &size);
        parse_debit_sense = false;
        if (bad) {
            msg_printf("%s", msg_text(10026));
            return 0;
        }
        int integers, decimals;
        count_digits(text, &integers, &decimals);
        // Decimals and sign are limited by d->size, which a picture may have set, but integer
        // places by the field itself. With two decimals allowed, 12.345 is refused.
        if (decimals > fld_decimals(d->size)) {
            msg_printf("%s %d", msg_text(10027), fld_decimals(d->size));
            return 0;
        }
        if (integers > fld_integers(fsize)) {
            msg_printf("%s %d", msg_text(10028), fld_integers(fsize));
            return 0;
        }
        if (number < 0 && !fld_is_signed(d->size)) {
            msg_printf("%s", msg_text(10029));
            return 0;
        }
        size = FLD_STACK_NUMBER | (size & (FLD_INTEGERS | FLD_DECIMALS | FLD_SIGNED));
    } else {
        is_number = false;
        size = uint16_t(length);
    }
    int valid = is_number ? check_value(d, &number, size, !silent) : check_value(d, text, size, !silent);
    if (!valid) return silent ? -1 : 0;
    if (is_number) store(d, &number, nullptr, 0, size);
    else store(d, nullptr, text, length, size);
    return 1;
}

namespace {

// The terminal window may end an entry by a key and still give the typed text: the key is kept
// beside it as the end-key indicator, whose bits are the pending moves. A click on another
// field or button also leaves where it was.
int end_key_move(int* fkey) {
    int move = gui_end_key(fkey);
    if (move & (MOVE_POINTER | MOVE_BUTTON)) {
        clicked_id = uint32_t(mouse_obj_id);
        pointer_row = mouse_row;
        pointer_col = mouse_col;
    }
    return move;
}

}  // namespace

// Returns 1 when the value was stored, 0 for an empty entry in STYLE_FREE, 2 when the checks
// refuse and on_error is set or for input code -21, -5 when a failed look-up asks for help, -1
// when a suppressed field's default is refused, and otherwise the input's own code. Check boxes
// and radio groups go to their own routines with their own results.
int accept_field(acc_desc* d, int style, uint32_t on_error, int again, int jump) {
    if (d->check_box) return checkbox_entry(d, jump);
    if (d->radio_group) return radio_entry(d, jump);
    if (!again) {
        help_pending = d->help;
        // An empty help text is replaced too, except for an expert outside batch mode, who keeps
        // the blank line.
        if (!d->help || (!d->help[0] && (!expert_mode || batch_mode))) help_pending = field_help_line(d);
        help_field_entered(help_pending, get_be24(d->rec + ACD_FIELD));
    }
    int t = type_of(d);
    uint16_t fsize = field_size(d);
    // Numbers and dates are limited by what is displayed, text by what the field holds. A
    // 60-character field shown 20 wide takes 60 characters through 20 columns.
    int length = fld_is_number(fsize) || is_date_kind(t) ? d->width : fsize;
    if (length > 1024) length = 1024;
    // Dates get at least 11 characters and date-times 20, however narrow the field is shown: a
    // date width of 8 gives 11.
    if (t == 'D' && length < 11) length = 11;
    if ((t == 'J' || t == 'L') && length < 20) length = 20;
    int visible = d->width > 1024 ? 1024 : d->width;
    uint32_t proc = cur_frame ? cur_frame->procedure : 0;
    uint32_t flags = input_style(d);
    uint32_t review_attr = (d->flags & ACCF_IN_SECTION) ? 0x4000 : 0;
    if (proc)
        flags |= display_attrs((d->attrs & 0x0A1E) | review_attr, get_be16(table_at(proc) + PROC_FLAGS_B), 1,
                               in_review_rows(int(d->row)));
    int keys = 0x02;
    if (on_key_mask(d, nullptr) & 2) keys |= 0x20;
    if ((scr_flags() & SCRF_JUMP) && style == STYLE_FREE) keys |= 0x10;
    // The jump mark counts for one entry only, so it is dropped whether or not it was used.
    scr_flags() &= ~SCRF_JUMP;
    static char buffer[1025];
    bool read_only = (d->flags & ACCF_READ_ONLY) == ACCF_READ_ONLY, suppress = (d->flags & ACCF_SUPPRESS) == ACCF_SUPPRESS;
    for (int attempt = 0;; ++attempt) {
        int end_move = 0, end_fkey = 0;  // how the terminal ended an entry that gave its text
        if (attempt || reentry_state || (scr_flags() & (SCRF_OK | SCRF_OPTION))) clear_button_marks();
        if (attempt || reentry_state) keys |= 0x01;
        int n;
        buffer[0] = 0;
        // State -2 takes the field's current value without asking; any other state but 0 asks even
        // in a suppressed or read-only field.
        if (reentry_state == -2) {
            n = field_value_text(d, buffer, length);
        } else if ((!suppress && !read_only) || reentry_state) {
            if (batch_mode && interrupt_state == 0) fatal_error("ACCEPT in batched program");
            scr_window* w = cur_frame ? cur_frame->window : nullptr;
            int saved_timeout = input_timeout_countdown;
            if (get_be24(d->rec + ACD_TIME_OUT)) input_timeout_countdown = int_operand(get_be24(d->rec + ACD_TIME_OUT), -1);
            double wrow = w ? w->row : 0, wcol = w ? w->col : 0;
            // A field with help of its own (a help screen, an ON HELP-KEY block) takes the help
            // key back from the key dispatcher.
            int saved_own_help = field_own_help;
            field_own_help = (flags & SO_HAS_LOOKUP) ? 1 : 0;
            if (grid_cell_field(d)) {
                // A field of a data grid's rows is entered in its column's cell of the current row.
                scr_object* cell = sobj_find_cell(w, grid_id(cur_frame->procedure), win_rel_col(w, d->col));
                n = cell ? sobj_input(cell, keys, frame_state()->review_row + 1, buffer, length) : -1;
            } else {
                // Turns the absolute position into one inside the window, counted from 0: row 8 in
                // a window at row 3 gives 8 - 3 - 1 = 4.
                n = win_input_at(w, flags, d->row - wrow - 1, d->col - wcol - 1, buffer, length, keys, 1.0, visible,
                                 d->scale, d->fg, d->bg);
            }
            field_own_help = saved_own_help;
            // Restored only if the field set its own time-out; otherwise the countdown goes on
            // from where the input left it.
            if (get_be24(d->rec + ACD_TIME_OUT)) input_timeout_countdown = saved_timeout;
            // Asked for only after an entry that gave text; codes below 0 or with 0x8000 go back
            // to the caller as they are, apart from -21.
            if (n > 0 && !(n & 0x8000)) end_move = end_key_move(&end_fkey);
        } else {
            n = 0;
        }
        if (n < 0 || (n & 0x8000)) {
            if (n == -21) return 2;
            return n;
        }
        if (n == 0) {
            // Tested first: in this style an empty entry stores nothing, not even a default.
            if (style == STYLE_FREE) return 0;
            if (reentry_state == -1) {
                n = field_value_text(d, buffer, length);
            } else if (d->flags & ACCF_OPTIONAL) {
                // Suppressed and read-only fields come here without typing; the decoders have set
                // OPTIONAL on them, so they do not end up in the message below.
                n = default_text(d, buffer, sizeof buffer);
            } else {
                msg_printf("%s", msg_text(10017));
                continue;
            }
        }
        if (d->rec[ACD_FILL] >= 32) n = fill_justify(d, buffer, n);
        lookup_help_asked = 0;
        int r = check_store_value(d, buffer, n, on_error != 0, style);
        if (r < 0 && on_error) return 2;
        if (lookup_help_asked) {
            lookup_help_asked = 0;
            return -5;
        }
        if (r == 1) {
            if (end_move) {
                // Set only after the store, so a refused entry does not carry its move into the
                // next attempt.
                pending_move_code = end_move;
                if (end_move == MOVE_FKEY) pending_fkey = end_fkey;
            }
            return 1;
        }
        if (suppress || read_only) {
            msg_printf("%s: %s", field_name(d), msg_text(10089));
            status_flush();
            if (suppress) return -1;
            // The default was refused, so the user has to type: the field is opened for input,
            // while OPTIONAL stays set and an empty entry still takes the default.
            d->flags &= ~uint32_t(ACCF_READ_ONLY & ~ACCF_OPTIONAL);
            flags &= ~uint32_t(SO_DISPLAY_ONLY);
            read_only = false;
        }
    }
}
