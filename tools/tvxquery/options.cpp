// The query runner's command line.
#include "tools/tvxquery/options.h"

#include <cctype>
#include <cstdio>

#include "foundation/catalogue.h"
#include "tools/tvxquery/messages.h"

// The parser fills whichever settings it is handed and does not touch this object by itself.
run_settings qrun;

namespace {

// An empty string does not count as digits. The cast matters because isdigit is undefined for
// negative char values.
bool all_digits(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

// Either slash separates; a null path, or one ending in a separator, gives an empty name.
std::string base_name(const char* path) {
    std::string s = path ? path : "";
    size_t cut = s.find_last_of("/\\");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

}  // namespace

// Letters take effect in turn and later ones override only what they set: -ls ends in OUT_VIEW but
// keeps no_screen from l. Settings made before an error stay changed when -1 is returned.
int parse_query_options(int argc, char** argv, run_settings& rs) {
    if (argc > 0 && argv[0] && *argv[0]) rs.program = base_name(argv[0]);
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        // The letters are read through arg while b, f and h may move i on, so "-fd name" takes the
        // name and still handles d.
        const char* arg = argv[i];
        if (!arg[1]) return -1;
        for (const char* c = arg + 1; *c; ++c) {
            // Every letter but "e" and "l" is taken in either case.
            char letter = (*c == 'E' || *c == 'L') ? *c : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
            // A capital E or L matches no case and ends in the default with -1.
            switch (letter) {
            // The digits are passed over and not stored: in "-b 3 q.enq" the query file is q.enq.
            case 'b':
                rs.no_screen = true;
                rs.output_mode = OUT_SPOOL;
                rs.ask_view_spool = false;
                rs.no_final_wait = true;
                rs.offer_batch = false;
                // A following argument of digits only belongs to the option.
                if (i + 1 < argc && all_digits(argv[i + 1])) ++i;
                break;
            case 'c':
                rs.check_only = true;
                rs.show_plan = true;
                rs.output_mode = OUT_VIEW;
                rs.ask_view_spool = false;
                rs.offer_batch = false;
                break;
            case 'd': rs.show_plan = true; break;
            case 'e':
            case 'l':
                rs.output_mode = letter == 'e' ? OUT_BARS : OUT_COMMAS;
                rs.no_screen = true;
                rs.ask_view_spool = false;
                rs.no_final_wait = true;
                rs.offer_batch = false;
                break;
            case 'f':
                if (i + 1 >= argc) return -1;
                rs.query_name = argv[++i];
                break;
            case 'h':
                if (i + 1 >= argc) return -1;
                // The letter is kept as typed, since h and H are told apart later.
                rs.html_letter = *c;
                rs.html_file = argv[++i];
                rs.no_screen = true;
                rs.output_mode = OUT_SPOOL;
                rs.ask_view_spool = false;
                rs.offer_batch = false;
                // Right after the output file, "-f" names the format file instead of the query.
                // With no name behind it, it is left to the f case, which fails.
                if (i + 2 < argc && std::string(argv[i + 1]) == "-f") {
                    rs.html_format_file = argv[i + 2];
                    i += 2;
                }
                break;
            case 'n': rs.offer_batch = false; break;
            case 'p':
                rs.output_mode = OUT_SPOOL;
                rs.ask_view_spool = false;
                rs.no_final_wait = true;
                break;
            case 'r':
                rs.output_mode = OUT_SPOOL;
                rs.ask_view_spool = false;
                break;
            case 's':
                rs.output_mode = OUT_VIEW;
                rs.ask_view_spool = false;
                rs.offer_batch = false;
                break;
            case 'x':
                rs.keep_work_files = true;
                rs.offer_batch = false;
                break;
            default: return -1;
            }
        }
    }
    // Done after all letters so that their order does not matter: -de and -ed both drop the plan.
    if (rs.output_mode < 0) rs.show_plan = false;
    if (i >= argc) return -1;
    rs.query_file = argv[i++];
    // Everything after the query file is a parameter, even when it begins with a dash.
    for (; i < argc; ++i) rs.parameters.push_back(argv[i]);
    return 0;
}

// Each form takes the usage word, the program and the file word in that order, so a new form must
// keep three %s.
std::vector<std::string> query_usage_lines(const std::string& program) {
    static const char* const forms[] = {
        "%s: %s [-elsrdcb] %s.enq [args]\n",
        "%s: %s [-elsrdcb] [-[H|h] output-file-name] %s.enq [args]\n",
        "%s: %s [-elsrdcb] [-[H|h] output-file-name] [-f html_format_file] %s.enq [args]\n",
    };
    std::vector<std::string> lines;
    for (const char* form : forms) {
        char line[512];
        std::snprintf(line, sizeof line, form, msg_text(QM_USAGE), program.c_str(), msg_text(QM_FILE));
        lines.push_back(line);
    }
    return lines;
}

bool runner_has_screen(const run_settings& rs) { return rs.output_mode >= 0 && !rs.no_screen; }

// no_screen is not consulted here: after -b this is true while runner_has_screen is false.
bool runner_shows_status(const run_settings& rs) { return rs.output_mode >= 0 && rs.html_file.empty(); }
