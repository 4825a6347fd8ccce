// The batch-queue submission.
#include "tools/tvxquery/batch.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "foundation/tempfile.h"
#include "frontend/lexer.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxquery/messages.h"

namespace {

constexpr int QM_BATCH_QUEUE = 21073, QM_QUEUE_DIGIT = 21074, QM_HOUR_RANGE = 21142, QM_MINUTE_RANGE = 21143,
              QM_NO_WINDOW = 21137, QM_CANT_OPEN_COPY = 21003;

void refuse_on_status(const char* text) { runner_message("%s", text); }

// Made when the first field is read and kept for the following ones; ask_batch_choice deletes it
// once all three are accepted.
scr_window* batch_window = nullptr;

// The window's fields: the queue after the question, then "Time: " and the hour and minute.
int window_reader(int field, char* buffer, int size) {
    if (!runner_has_screen(qrun)) return -1;
    const char* question = msg_text(QM_BATCH_QUEUE);
    int queue_col = static_cast<int>(std::strlen(question));
    // One column for the queue digit, four of space and six for "Time: ". With a question of 20
    // characters the queue is at 20, "Time: " at 25, the hour at 31, the colon at 33 and the
    // minute at 34.
    int hour_col = queue_col + 1 + 4 + 6;
    if (!batch_window) {
        batch_window = win_create(nullptr, 0, 4, 70, 10, 5);
        if (!batch_window) {
            runner_message("%s", msg_text(QM_NO_WINDOW));
            return -1;
        }
        win_print(batch_window, 0, 1, 0, question);
        win_print(batch_window, 0, 1, queue_col + 1 + 4, "Time: ");
        win_print(batch_window, 0, 1, hour_col + 2, ":");
    }
    int col = field == 0 ? queue_col : field == 1 ? hour_col : hour_col + 3;
    int n = win_input(batch_window, 0, 1, col, buffer, std::min(field == 0 ? 1 : 2, size - 1));
    if (n == KEY_UP || n == KEY_BACKTAB) return BATCH_BACK;
    return n;
}

// An hour or minute as entered: empty, one digit (given a leading zero) or two digits up to max.
bool time_part(char* text, int max) {
    // The text is changed in place, so the buffer needs room for two digits and the final zero
    // even when one was typed. "7" becomes "07"; with max 23, "24" is refused. Empty text passes
    // and stays empty.
    size_t n = std::strlen(text);
    if (n == 0) return true;
    if (n > 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
        (n == 2 && !std::isdigit(static_cast<unsigned char>(text[1]))))
        return false;
    if (n == 1) {
        text[1] = text[0];
        text[0] = '0';
        text[2] = 0;
    }
    return std::atoi(text) <= max;
}

// Every INPUT operation of a chain and its sub-chains.
void collect(const query_op* op, std::vector<const query_input*>& out) {
    // Follows next in a loop and recurses only into sub-chains. The order found does not matter to
    // batch_answers, which places each input by its number.
    for (; op; op = op->next) {
        if (op->type == QOP_INPUT) out.push_back(static_cast<const query_input*>(op->operand));
        if (op->type == QOP_CHAIN || op->type == QOP_ASSIGN) collect(static_cast<const query_op*>(op->second), out);
        if (op->extra && op->type == QOP_FIELD) collect(static_cast<const query_op*>(op->extra), out);
    }
}

// The source lines the lexer reads, counted, so that a token's text can be taken as written.
line_reader file_reader = nullptr;
const char* line_start = nullptr;
long lines_read = 0;
const char* counting_reader() {
    const char* line = file_reader();
    // The end-of-level mark is a special pointer and not a line of text, so it must not become
    // line_start.
    if (line && line != LEX_LEVEL_END) {
        line_start = line;
        ++lines_read;
    }
    return line;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The answer as it stands in the copy: numbers, dates and times as typed, texts quoted.
std::string answer_text(const query_input* in) {
    std::string text = in && in->answer_text ? in->answer_text : "";
    // A missing input is treated as a text and gives an empty quoted constant, so the copy still
    // has an operand where the INPUT stood.
    if (in && in->type != 'A') return text;
    // A text that holds a double quote is put between single quotes instead.
    char quote = text.find('"') != std::string::npos ? '\'' : '"';
    return quote + text + quote;
}

}  // namespace

// Null selects window_reader. Another reader gets the field number (0 queue, 1 hour, 2 minute) and
// a buffer holding the present value, and returns the length entered, BATCH_BACK, or a negative
// number to give up.
batch_reader batch_field_reader = nullptr;
void (*batch_refused)(const char* text) = refuse_on_status;

// Asks for the three fields in turn and stores each in choice as soon as it is accepted. A refused
// entry leaves field unchanged, so the same question comes again with the last accepted value.
// Returns false when the reader gives up; fields accepted before that stay changed.
bool ask_batch_choice(batch_choice& choice) {
    batch_reader reader = batch_field_reader ? batch_field_reader : window_reader;
    char buffer[16];
    int field = 0;
    while (field < 3) {
        std::snprintf(buffer, sizeof buffer, "%s",
                      field == 0 ? std::string(1, choice.queue).c_str() : field == 1 ? choice.hour.c_str() : choice.minute.c_str());
        int n = reader(field, buffer, sizeof buffer);
        // Tested before the negative results, so that going back is not taken for giving up. On
        // the first field it just asks again.
        if (n == BATCH_BACK) {
            if (field > 0) --field;
            continue;
        }
        if (n < 0) return false;
        buffer[std::min<int>(n, sizeof buffer - 1)] = 0;
        if (field == 0) {
            // An empty answer means queue 0, whatever value was offered.
            char q = n == 0 ? '0' : buffer[0];
            if (n > 1 || q < '0' || q > '3') {
                batch_refused(msg_text(QM_QUEUE_DIGIT));
                continue;
            }
            choice.queue = q;
        } else {
            if (!time_part(buffer, field == 1 ? 23 : 59)) {
                batch_refused(msg_text(field == 1 ? QM_HOUR_RANGE : QM_MINUTE_RANGE));
                continue;
            }
            (field == 1 ? choice.hour : choice.minute) = buffer;
        }
        ++field;
    }
    if (batch_window) {
        win_delete(batch_window);
        batch_window = nullptr;
    }
    return true;
}

// Builds the command line of the queue program. A query with inputs is sent as its rewritten copy,
// with the original name in front of it; one without is sent as the original file followed by its
// parameters.
std::vector<std::string> batch_arguments(const run_settings& rs, const query_header* h, const batch_choice& choice,
                                         const std::string& rewritten) {
    // Called before tvx_bin_dir, which gives the directory of the program to run.
    install_root_once();
    std::vector<std::string> args = {std::string(tvx_bin_dir()) + "tvxjobs", "-q", "q"};
    // If only one part was entered, the other counts as 00: hour "09" without a minute gives
    // "0900". With both empty, -t is left out altogether.
    if (!choice.hour.empty() || !choice.minute.empty()) {
        args.push_back("-t");
        args.push_back((choice.hour.empty() ? "00" : choice.hour) + (choice.minute.empty() ? "00" : choice.minute));
    }
    args.push_back("-b");
    args.push_back(std::string(1, choice.queue));
    bool inputs = false;
    for (const query_header* q = h; q; q = q->h_headers) inputs = inputs || q->has_inputs;
    if (inputs) {
        args.push_back("-z");
        if (rs.keep_work_files) args.push_back("-x");
        args.push_back("-f");
        args.push_back(rs.query_file);
        args.push_back(rewritten);
    } else {
        args.push_back(rs.query_file);
        for (const std::string& p : rs.parameters) args.push_back(p);
    }
    return args;
}

// Gathers the inputs of every program in the chain, from calculated selected fields and from the
// where clause, and lays them out by number: entry i holds input i + 1. Numbers 1 and 3 alone give
// three entries with a null in the middle, which rewrite_for_batch must expect.
std::vector<const query_input*> batch_answers(const query_header* program) {
    std::vector<const query_input*> all, numbered;
    for (const query_header* q = program; q; q = q->h_headers) {
        for (const query_field* f = q->h_selected; f; f = f->f_selected)
            if ((f->f_flags & QF_CALCULATED) && f->expression) collect(f->expression, all);
        collect(q->where, all);
    }
    for (const query_input* in : all)
        if (in->number > 0) {
            // Grows only when needed; resize fills the new entries with null. Inputs with the
            // number 0 or below are left out.
            if (numbered.size() < static_cast<size_t>(in->number)) numbered.resize(static_cast<size_t>(in->number));
            numbered[static_cast<size_t>(in->number - 1)] = in;
        }
    return numbered;
}

// Copies the source token by token and puts the given answer in place of each INPUT. Answers are
// taken by the order in which the INPUTs stand in the text, so their numbers must follow that
// order. With the answer Smith, the line enter input alpha "Name" now comes out as enter "Smith"
// now. Returns the name of the new temporary file.
std::string rewrite_for_batch(const std::string& source, const std::vector<const query_input*>& answers) {
    if (open_source(source.c_str()) != 0) fatal_error("%s '%s'", msg_text(QM_CANT_OPEN_COPY), source.c_str());
    std::string name = std::string(temp_dir()) + "/XXXXXX.enq";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back(0);
    // The 4 is the length of ".enq", which must stay at the end of the name. The function writes
    // the chosen name into the buffer, hence the writable copy with its final zero.
    int fd = ::mkstemps(buf.data(), 4);
    if (fd < 0) {
        // Saved first, because close_source may change errno.
        int e = errno;
        close_source();
        fatal_error("%s '%s' (%s=%d)", msg_text(QM_CANT_CREATE), name.c_str(), msg_text(QM_ERRNO), e);
    }
    name = buf.data();
    FILE* out = ::fdopen(fd, "w");
    // The lexer's own reader is kept and called through counting_reader; it is put back before the
    // source is closed.
    file_reader = lex_reader;
    lex_reader = counting_reader;
    lines_read = 0;
    line_start = nullptr;
    std::string line;
    bool past_format = false, have_line = false;
    int inputs = 0, last_line = -1;
    // The next token's text as written: from where the lexer stood (or the start of a line it
    // read) to where it stops, leading blanks left out.
    auto next = [&](std::string& text) {
        const char* from = lex_pos;
        long before = lines_read;
        lex_flags = 0;
        int32_t t = gettok();
        if (t == TOK_EOF) return false;
        // If the lexer fetched a line for this token, the old position belongs to the previous
        // line, so the text starts at the new line instead.
        if (lines_read != before || !from) from = line_start;
        text.assign(from, static_cast<size_t>(lex_pos - from));
        text.erase(0, text.find_first_not_of(" \t"));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A token on another line writes out the line gathered so far. The start value -1 makes
        // the first token begin a line, and source lines without a token leave nothing in the
        // copy.
        if (lex_line != last_line) {
            if (have_line) std::fprintf(out, "%s\n", line.c_str());
            line.clear();
            have_line = true;
            last_line = lex_line;
        }
        return true;
    };
    std::string text;
    // Set when a token was read while looking for the end of an INPUT but does not belong to it;
    // the outer loop then handles it without reading another.
    bool pending = false;
    while (pending || next(text)) {
        pending = false;
        std::string word = lower(text);
        // From the word "format" on, everything is copied, and an "input" there neither uses up an
        // answer nor counts.
        if (word == "format") past_format = true;
        if (past_format || word != "input") {
            line += text + " ";
            continue;
        }
        // An INPUT with its attribute words and prompt: its answer instead.
        const query_input* in = static_cast<size_t>(inputs) < answers.size() ? answers[static_cast<size_t>(inputs)] : nullptr;
        ++inputs;
        // Added to the line only after the INPUT's words are read. If they run over several lines,
        // next() has already written the earlier ones, and the answer stands on the line of the
        // last token read.
        std::string replacement = answer_text(in);
        while (next(text)) {
            word = lower(text);
            if (word == "alpha" || word == "string" || word == "date" || word == "time" || word == "money" ||
                word == "number" || word == "numeric" || word == "decimal" || word == "upper_case" ||
                word == "lower_case")
                continue;
            // These take one operand, which is dropped with them.
            if (word == "justify" || word == "right_justify") {
                next(text);
                continue;
            }
            if (word == "help" || word == "tool_tip") {
                // The word "is" may be left out: then the token just read is already the help
                // text, and no other is skipped.
                if (next(text) && lower(text) == "is") next(text);
                continue;
            }
            if (word == "prompt" || word == "prompts") {
                if (next(text) && (lower(text) == "is" || lower(text) == "are")) next(text);
                break;  // the prompt's text
            }
            if (!text.empty() && (text[0] == '"' || text[0] == '\'')) break;  // the prompt
            pending = true;  // not the INPUT's: copied as usual
            break;
        }
        line += replacement + " ";
    }
    // next() writes a line only when a later one begins, so the last line is still held here.
    if (have_line) std::fprintf(out, "%s\n", line.c_str());
    lex_reader = file_reader;
    close_source();
    if (std::fclose(out) != 0) fatal_error("%s '%s' (%s=%d)", msg_text(QM_ERROR_WRITING), name.c_str(), msg_text(QM_ERRNO), errno);
    return name;
}

// Runs the whole submission: asks for the queue and time, makes the copy with answers if any
// program in the chain has inputs, runs the queue program and ends this run. Nothing returns to
// the caller, not even when the user gives up.
void submit_batch(run_settings& rs, run_state& st, query_header* program) {
    batch_choice choice;
    if (!ask_batch_choice(choice)) tidy_up(0);
    std::string rewritten;
    bool inputs = false;
    for (const query_header* q = program; q; q = q->h_headers) inputs = inputs || q->has_inputs;
    if (inputs) rewritten = rewrite_for_batch(st.preproc_file, batch_answers(program));
    std::vector<std::string> args = batch_arguments(rs, program, choice, rewritten);
    std::vector<const char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until the program
    // has run. The list ends with a null pointer.
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // Brings out what was printed so far before the other program can write to the same output.
    std::fflush(stdout);
    run_program_wait_checked(argv.data());
    // Set before tidy_up, since nothing after that call runs.
    st.batch_submitted = true;
    tidy_up(0);
    std::abort();  // tidy_up does not return
}
