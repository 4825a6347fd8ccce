/*
 * Turns the command line into the global opt, which the rest of the preprocessor reads. The
 * predefined names are put into the definitions list first, unless the program runs as "cpp", and
 * -D entries follow in the order given; that order decides which value wins when the list is
 * entered. Any argument that breaks a rule stops the parse at once with false, leaving opt partly
 * filled, so its contents count only after a true result.
 */
#include "tools/tvxmacro/options.h"

#include <cctype>
#include <cstdio>

macro_options opt;

namespace {

// The limit covers the whole list. In 4GL mode the 49 predefined names use part of it, which
// leaves room for 51 -D options.
constexpr size_t max_definitions = 100;
constexpr size_t max_include_dirs = 10;
constexpr size_t max_undefs = 10;
constexpr size_t max_err_name = 127;

// The names every 4GL source knows: the operations-table version, the file layer's error
// codes, the results of a called program and the object model's creation-context flags.
const std::pair<const char*, const char*> predefined[] = {
    {"OPT_VERSION", "7"},
    {"ENOENT", "2"}, {"EACCESS", "13"}, {"EMFILE", "24"},
    {"ENOSPC", "28"}, {"ENOLCK", "46"}, {"EDUPL", "100"},
    {"ENOTOPEN", "101"}, {"EBADARG", "102"}, {"EBADKEY", "103"},
    {"ETOOMANY", "104"}, {"EBADFILE", "105"}, {"ENOTEXCL", "106"},
    {"ELOCKED", "107"}, {"EKEXISTS", "108"}, {"EPRIMKEY", "109"},
    {"EENDFILE", "110"}, {"ENOREC", "111"}, {"ENOCURR", "112"},
    {"EFLOCKED", "113"}, {"EFNAME", "114"}, {"ENOSHMEM", "123"},
    {"ECHIND", "10000"}, {"ECHDIR", "10001"}, {"ECHCUR", "10002"},
    {"ENOTLOCKED", "10003"}, {"EBEGLIST", "10004"}, {"EHAVETRANS", "10005"},
    {"EINTRANS", "10006"}, {"EFLDNOTSEL", "10007"}, {"EBADSERVER", "10008"},
    {"ERECORDCHANGED", "10011"}, {"EXIT_NORMAL", "0"}, {"EXIT_WITH_NO_VALUE", "-1"},
    {"EXIT_PROGRAM_ABORTED", "-2"}, {"EXIT_PROGRAM_NOT_FOUND", "-3"}, {"CLSCTX_INPROC_SERVER", "1"},
    {"CLSCTX_INPROC_HANDLER", "2"}, {"CLSCTX_LOCAL_SERVER", "4"}, {"CLSCTX_INPROC_SERVER16", "8"},
    {"CLSCTX_REMOTE_SERVER", "16"}, {"CLSCTX_INPROC_HANDLER16", "32"}, {"CLSCTX_NO_CODE_DOWNLOAD", "1024"},
    {"CLSCTX_NO_CUSTOM_MARSHAL", "4096"}, {"CLSCTX_ENABLE_CODE_DOWNLOAD", "8192"},
    {"CLSCTX_NO_FAILURE_LOG", "16384"},
    {"CLSCTX_DISABLE_AAA", "32768"}, {"CLSCTX_ENABLE_AAA", "65536"},
    {"CLSCTX_FROM_DEFAULT_CONTEXT", "131072"},
};

}  // namespace

void path_to_unix(std::string& path) {
    for (char& c : path)
        if (c == '\\') c = '/';
}

void print_usage() {
    std::printf("usage: %s %s source [dest]\n", opt.program.c_str(), "[-C] [-P] [-E] [-D] [-I]");
}

bool parse_options(int argc, char** argv) {
    std::string self = argc > 0 && argv[0] ? argv[0] : "tvxmacro";
    // Both separators are tried because the program may have been started under a path written
    // either way. Only the exact name "cpp" selects C mode; "cpp2" does not.
    size_t cut = self.find_last_of("/\\");
    opt.program = cut == std::string::npos ? self : self.substr(cut + 1);
    opt.cpp_mode = opt.program == "cpp";
    if (!opt.cpp_mode)
        for (const auto& [name, value] : predefined) opt.defines.emplace_back(name, value);

    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            if (files == 0)
                opt.source = arg;
            else if (files == 1)
                opt.dest = arg;
            else
                return false;
            ++files;
            continue;
        }
        // A lone "-" is a usage error, not a name for standard input.
        if (arg.size() == 1) return false;
        // Letters without a value can share one argument, in either case: "-pw" sets no_markers
        // and no_warnings. A letter that takes a value uses up the rest of the argument, so
        // "-PDX=1" sets no_markers and defines X as 1.
        for (size_t j = 1; j < arg.size(); ++j) {
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[j])));
            std::string rest = arg.substr(j + 1);
            bool takes_rest = true;
            switch (letter) {
            case 'C': opt.keep_comments = opt.to_stdout = true; takes_rest = false; break;
            case 'E': opt.to_stdout = true; takes_rest = false; break;
            case 'L': opt.no_pause = true; takes_rest = false; break;
            case 'P': opt.no_markers = true; takes_rest = false; break;
            case 'W': opt.no_warnings = true; takes_rest = false; break;
            case 'X': opt.count_defines = true; takes_rest = false; break;
            case 'D': {
                size_t eq = rest.find('=');
                // Only the first '=' separates: "-DA=b=c" gives A the body "b=c". "-DA" gives "1",
                // while "-DA=" gives an empty body. With no '=', eq is npos and substr takes the
                // whole text as the name.
                std::string name = rest.substr(0, eq);
                if (name.empty()) return false;
                opt.defines.emplace_back(name, eq == std::string::npos ? "1" : rest.substr(eq + 1));
                break;
            }
            case 'I':
                // The value must follow the letter directly; "-I dir" is refused because rest is
                // empty there. The eleventh directory is refused too.
                if (rest.empty() || opt.include_dirs.size() == max_include_dirs) return false;
                path_to_unix(rest);
                opt.include_dirs.push_back(rest);
                break;
            case 'O':
                if (rest.empty() || rest.size() > max_err_name) return false;
                path_to_unix(rest);
                opt.err_name = rest;
                break;
            case 'U':
                if (rest.empty() || opt.undefs.size() == max_undefs) return false;
                opt.undefs.push_back(rest);
                break;
            default: return false;
            }
            if (takes_rest) break;
        }
    }
    // Checked after the loop, as the source and the options may come in any order.
    if (opt.source.empty() || opt.defines.size() > max_definitions) return false;
    path_to_unix(opt.source);
    path_to_unix(opt.dest);
    return true;
}
