// Answering INPUT operands.
#include "tools/tvxquery/inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/hooks.h"
#include "foundation/value.h"
#include "screen/input.h"
#include "screen/screen.h"
#include "tools/tvxquery/run.h"

// Turns the INPUT operands of a compiled query into literals by asking the user for each value.
// answer_query_inputs first collects the operations, then reads, checks and stores one answer at a
// time, repeating the question while an answer is refused. Reading and refusing go through two
// replaceable function pointers, so the loop itself does not depend on the status window. For a
// batch offer the answers are only recorded in the query_input records, and the operations stay as
// they are.
input_reader query_input_reader = nullptr;

namespace {

void refuse_on_status(const char* text) { runner_message("%s", text); }

// The help text is ignored here. The prompt goes to the message line and the entry field to the
// window's last row.
int status_reader(const char* prompt, const char*, int column, int width, char* buffer, int size) {
    if (!qstate.status_window || !runner_has_screen(qrun)) return INPUT_NO_ONE;
    runner_message("%s", prompt);
    buffer[0] = 0;
    // The field is held to size - 1 characters, which leaves room for the closing NUL.
    int n = win_input(qstate.status_window, 0, qstate.status_window->height_c - 1, column, buffer,
                      std::min(width, size - 1));
    return n;
}

// Every INPUT operation of a chain (sub-chains of function arguments and values sets included).
void collect(query_op* op, std::vector<query_op*>& out) {
    // Appends to out in chain order, going down into a sub-chain at the point where it is met. The
    // subscripts of a field hang on extra, the other sub-chains on second.
    for (; op; op = op->next) {
        if (op->type == QOP_INPUT) out.push_back(op);
        if (op->type == QOP_CHAIN || op->type == QOP_ASSIGN) collect(static_cast<query_op*>(op->second), out);
        if (op->extra && op->type == QOP_FIELD) collect(static_cast<query_op*>(op->extra), out);
    }
}

// A number as typed: its value and size word; false when it is no number.
bool parse_number(const char* text, double* value, uint16_t* size) {
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int digits = 0, decimals = 0;
    bool point = false;
    // Stops at a second point or at any character that is not a digit, and the test after the loop
    // then refuses what is left: "1.2.3" and "1e5" are no numbers here.
    for (; *p; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) (point ? decimals : digits)++;
        else if (*p == '.' && !point) point = true;
        else break;
    }
    while (*p == ' ') ++p;
    if (*p || digits + decimals == 0) return false;
    *value = std::strtod(text, nullptr);
    // The size word holds the decimals in its low five bits and the digits in the five above,
    // hence the limit of 31. Up to seven digits in all, the two counts are made to add up to 8:
    // "12.5" gives 7 and 1, so 0x44E1. Longer numbers keep their own counts: "12345678.25" gives
    // 0x4102, and 0x4502 with a minus sign.
    if (digits + decimals > 7)
        *size = static_cast<uint16_t>(0x4000 | std::min(digits, 31) << 5 | std::min(decimals, 31) | (negative ? 0x0400 : 0));
    else
        *size = static_cast<uint16_t>(0x4400 | (8 - decimals) << 5 | decimals);
    return true;
}

// The answer as the batch rewrite writes it: numbers as typed ("0" when that has no digit),
// dates and times in their default picture (a zero date as "0"), texts as they were taken.
std::string answer_text(char type, const char* typed, double value) {
    if (type == 'N') {
        std::string t(typed);
        while (!t.empty() && t.front() == ' ') t.erase(t.begin());
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.find_first_of("0123456789") == std::string::npos) return "0";
        return t;
    }
    if (type == 'D' || type == 'T') {
        if (type == 'D' && value == 0) return "0";
        char out[32];
        int n = fmt_date_default(out, value, static_cast<uint16_t>(type));
        // A negative length from the formatting call becomes an empty text instead of a huge size.
        return std::string(out, static_cast<size_t>(std::max(n, 0)));
    }
    return typed;
}

// One INPUT's answer: the literal that replaces it.
struct answer {
    // Also the key by which a repeated INPUT is recognised: the record's address, not its prompt.
    query_input* input;
    double value;
    // The size word for a number, date or time; the length for a text.
    uint16_t size;
    const char* text;
};

// Puts the answer in place of the INPUT operation and widens the calculated column holding it.
void replace_by_answer(query_op* op, const answer& a, query_field* f) {
    // The operation is changed in place, so the links of its chain stay valid. A text literal
    // points to characters, every other type to a double.
    op->type = QOP_LITERAL;
    op->code = a.size;
    op->vtype = a.input->type;
    if (a.input->type == 'A') {
        op->operand = query_strsave(a.text);
    } else {
        double* d = static_cast<double*>(query_zalloc(sizeof(double)));
        *d = a.value;
        op->operand = d;
    }
    // An operand of the WHERE chain has no column to widen.
    if (!f) return;
    if (a.input->type == 'A') {
        if (a.size > f->size_word) f->size_word = a.size;
    } else if (a.input->type == 'N') {
        // Digits and decimals grow separately, so neither the old column nor the answer loses
        // places. Above 18 in all, the decimals give way: 16 digits and 5 decimals become 16 and
        // 2. Digits can reach 31, which would make the decimals negative, so they stop at 0.
        int digits = std::max((f->size_word >> 5) & 0x1F, (a.size >> 5) & 0x1F);
        int decimals = std::max(f->size_word & 0x1F, a.size & 0x1F);
        if (digits + decimals > 18) decimals = 18 - digits;
        if (decimals < 0) decimals = 0;
        f->size_word = static_cast<uint16_t>(0x4400 | digits << 5 | decimals);
    }
    // The byte length is derived from the size word and must be set again whenever that changes.
    f->element_length = static_cast<int16_t>(fld_size_bytes(f->size_word));
}

}  // namespace

