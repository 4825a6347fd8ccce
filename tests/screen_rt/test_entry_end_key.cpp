// The terminal window may end a field by a key and still give the typed text, reporting the key
// in its end-key indicator: the screen run time takes the text and then acts on the key. Run in
// process on the recording back end, which answers as the terminal window does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/loaded_program.h"
#include "tests/screen_rt/mode_run.h"

namespace {

class note_screen : public loaded_screen {
public:
    note_screen() : loaded_screen("entry_run/ends.spl", "note-entry", "open_notes") {}
    // The notes written: how many, and the two texts of the last.
    std::string written() {
        call("count_notes");
        return std::to_string(int(loaded_number("seen"))) + " " + loaded_text("text-a") + "|" + loaded_text("text-b");
    }
};

}  // namespace

// The text typed before End or Page Down is taken, and the entry finishes with the defaults of
// the fields after it; Down takes the text and goes on to the field below.
TEST(entry_end_key, a_value_ended_by_a_key_is_taken_and_the_key_acted_on) {
    struct {
        std::vector<const char*> keys;
        const char* written;
    } cases[] = {
        {{"1\r", "abc", "#-3"}, "1 abc|dflt"},
        {{"1\r", "abc", "#-4"}, "1 abc|dflt"},
        {{"1\r", "abc", "#-8", "xyz\r"}, "1 abc|xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        note_screen s;
        EXPECT_EQ(run_mode_in_frame(s.gui, s.screen, c.keys, 0x4002), 0) << calls_of(s.gui);
        EXPECT_EQ(s.written(), c.written) << calls_of(s.gui);
    }
}
