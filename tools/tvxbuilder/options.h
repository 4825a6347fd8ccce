// The generator's command line and its work file names.
#pragma once

#include <string>
#include <vector>

namespace builder {

struct builder_options {
    bool s = false, v = false, p = false, r = false, m = false, b = false, q = false, i = false, o = false,
         c = false;
    int browse_mode = 0;  // 0 none, 1 -b, 2 -B or -f, 3 -q
    bool both_screens = false;
    bool bad_letter = false;
    std::vector<std::string> operands;
};

// Option groups up to the first argument without '-', then the operands (argv[0] excluded).
builder_options parse_options(const std::vector<std::string>& args);

// The target name of the command line: ".spl" added unless it ends exactly so; a directory
// name (ending in a separator) is kept as it is.
std::string target_name(const std::string& operand, bool* dir_given);

// Three work names with one unique stem in TEMP (else /tmp): ".spl", ".op6", ".enq". The stem
// is made by mkstemp (mode 0600) and each of the three files is created exclusively with mode
// 0600, so no other user can put a file under a name the generator is about to use. `letter`
// is 'B' for the browse programs and 'F' for the condition work file. false when a file cannot
// be made (nothing is left behind then).
bool make_work_names(char letter, std::vector<std::string>& names);
// Removes the work files and their stem.
void remove_work_names(const std::vector<std::string>& names);

}  // namespace builder
