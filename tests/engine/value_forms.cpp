// The recorded results of runs (see value_forms.h).
#include "tests/engine/value_forms.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Every occurrence of `from` in text replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// The text with the work folder and the install root named, and the user the error box names.
std::string normalised(const std::string& text, const engine_root& root) {
    std::string out = replaced(replaced(text, root.dir(), "<dir>"), root.root(), "<root>");
    for (size_t at = 0; (at = out.find("USER: ", at)) != std::string::npos;) {
        size_t end = out.find('\n', at);
        out.replace(at + 6, (end == std::string::npos ? out.size() : end) - at - 6, "<user>");
        at += 12;
    }
    return out;
}

// The file of the running test's suite.
std::string suite_file() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info ? info->test_suite_name() : "none";
    for (char& c : suite)
        if (c == '/') c = '.';
    return expected_path() + "/" + suite + ".txt";
}

// A record: "== key", then "status N", "params LENGTH" and that many bytes, "output LENGTH" and
// that many bytes, each piece ended by a new line.
struct record {
    int status = 0;
    std::string params, output;
};

bool read_piece(std::istream& in, const char* name, std::string* text) {
    std::string word;
    size_t length = 0;
    if (!(in >> word >> length) || word != name || in.get() != '\n') return false;
    text->assign(length, '\0');
    in.read(text->data(), static_cast<std::streamsize>(length));
    return in.get() == '\n';
}

// The records of a file, by key.
const std::map<std::string, record>& records_of(const std::string& file) {
    static std::map<std::string, std::map<std::string, record>> files;
    auto [it, fresh] = files.try_emplace(file);
    if (!fresh) return it->second;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) != 0) continue;
        record r;
        std::string status;
        if (!(in >> status >> r.status) || status != "status" || in.get() != '\n') break;
        if (!read_piece(in, "params", &r.params) || !read_piece(in, "output", &r.output)) break;
        it->second[line.substr(3)] = r;
    }
    return it->second;
}

}  // namespace

std::string expected_path() { return std::string(TVX_TEST_ROOT) + "/engine/expected"; }

run_result expect_recorded(engine_root& root, const char* program, const std::vector<std::string>& args,
                           const std::string& context) {
    run_result run = root.run(program, args);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string key = std::string(info ? info->name() : "") + " | " + program + " | " + context + " |";
    for (const std::string& a : args) key += " " + a;
    record got;
    got.status = run.status;
    got.params = normalised(run.params, root);
    got.output = normalised(run.output, root);
    const char* recording = std::getenv("TVX_RECORD_EXPECTED");
    if (recording && recording[0] == '1') {
        std::ofstream out(suite_file(), std::ios::binary | std::ios::app);
        out << "== " << key << "\nstatus " << got.status << "\nparams " << got.params.size() << "\n"
            << got.params << "\noutput " << got.output.size() << "\n" << got.output << "\n";
        return run;
    }
    const auto& records = records_of(suite_file());
    auto it = records.find(key);
    if (it == records.end()) {
        ADD_FAILURE() << "no recorded results for " << key << " in " << suite_file();
        return run;
    }
    EXPECT_EQ(got.status, it->second.status) << key;
    EXPECT_EQ(got.params, it->second.params) << key;
    EXPECT_EQ(got.output, it->second.output) << key;
    return run;
}
