// Runs a program of this folder with tvxrun on the recording back end, playing a key script,
// and compares what was recorded with a golden transcript.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/support/text_search.h"

// The settings of a run on the embedded database: database name on SQLite (its file under the
// root's data folder, which is made), for as long as the object lives.
struct sqlite_site {
    sqlite_site(const engine_root& root, const std::string& database);
    scoped_env database, engine;
};

// A run on a key script: the run itself and every call the recording back end recorded, one a
// line.
struct scripted_run : run_result {
    std::string transcript;
};

// Compiles tests/screen_rt/<program> (a path under the folder) and runs it with the keys; args
// follow the program's name on the command line. With seconds above 0 a run that has not
// ended by then is killed (engine_root::run_raw).
scripted_run run_scripted(engine_root& root, const std::string& program, const std::string& keys,
                          const std::string& options = "", const std::string& args = "", int seconds = 0);
// Runs as run_scripted does and expects a clean end with the parameters `params` returned.
scripted_run run_to_end(engine_root& root, const std::string& program, const std::string& keys,
                        const std::string& params);
// Runs the program in batch mode (-b), where what it waits for cannot be done: expects the run to
// end with status 255 and the message in the error log.
scripted_run expect_refused_in_batch(engine_root& root, const std::string& program, const std::string& message);
// A key script and the parameters the program returns after it, one a line.
struct keys_case {
    const char* keys;
    const char* params;
};
// Runs the program once for each case on its keys and expects a clean end with the case's
// returned parameters: all in `shared`, or each in a fresh install root of its own when null
// (`prepare` then called on each before its run).
void expect_params_for_keys(const std::string& program, const std::vector<keys_case>& cases,
                            engine_root* shared = nullptr, const std::function<void(engine_root&)>& prepare = {});
// Searches of a recorded transcript, kept in a namespace of their own: their names are short
// and common.
namespace transcript_text {

using ::count_of;
// Where the text first appears in the transcript from `from` on (npos when it does not, or
// when `from` is npos itself).
inline size_t after(const std::string& all, const std::string& text, size_t from) {
    return from == std::string::npos ? from : all.find(text, from);
}
// Where each of the texts appears, each looked for from where the one before it stands (the
// first from `from`): npos from the first one missing on.
inline std::vector<size_t> in_order(const std::string& all, const std::vector<std::string>& texts, size_t from = 0) {
    std::vector<size_t> at;
    for (const std::string& t : texts) at.push_back(from = after(all, t, from));
    return at;
}

}  // namespace transcript_text

// Each of the texts appears in the transcript; none of them does.
void expect_in_transcript(const std::string& transcript, const std::vector<std::string>& texts);
void expect_not_in_transcript(const std::string& transcript, const std::vector<std::string>& texts);
// Compares the transcript with the golden file under tests/screen_rt/; with TVX_UPDATE_GOLDEN
// set the golden file is written instead.
void expect_golden(const std::string& transcript, const std::string& golden);
