// The command line and the work file names.
#include "tools/tvxbuilder/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace builder {

builder_options parse_options(const std::vector<std::string>& args) {
    builder_options o;
    size_t i = 0;
    // Letters can be joined, so "-sv" sets both s and v. An empty argument or one without '-' ends
    // the groups, and after it even "-x" is an operand.
    for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; i++) {
        for (size_t k = 1; k < args[i].size(); k++) {
            switch (args[i][k]) {
                case 's': o.s = true; break;
                case 'v': o.v = true; break;
                case 'p': o.p = true; break;
                case 'r': o.r = true; break;
                case 'm': o.m = true; break;
                // The browse letters share one field, so the last one wins: "-bq" gives 3.
                case 'b': o.browse_mode = 1; break;
                case 'B':
                case 'f': o.browse_mode = 2; break;
                case 'q': o.browse_mode = 3; break;
                case 'i': o.i = true; break;
                case 'o': o.o = true; break;
                case 'c': o.c = true; break;
                default: o.bad_letter = true;
            }
        }
    }
    for (; i < args.size(); i++) o.operands.push_back(args[i]);
    if (o.s && o.r) {
        o.r = false;
        o.both_screens = true;
    }
    return o;
}

std::string target_name(const std::string& operand, bool* dir_given) {
    *dir_given = !operand.empty() && (operand.back() == '/' || operand.back() == '\\');
    if (*dir_given) return operand;
    // The comparison is case-sensitive: "a.spl" stays as it is, "a.SPL" becomes "a.SPL.spl".
    if (operand.size() >= 4 && operand.compare(operand.size() - 4, 4, ".spl") == 0) return operand;
    return operand + ".spl";
}

bool make_work_names(char letter, std::vector<std::string>& names) {
    names.clear();
    const char* t = std::getenv("TEMP");
    std::string stem = std::string(t && *t ? t : "/tmp") + "/" + letter + "XXXXXX";
    // mkstemp writes the unique letters over the X's in `stem` itself, so the three names must be
    // built after this call.
    int fd = mkstemp(stem.data());
    if (fd < 0) return false;
    close(fd);
    for (const char* ext : {".spl", ".op6", ".enq"}) {
        std::string n = stem + ext;
        int f = open(n.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (f < 0) {
            // `names` holds just the files created so far, so a file that already had the refused
            // name is not removed. The stem is not in the list yet and needs its own unlink.
            remove_work_names(names);
            unlink(stem.c_str());
            names.clear();
            return false;
        }
        close(f);
        names.push_back(n);
    }
    // The stem goes last, which keeps ".spl" at names[0] and ".enq" at names[2], where the writers
    // in qbf.cpp expect them.
    names.push_back(stem);
    return true;
}

void remove_work_names(const std::vector<std::string>& names) {
    for (const std::string& n : names) unlink(n.c_str());
}

}  // namespace builder
