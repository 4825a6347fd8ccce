// The View menu of a screen with a data grid: the view commands, the standard view and the
// screen's saved views (the initial one marked), rebuilt each time the menu opens.
#include "platform/registry/keystore.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/qt_gui.h"
#include "screen/saved_views.h"
#include "shell/browser.h"
#include "shell/colours.h"
#include "shell/menu_cmds.h"
#include "shell/startup.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class view_menu : public qt_window_test {
protected:
    temp_dir dir;
    app_schemes schemes;
    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        open_window(12, 70, "Orders");
        browser_attach(gui);
        menu_cmds_attach(gui, &schemes);
        w->settings_key = strdup("prog/orders");
    }
    void TearDown() override {
        menu_cmds_detach();
        browser_detach();
        qt_window_test::TearDown();
        ks_set_root_dir(ks_root::current_user, "");
    }
    QMenu* open_view_menu() {
        for (QAction* a : shell_menu_bar()->actions()) {
            if (a->data().toInt() != ID_VIEW_MENU) continue;
            QMenu* m = a->menu();
            emit m->aboutToShow();
            return m;
        }
        return nullptr;
    }
    static std::vector<std::string> texts(QMenu* m) {
        std::vector<std::string> v;
        for (QAction* a : m->actions()) v.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return v;
    }
};

}  // namespace

TEST_F(view_menu, lists_the_saved_views_of_a_screen_with_a_grid) {
    QMenu* m = open_view_menu();
    ASSERT_NE(m, nullptr);
    // No grid: the view commands only.
    EXPECT_EQ(texts(m), (std::vector<std::string>{"&Save As", "D&elete Current View", "Make Current View The &Default",
                                                  "&Restore Column Size/Position"}));

    scr_object* grid = sobj_create_i(SK_GRID, w, 900, 0, 6, 60, 1, 2);
    ASSERT_EQ(gui_sobj_show(grid, nullptr, 0, 0), 0);
    std::string key = view_key_path("prog/orders", "");
    ks_create_key(ks_root::current_user, key + "\\Wide");
    ks_create_key(ks_root::current_user, key + "\\Narrow");
    set_initial_view(key, "Narrow");
    m = open_view_menu();
    EXPECT_EQ(texts(m), (std::vector<std::string>{"&Save As", "D&elete Current View", "Make Current View The &Default",
                                                  "&Restore Column Size/Position", "-", "Restore Standard &View", "Wide",
                                                  "Narrow (Default)"}));
    QAction* second = m->actions().back();
    EXPECT_EQ(second->data().toInt(), ID_VIEW_LOAD_1 + 1);
    EXPECT_EQ(listed_views[1], "Narrow");
    // No named view is shown: deleting is greyed, saving is not.
    EXPECT_FALSE(m->actions()[1]->isEnabled());
    EXPECT_TRUE(m->actions()[0]->isEnabled());
}
