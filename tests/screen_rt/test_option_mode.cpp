// An option run by its function key with the use-entry-mode request runs under the table's Entry
// mode: a field in its statements is entered even where the screen's current mode only shows.
// Run in process on the recording back end.
#include <gtest/gtest.h>

#include <string>

#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/modes.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "screen/keys.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/screen_frame.h"
#include "tests/screen_rt/loaded_program.h"

TEST(option_mode, an_option_run_in_entry_mode_enters_its_field) {
    for (int use_entry_mode : {1, 0}) {
        SCOPED_TRACE(use_entry_mode);
        loaded_program program("entry_run/option_mode.spl");
        ASSERT_FALSE(HasFailure());
        table_image image(program.path);
        run_procedure(image.proc("clear_note"), 0, 0, 0, 0, 0, nullptr);
        program.gui.script_text("memo\r");

        // The screen's current mode only shows its record.
        proc_frame frame;
        proc_frame* saved = enter_own_frame(frame, image.proc("viewer"), nullptr, true);
        mode_node showing;
        showing.flags = MF_SHOW;
        showing.name = "show";
        frame.mode_list = frame.cur_mode = &showing;
        int performed = 0;
        run_option_key(KEY_FKEY_BASE + 5, use_entry_mode, &performed);
        EXPECT_EQ(performed, 1);
        EXPECT_EQ(frame.cur_mode, &showing) << "the screen's mode is back";
        EXPECT_EQ(frame.mode_list, &showing);
        leave_own_frame(frame, saved, true);
        EXPECT_EQ(loaded_text("note"), use_entry_mode ? "memo" : "none");
    }
}
