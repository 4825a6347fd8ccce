// The windowed tools' start with a key script that cannot be read: each says why on standard
// error in its own form and ends with its own status, before any screen is opened.
#include "tests/support/support.h"
#include "tests/tools/child.h"

#include <gtest/gtest.h>

namespace {

TEST(StartForms, AnUnreadableKeyScriptIsReportedInEachToolsFormAndStatus) {
    temp_dir dir;
    std::string missing = (dir.path() / "no-such-keys").string();
    std::string reason = "cannot read the key script " + missing + "\n";
    struct {
        const char* program;
        std::string err;
        int code;
    } cases[] = {
        {"tvxdevmenu", reason, 255},
        {"tvxquerydef", reason, 1},
        {"tvxbuilder", "tvxbuilder: " + reason, 1},
        {"tvxscrdesign", "tvxscrdesign: " + reason, 1},
    };
    scoped_env keys("TVXKEYSCRIPT", missing.c_str());
    scoped_env platform("QT_QPA_PLATFORM", "offscreen");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        child_result r = run_child(std::string(TVX_BIN_DIR) + "/" + c.program, c.program, dir.path().string(), {});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
