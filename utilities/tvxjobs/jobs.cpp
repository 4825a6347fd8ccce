// The launcher's command line and the argument vector of its job.
#include "utilities/tvxjobs/jobs.h"

#include <cctype>

namespace {

// Option letters that end the program at once wherever they come.
bool ends_at_once(char c) { return c == 'c' || c == 'd' || c == 'l' || c == 'r' || c == 's'; }

}  // namespace

jobs_request jobs_parse(int argc, const char* const* argv) {
    jobs_request rq;
    jobs_request usage;
    int i = 1;
    bool first = true;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* w = argv[i];
        if (w[1] == 0 || w[2] != 0) return usage;
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])));
        if (ends_at_once(c)) {
            rq.action = jobs_request::END_NOW;
            return rq;
        }
        if (first && (c == 'b' || c == 'p' || c == 't')) {
            rq.action = jobs_request::END_NOW;
            return rq;
        }
        if (first && c != 'q') return usage;
        bool takes_value = c == 'q' || c == 'h' || c == 'o' || c == 'b' || c == 'p' || c == 't' || c == 'n';
        if (takes_value && i + 1 >= argc) return usage;
        switch (c) {
        case 'q': {
            if (!first) return usage;
            char q = static_cast<char>(std::tolower(static_cast<unsigned char>(argv[++i][0])));
            if (q == 'p') q = 's';
            if (q != 's' && q != 'q' && q != 'c') return usage;
            rq.queue = q;
            break;
        }
        case 'h':
            if (rq.has_home) return usage;
            rq.has_home = true;
            rq.home = argv[++i];
            break;
        case 'o':
            rq.has_log = true;
            rq.log = argv[++i];
            break;
        case 'm':
            rq.mail = true;
            rq.wait = true;
            break;
        case 'w':
            rq.wait = true;
            break;
        case 'z':
            ++i;
            goto words;
        case 'b':
        case 'p':
        case 't':
        case 'n':
            ++i;  // the value has no effect here
            break;
        default:
            return usage;
        }
        first = false;
    }
words:
    if (!rq.queue) return usage;
    for (; i < argc; ++i) rq.words.emplace_back(argv[i]);
    if (rq.words.empty()) return usage;
    rq.action = jobs_request::RUN;
    return rq;
}

std::string jobs_quote(const std::string& word) {
    if (!word.empty() && word[0] != '"' && word.find(' ') == std::string::npos) return word;
    std::string q = "\"";
    for (char c : word) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

bool jobs_build(const jobs_request& rq, const std::string& bin_dir, bool batch_log, jobs_plan& plan,
                std::string* why) {
    plan = jobs_plan{};
    // The length of the command line the job would have had as one text: the program in quotes
    // and its fixed options, then every word followed by a blank.
    size_t line = 0;
    if (rq.queue == 'c') {
        if (rq.words[0].size() > static_cast<size_t>(JOBS_PROGRAM_MAX)) {
            if (why) *why = "Program name too long";
            return false;
        }
        plan.program = rq.words[0];
        plan.search = true;
        plan.argv = rq.words;
        for (const std::string& w : rq.words) plan.words_text += w + ' ';
    } else {
        if (rq.wait || batch_log) {
            plan.program = bin_dir + (rq.queue == 'q' ? "tvxquery" : "tvxrun");
            plan.argv = {plan.program, "-b"};
            line = plan.program.size() + 6;  // "\"%s\" -b "
        } else {
            plan.program = bin_dir + "tvxjobs";
            plan.self = true;
            plan.argv = {plan.program, "-q", std::string(1, rq.queue), "-m"};
            line = plan.program.size() + 11;  // "\"%s\" -q %c -m "
            // A first word that looks like an option must reach the second launcher as a job word.
            if (rq.words[0][0] == '-') plan.argv.push_back("-z");
        }
        for (const std::string& w : rq.words) {
            plan.argv.push_back(w);
            plan.words_text += jobs_quote(w) + ' ';
        }
    }
    line += plan.words_text.size();
    if (line >= static_cast<size_t>(JOBS_LINE_MAX)) {
        if (why) *why = "Command line too long";
        return false;
    }
    return true;
}
