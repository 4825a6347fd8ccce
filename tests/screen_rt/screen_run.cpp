/*
 * Plays key scripts against compiled programs and checks status, returned parameters, transcript
 * and error log. run_scripted does the run; run_to_end and expect_refused_in_batch check its
 * outcome, and expect_params_for_keys repeats run_to_end over a table of cases. The checks are
 * EXPECT ones, so after a failure the caller still gets the result.
 */
#include "tests/screen_rt/screen_run.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <filesystem>

scripted_run run_scripted(engine_root& root, const std::string& program, const std::string& keys,
                          const std::string& options, const std::string& args, int seconds) {
    // When the compile fails this is returned with an empty transcript, and nothing is run.
    scripted_run r;
    if (!root.compiled_test_program(program)) return r;
    std::string stem = std::filesystem::path(program).stem().string();
    // Options must end in a blank, as none is added: "-b " with screen_loop/ask.spl gives "-b -p
    // params.txt ask". The cast assigns the base part alone, so the transcript filled during the
    // call is kept.
    static_cast<run_result&>(r) = root.run_on_keys(
        keys, options + "-p params.txt " + stem + (args.empty() ? "" : " " + args), &r.transcript, seconds);
    return r;
}

void expect_in_transcript(const std::string& transcript, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        EXPECT_NE(transcript.find(text), std::string::npos) << text << "\n" << transcript;
}

// An empty text is found at position 0, so it fails here.
void expect_not_in_transcript(const std::string& transcript, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        EXPECT_EQ(transcript.find(text), std::string::npos) << text << "\n" << transcript;
}

void expect_golden(const std::string& transcript, const std::string& golden) {
    expect_golden_file(std::string(TVX_TEST_DATA) + "/" + golden, transcript);
}

sqlite_site::sqlite_site(const engine_root& root, const std::string& name)
    : database("TVXDATABASE", ("@" + name).c_str()), engine("TVXDBENGINE", nullptr) {
    // A folder that already exists is no error, so one root can serve several sites.
    std::filesystem::create_directories(root.root() + "/data");
}

void expect_params_for_keys(const std::string& program, const std::vector<keys_case>& cases, engine_root* shared,
                            const std::function<void(engine_root&)>& prepare) {
    for (const keys_case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Lives for one case, so no files pass from case to case; a shared root carries them over.
        std::optional<engine_root> own;
        engine_root& root = shared ? *shared : own.emplace();
        // With a shared root `prepare` is not called: the caller sets that root up first.
        if (!shared && prepare) prepare(root);
        run_to_end(root, program, c.keys, c.params);
    }
}

scripted_run expect_refused_in_batch(engine_root& root, const std::string& program, const std::string& message) {
    scripted_run r = run_scripted(root, program, "", "-b ");
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(root.error_log().find(message), std::string::npos) << root.error_log();
    return r;
}

scripted_run run_to_end(engine_root& root, const std::string& program, const std::string& keys,
                        const std::string& params) {
    scripted_run r = run_scripted(root, program, keys);
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(r.params, params) << r.transcript;
    return r;
}
