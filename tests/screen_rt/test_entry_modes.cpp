// One mode of a screen over a memory object, run in process on scripted keys: entry inserts
// what was typed; escaping an entry that changed data asks "Really cancel entry?" first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/mode_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/loaded_program.h"

namespace {

class pet_screen : public loaded_screen {
public:
    pet_screen() : loaded_screen("entry/pets.spl", "pet_entry", "open_pets") {}
    // Runs the entry mode of the screen in a frame of its own: run_screen_mode's result.
    int enter(const std::vector<const char*>& keys, int mode = 0x4002) {
        return run_mode_in_frame(gui, screen, keys, mode);
    }
    // The value of a program field after count_pets has run over the object.
    double counted(const char* name) {
        call("count_pets");
        return loaded_number(name);
    }
};

}  // namespace

TEST(entry_modes, an_entry_mode_inserts_what_was_typed) {
    pet_screen s;
    EXPECT_EQ(s.enter({"Rex\r", "7\r"}), 0) << calls_of(s.gui);
    EXPECT_EQ(s.enter({"Tib\r", "12\r"}), 0) << calls_of(s.gui);
    EXPECT_EQ(s.counted("seen"), 2);
    EXPECT_EQ(s.counted("ages"), 19);
}

// Entered, corrected and removed: the object holds exactly what was typed at each step.
TEST(entry_modes, a_record_entered_corrected_and_removed) {
    pet_screen s;
    ASSERT_EQ(s.enter({"Rex\r", "7\r"}), 0) << calls_of(s.gui);
    s.call("find_rex");
    // Correct: Enter keeps the name, the age is typed again.
    EXPECT_EQ(s.enter({"\r", "9\r"}, 0x4005), 0) << calls_of(s.gui);
    EXPECT_EQ(s.counted("seen"), 1);
    EXPECT_EQ(s.counted("ages"), 9);
    s.call("find_rex");
    // Remove: no field is entered and, without a CONFIRM, the record goes.
    EXPECT_EQ(s.enter({}, 0x4009), 0) << calls_of(s.gui);
    EXPECT_EQ(s.counted("seen"), 0);
}

TEST(entry_modes, escape_after_a_change_asks_before_the_entry_is_cancelled) {
    pet_screen s;
    // Escape on the second field; No keeps entry going at the last field, then Escape and Yes.
    EXPECT_EQ(s.enter({"Rex\r", "#-1", "n", "#-1", "y"}), -1) << calls_of(s.gui);
    std::string calls = calls_of(s.gui);
    size_t first = calls.find("Really cancel entry?");
    EXPECT_NE(first, std::string::npos) << calls;
    EXPECT_NE(calls.find("Really cancel entry?", first + 1), std::string::npos) << calls;
    EXPECT_EQ(s.counted("seen"), 0);
    // Escape before anything changed leaves at once.
    s.gui.calls.clear();
    EXPECT_EQ(s.enter({"#-1"}), -1);
    EXPECT_EQ(calls_of(s.gui).find("Really cancel entry?"), std::string::npos) << calls_of(s.gui);
}
