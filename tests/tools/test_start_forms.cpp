// The windowed tools' start with a key script that cannot be read: each says why on standard
// error in its own form and ends with its own status, before any screen is opened.
#include "tests/support/cases.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

TEST(StartForms, AnUnreadableKeyScriptIsReportedInEachToolsFormAndStatus) {
    temp_dir dir;
    std::string missing = (dir.path() / "no-such-keys").string();
    std::string reason = "cannot read the key script " + missing + "\n";
    scoped_env keys("TVXKEYSCRIPT", missing.c_str());
    scoped_env platform("QT_QPA_PLATFORM", "offscreen");
    // The program's exit status, standard error and standard output.
    using ending = std::tuple<int, std::string, std::string>;
    auto run = [&](const char* program) {
        child_result r = run_child(std::string(TVX_BIN_DIR) + "/" + program, program, dir.path().string(), {});
        return ending(r.code, r.err, r.out);
    };
    expect_results<const char*, ending>(run, {
        {"tvxdevmenu", {255, reason, ""}},
        {"tvxquerydef", {1, reason, ""}},
        {"tvxbuilder", {1, "tvxbuilder: " + reason, ""}},
        {"tvxscrdesign", {1, "tvxscrdesign: " + reason, ""}},
    });
}

}  // namespace
