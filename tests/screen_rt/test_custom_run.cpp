// A customised screen run by tvxrun on the recording back end: the customisation file of the
// program adds items to the screen and narrows what a field accepts.
#include <gtest/gtest.h>

#include "tests/screen_rt/custom_support.h"
#include "tests/screen_rt/screen_run.h"

namespace {

const char* inv_qsf =
    "# The site's parts screen.\n"
    "procedure inv\n"
    "{\n"
    "   accept\n"
    "   {\n"
    "      name = part\n"
    "      disallowed = 'B'\n"
    "   }\n"
    "   trigger\n"
    "   {\n"
    "      name = qty\n"
    "      tag = 5\n"
    "      trigger_point = after_accept\n"
    "      type = command_with_status\n"
    "      run = /bin/sh '-c' 'case $0 in *7) exit 0;; esac; exit 1' qty\n"
    "   }\n"
    "   display\n"
    "   {\n"
    "      orig_text = Parts\n"
    "      text = Spare parts\n"
    "   }\n"
    "}\n"
    "procedure panel\n"
    "{\n"
    "   display\n"
    "   {\n"
    "      add = true\n"
    "      coordinate = 5,15\n"
    "      name = note\n"
    "   }\n"
    "   display\n"
    "   {\n"
    "      add = true\n"
    "      coordinate = 6,15\n"
    "      text = Site text\n"
    "   }\n"
    "}\n";

}  // namespace

TEST(custom_run, a_customised_screen_shows_its_extra_field_and_checks_its_changed_list) {
    engine_root root;
    temp_dir sites;
    sites.write("inv.qsf", inv_qsf);
    scoped_env zrd("TVXZRDDIR", nullptr);
    // B is refused by the changed list; 8 by the quantity's validation trigger.
    const char* keys = "\"B\" Enter Enter \"C\" Enter \"8\" Enter Backspace Backspace Backspace \"7\" Enter";
    {
        scoped_env qsf("TVXQSFPATH", sites.str().c_str());
        scripted_run r = run_scripted(root, "custom/inv.spl", keys);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, "C\n7\n") << r.transcript;
        expect_in_transcript(r.transcript, {"'spare     '", "'Site text'", "'Spare parts'", "'Disallowed: 'B''", "key=0 '8'"});
        expect_golden(r.transcript, "custom/inv.golden");
    }
    // Without the customisation the program's own list accepts B, and no item is added.
    scoped_env qsf("TVXQSFPATH", nullptr);
    scripted_run r = run_scripted(root, "custom/inv.spl", "\"B\" Enter \"7\" Enter");
    EXPECT_EQ(r.params, "B\n7\n") << r.transcript;
    EXPECT_EQ(r.transcript.find("Site text"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("'Parts'"), std::string::npos) << r.transcript;
}

// A customised default naming a field the program does not have: Enter on the empty field
// shows the unknown-field message (acknowledged) and the field is entered again.
TEST(custom_run, a_default_naming_no_field_is_refused_with_its_message) {
    engine_root root;
    qsf_sites sites;
    sites.write("inv.qsf",
                "procedure inv\n{\n   accept\n   {\n      name = part\n      default = nosuchfield\n   }\n}\n");
    scripted_run r = run_scripted(root, "custom/inv.spl", "Enter Enter \"C\" Enter \"7\" Enter");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "C\n7\n") << r.transcript;
    EXPECT_NE(r.transcript.find("Unknown override field: nosuchfield"), std::string::npos) << r.transcript;
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
}
