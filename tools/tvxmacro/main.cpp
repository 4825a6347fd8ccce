// tvxmacro: preprocesses one 4GL source file (or, started as "cpp", a C source) into an output
// file with line markers, reporting into an error file beside the source.
#include "tools/tvxmacro/directive.h"
#include "tools/tvxmacro/expand.h"
#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/lexer.h"
#include "tools/tvxmacro/options.h"
#include "tools/tvxmacro/output.h"
#include "tools/tvxmacro/report.h"
#include "tools/tvxmacro/symtab.h"

#include <cstdio>
#include <new>
#include <string>
#include <sys/stat.h>

// For version-listing tools.
[[gnu::used]] static const char ident[] = "@(#) TALVEX preprocessor";

namespace {

// The output name when none is given: the source's file name with its last character made 'i'.
std::string default_output(const std::string& source) {
    // The directory part is dropped, so the output lands in the current directory: "src/order.4gl"
    // gives "order.4gi".
    size_t cut = source.rfind('/');
    std::string base = cut == std::string::npos ? source : source.substr(cut + 1);
    if (!base.empty()) base.back() = 'i';
    return base;
}

// The error file beside the source: its extension replaced by ".err".
std::string default_error_file(const std::string& source) {
    size_t slash = source.rfind('/');
    size_t dot = source.rfind('.');
    // A dot before the last slash belongs to a directory name, so "v1.2/main" becomes
    // "v1.2/main.err" and not "v1.err".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return source + ".err";
    return source.substr(0, dot) + ".err";
}

// Compares device and inode rather than names, so links and other spellings of one path count as
// equal. A file that does not exist gives false, the usual case for a new output.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The end of the current file: false at the end of the main source.
bool end_of_file() {
    if (out_column() != 0) out_char('\n');
    expansion_spanned = false;
    if (in_include_depth() > 0) {
        if (cond_depth() > in_cur().cond_base && !opt.no_warnings)
            report("(warning) unmatched conditional at end of include file");
        // Popping makes the including file current again: the check above must read the included
        // file's cond_base before this, and the marker below names the includer.
        in_pop_file();
        if (!skipping()) out_marker(in_next_line(), in_cur().name);
        return true;
    }
    if (cond_depth() > 0) report("unmatched conditional");
    return false;
}

void process() {
    bool line_start = true;
    for (;;) {
        // A '#' that comes from push-back text is not a directive, hence the empty push-back test.
        // line_start stays true after do_directive, so directives on successive lines are each
        // recognised.
        if (line_start && in_pushback_empty() && in_peek() == '#') {
            in_get();
            do_directive();
            continue;
        }
        // The shortcut stays off while expansion_spanned is set, since it would pass the line end
        // without reaching the eol case that writes the pending marker.
        if (line_start && !skipping() && !expansion_spanned && lex_plain_line()) {
            reset_line_expansions();
            continue;
        }
        line_start = false;
        token t = lex_next(skipping() ? lex_mode::skip : lex_mode::text);
        switch (t.kind) {
        case tk::eof:
            if (!end_of_file()) return;
            line_start = true;
            break;
        case tk::eol:
            if (!skipping()) out_char('\n');
            if (t.from_pushback) {
                // This line end came from push-back text, so the output now has more lines than
                // the source. line_start stays false until a line end of the source itself is
                // read; there a marker puts the numbering right.
                expansion_spanned = true;
                break;
            }
            reset_line_expansions();
            line_start = true;
            if (expansion_spanned && !skipping()) {
                expansion_spanned = false;
                if (in_peek() != 0) out_marker(in_next_line(), in_cur().name);
            }
            break;
        case tk::name:
            if (skipping()) break;
            if (expand_name(t.text) == expansion::literal) out_text(t.text);
            break;
        default:
            if (!skipping()) out_text(t.text);
        }
    }
}

void enter_definitions() {
    sym_clear();
    sym_define({"Newlabel", macro_kind::newlabel, 0, ""});
    sym_define({"Label", macro_kind::label, 0, ""});
    // The list is entered backwards and a later sym_define replaces an earlier one, so the first
    // entry for a name wins: "-DA=1 -DA=2" leaves A as 1, and a predefined name keeps its value
    // against -D.
    for (auto d = opt.defines.rbegin(); d != opt.defines.rend(); ++d) {
        std::string body;
        for (char c : d->second) {
            body += c;
            // A bare param_mark in the value would be taken for a parameter reference when the
            // body is expanded.
            if (c == param_mark) body += literal_mark;
        }
        sym_define({d->first, macro_kind::object, 0, body});
    }
    // Removal follows all definitions, so -U also reaches the predefined names and the two label
    // macros.
    for (auto u = opt.undefs.rbegin(); u != opt.undefs.rend(); ++u) sym_remove(*u);
}

}  // namespace

int main(int argc, char** argv) {
    if (!parse_options(argc, argv)) {
        print_usage();
        return 1;
    }
    std::string source = opt.source;
    int err = 0;
    std::FILE* fp = open_source(source, err);
    if (!fp) {
        std::printf("Error %d opening '%s'\n", err, opt.source.c_str());
        std::printf("can't open source file %s\n", opt.source.c_str());
        return 1;
    }
    // The source must be current before anything is reported, because report() takes the file name
    // and line from in_cur().
    in_push_file(fp, source, 0);

    std::string output = opt.dest.empty() ? default_output(opt.source) : opt.dest;
    if (!opt.to_stdout && same_file(output, source)) {
        std::printf("can't creat %s\n", output.c_str());
        return 1;
    }
    if (!out_open(output, opt.to_stdout)) return 1;
    bool lower_s = !opt.source.empty() && opt.source.back() == 's';
    out_set_markers(!opt.no_markers && !lower_s);
    if (!opt.err_name.empty())
        report_set_error_file(opt.err_name);
    else if (!opt.cpp_mode && !opt.to_stdout)
        report_set_error_file(default_error_file(opt.source));

    int code = 0;
    try {
        out_marker(1, source);
        enter_definitions();
        process();
    } catch (const macro_fatal& f) {
        code = f.code;
    } catch (const std::bad_alloc&) {
        // Building the message needs memory too; if that fails again, only the exit code tells of
        // it.
        try {
            report("symbol table overflow");
        } catch (...) {
        }
        code = -1;
    }
    if (!out_close() && code == 0) code = 1;
    if (opt.count_defines) std::printf("Defines = %d\n", define_count());
    std::fflush(stdout);
    report_finish();
    // Errors that did not end the run still make it fail. Warnings are not counted, so a run with
    // warnings alone returns 0.
    if (code == 0 && error_count() > 0) code = 1;
    return code;
}
