// The main query screen in the terminal window: header, a framed column per object and the command
// bar, saved as a picture (build artifact) for a person to look at.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "screen/keyq.h"
#include "screen/keys.h"
#include "tests/gui/frame_shot.h"
#include "tests/gui/window_fixture.h"
#include "tests/tools/enq_support.h"
#include "tools/tvxquerydef/querydef.h"

namespace {

class main_window : public qt_window_test {
protected:
    void SetUp() override {
        start_backend();
        qd_reset_state();
        qd.dict = test_dictionary();  // the panel shows the objects' selected fields from it
    }
    void TearDown() override {
        qd_reset_state();
        qt_window_test::TearDown();
    }
};

TEST_F(main_window, MainScreenScreenshot) {
    ASSERT_EQ(enq_load_text(qd.q,
                            "// customers by region\nselect\n\tcust.custname\n\tcust.region\n\tcust.credit\n"
                            "\torders.ordno\nfrom\n\tcust\n\torders\n",
                            "sales.enq", test_dictionary(), qd.diag),
              1);
    qd.display_name = "/queries/sales";
    qd.main_window = win_create(nullptr, 0, 23, 80, 0, 0);
    ASSERT_NE(qd.main_window, nullptr);
    win_set_title(qd.main_window, "TALVEX Query Generator");
    gui_set_input_window(qd.main_window, 0);
    frame_shot shot;
    shoot_frame_when_shown(gui, "tvxquerydef_main", shot);
    EXPECT_EQ(qd_main_screen(), 0);
    EXPECT_TRUE(shot.taken);
    // The whole bar of a SELECT query.
    for (const char* label : {"&Select", "&Modify-Field", "&Where", "&Report", "e&Xtra"})
        EXPECT_TRUE(shot.buttons.contains(label)) << label << ": " << shot.buttons.join(",").toStdString();
    win_delete(qd.main_window);
    qd.main_window = nullptr;
}

}  // namespace