void (*query_input_refused)(const char* text) = refuse_on_status;

bool input_answer_quotable(const char* text) {
    return !(std::strchr(text, '"') && std::strchr(text, '\''));
}

void answer_query_inputs(query_header* h, const run_settings& rs) {
    if (!h->has_inputs) return;
    struct asked {
        query_op* op;
        query_field* column;
    };
    // The whole list is gathered before the first question, because replacing an answer changes
    // the operation's type and collect would no longer find it.
    std::vector<asked> list;
    for (query_field* f = h->h_selected; f; f = f->f_selected)
        if ((f->f_flags & QF_CALCULATED) && f->expression) {
            std::vector<query_op*> ops;
            collect(f->expression, ops);
            for (query_op* op : ops) list.push_back({op, f});
        }
    {
        std::vector<query_op*> ops;
        collect(h->where, ops);
        for (query_op* op : ops) list.push_back({op, nullptr});
    }
    input_reader reader = query_input_reader ? query_input_reader : status_reader;
    // A check run is not sent to a queue, so it gets its literals in place even when batch is
    // offered.
    bool for_batch = rs.offer_batch && !rs.check_only;
    std::vector<answer> answers;
    for (asked& a : list) {
        query_input* in = static_cast<query_input*>(a.op->operand);
        // BETWEEN compiles its left operand twice: the INPUT is asked once for both places.
        auto known = std::find_if(answers.begin(), answers.end(), [in](const answer& x) { return x.input == in; });
        // The second place still needs its own literal, and its own column widened, though nothing
        // is asked.
        if (known != answers.end()) {
            if (!for_batch) replace_by_answer(a.op, *known, a.column);
            continue;
        }
        char prompt[256];
        std::snprintf(prompt, sizeof prompt, "%s?", in->prompt ? in->prompt : "");
        // Short prompts line up their entry fields at column 38; a prompt of 40 characters moves
        // its field to 43.
        int column = std::max(static_cast<int>(std::strlen(prompt)) + 3, 38);
        int width = in->type == 'D' ? 11 : in->type == 'T' ? 8 : in->type == 'N' ? 20 : 40;
        char buffer[128];
        double value = 0;
        uint16_t size = 0;
        for (;;) {
            int n = reader(prompt, in->help, column, width, buffer, sizeof buffer);
            if (n == INPUT_NO_ONE) {
                // A run without a screen has no one to answer: an error, not a silent end.
                runner_message("INPUT '%s' cannot be answered without a screen", in->prompt ? in->prompt : "");
                tidy_up(-1);
            }
            // Other negative codes mean that the user gave up, which ends the run with 0, not as
            // an error.
            if (n < 0) tidy_up(0);
            // The text is cut at the length the reader returned, so a reader need not write the
            // NUL itself.
            buffer[std::min<int>(n, sizeof buffer - 1)] = 0;
            if (in->type == 'D') {
                int day = buffer[0] ? date_from_text(buffer) : 0;
                // An empty answer is a valid zero date; typed text that converts to zero or less
                // is refused.
                if (day < 0 || (buffer[0] && day == 0)) {
                    query_input_refused(msg_text(21130));
                    continue;
                }
                value = day;
                size = FLD_LONG_NUMBER;
            } else if (in->type == 'T') {
                int seconds = time_parse(buffer);
                if (seconds < 0) {
                    query_input_refused(msg_text(21131));
                    continue;
                }
                value = seconds;
                size = FLD_LONG_NUMBER;
            } else if (in->type == 'N') {
                if (!parse_number(buffer, &value, &size)) {
                    query_input_refused(msg_text(21132));
                    continue;
                }
            } else {
                // The answer becomes a quoted literal in a rewritten query: one that holds both
                // quote characters could not be written back safely.
                if (!input_answer_quotable(buffer)) {
                    query_input_refused(msg_text(21146));
                    continue;
                }
                for (char* p = buffer; *p; ++p) {
                    if (in->letter_case == 1) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
                    if (in->letter_case == 2) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                }
                // Right-justifies within at most 79 characters, which fits the buffer: "42" with a
                // width of 6 gets four leading blanks. The move takes the NUL along, and a longer
                // text stays as it is.
                if (in->justify > 0) {
                    int w = std::min<int>(in->justify, 79);
                    int len = static_cast<int>(std::strlen(buffer));
                    if (len < w) {
                        std::memmove(buffer + (w - len), buffer, static_cast<size_t>(len) + 1);
                        std::memset(buffer, ' ', static_cast<size_t>(w - len));
                    }
                }
                // Measured after the padding, so the literal's length includes the blanks.
                size = static_cast<uint16_t>(std::strlen(buffer));
            }
            break;
        }
        in->answer_text = query_strsave(answer_text(in->type, buffer, value).c_str());
        // The buffer is used again for the next question, so the answer keeps a copy that lives as
        // long as the query.
        answers.push_back({in, value, size, query_strsave(buffer)});
        if (!for_batch) replace_by_answer(a.op, answers.back(), a.column);
    }
}
