// The font settings dialog: which faces and sizes are offered, storing the choice in the
// user's settings (and reading it back), the fixed-width warning, Cancel after Apply.
#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"
#include "shell/font_dialog.h"
#include "tests/gui/dialog_session.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives font_dialog through its own widgets and checks the lists, the recorded message boxes and
// the text stored in the user's settings. The tests start from the current font_desc and hand its
// address to a dialog; the later ones also pick a face and a size and click buttons found by
// object name. The fixture puts count_refresh into the global fonts_changed hook, so refreshed
// tells how often a stored choice was announced.
int refreshed = 0;
void count_refresh() { ++refreshed; }

// A scalable face of each pitch among the installed fonts.
std::string face_of(bool fixed) {
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(f) == fixed && QFontDatabase::isScalable(f)) return tvx_text(f);
    // Empty when no installed font qualifies. Only the first test checks for that directly; the
    // others rely on finding the face in the dialog's list.
    return "";
}

class font_dialog_test : public qt_window_test {
protected:
    dialog_session session;
    // Initialised when the fixture object is built, so it holds the previous hook before SetUp
    // replaces it.
    void (*saved_refresh)() = fonts_changed;
    void SetUp() override {
        open_window(5, 30, "Fonts");
        refreshed = 0;
        fonts_changed = count_refresh;
    }
    void TearDown() override {
        fonts_changed = saved_refresh;
        qt_window_test::TearDown();
    }
    static bool lists(const font_dialog& d, const std::string& face) {
        return !d.faces()->findItems(q_text(face), Qt::MatchExactly).isEmpty();
    }
    static void choose(font_dialog& d, const std::string& face, const char* size) {
        auto found = d.faces()->findItems(q_text(face), Qt::MatchExactly);
        // A failed ASSERT returns from this helper only, which is why it must return void; the
        // calling test carries on afterwards.
        ASSERT_FALSE(found.isEmpty()) << face;
        d.faces()->setCurrentItem(found[0]);
        auto sizes = d.sizes()->findItems(size, Qt::MatchExactly);
        ASSERT_FALSE(sizes.isEmpty()) << size;
        d.sizes()->setCurrentItem(sizes[0]);
    }
    static std::string stored(const char* name) {
        std::string v;
        // The marker separates a value that was never written from one stored as an empty string.
        return ks_get(ks_root::current_user, settings_key, name, v) ? v : "<none>";
    }
};

TEST_F(font_dialog_test, fixed_pitch_faces_only_for_the_fixed_font) {
    std::string mono = face_of(true), sans = face_of(false);
    ASSERT_FALSE(mono.empty());
    ASSERT_FALSE(sans.empty());
    font_desc norm = current_font_desc(false), fixed = current_font_desc(true);
    font_dialog variable(&norm, false);
    EXPECT_FALSE(lists(variable, mono));
    EXPECT_TRUE(lists(variable, sans));
    // The two modes are not mirror images: the fixed font accepts both pitches, because a variable
    // face is allowed there with a warning.
    font_dialog fixed_dialog(&fixed, true);
    EXPECT_TRUE(lists(fixed_dialog, mono));
    EXPECT_TRUE(lists(fixed_dialog, sans));
}

TEST_F(font_dialog_test, a_scalable_face_offers_its_sizes_once) {
    std::string mono = face_of(true);
    font_desc desc = current_font_desc(true);
    desc.face = mono, desc.height = 16, desc.width = 8;
    font_dialog d(&desc, true);
    ASSERT_TRUE(lists(d, mono));
    std::vector<std::string> shown;
    for (int i = 0; i < d.sizes()->count(); ++i) shown.push_back(tvx_text(d.sizes()->item(i)->text()));
    std::vector<std::string> want;
    // Nineteen plain heights, 8 to 26, then four width-by-height entries. The whole vector is
    // compared, so a repeated or reordered size fails.
    for (int h = 8; h <= 26; ++h) want.push_back(std::to_string(h));
    for (const char* s : {"8x16", "5x16", "6x18", "10x18"}) want.push_back(s);
    EXPECT_EQ(shown, want);
    // Height 16 also matches the plain entry "16"; the width of 8 is what selects "8x16".
    EXPECT_EQ(tvx_text(d.sizes()->currentItem()->text()), "8x16");
    EXPECT_EQ(d.width()->text(), "8");
    EXPECT_EQ(d.height()->text(), "16");
}

TEST_F(font_dialog_test, the_choice_round_trips_through_the_key_store) {
    std::string mono = face_of(true);
    font_desc desc = current_font_desc(true);
    {
        font_dialog d(&desc, true);
        choose(d, mono, "10x18");
        d.styles()->setCurrentIndex(1);
        d.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(refreshed, 1);
    // The fields are face, height, weight, charset, pitch and family, and width. "10x18" gives
    // height 18 and width 10, and 49 is 0x31 in decimal.
    EXPECT_EQ(stored("font_fixed"), mono + ",18,700,1,49,10");
    font_desc back = current_font_desc(true);
    EXPECT_EQ(back, desc);
    EXPECT_EQ(back.face, mono);
    EXPECT_EQ(back.height, 18);
    EXPECT_EQ(back.width, 10);
    EXPECT_EQ(back.weight, 700);
    // Reopened, the dialog shows what was stored.
    font_dialog again(&back, true);
    EXPECT_EQ(tvx_text(again.faces()->currentItem()->text()), mono);
    EXPECT_EQ(tvx_text(again.sizes()->currentItem()->text()), "10x18");
    EXPECT_EQ(again.styles()->currentText(), "Bold");
}

TEST_F(font_dialog_test, a_variable_face_for_the_fixed_font_warns_and_is_stored) {
    std::string sans = face_of(false);
    font_desc desc = current_font_desc(true);
    font_dialog d(&desc, true);
    choose(d, sans, "12");
    d.findChild<QPushButton*>(QString::number(FONT_APPLY))->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "WARNING: This is not a fixed width font!\nCharacter alignment problems may occur.");
    // A plain size such as "12" carries no width, so the last field is 0.
    EXPECT_EQ(stored("font_fixed"), sans + ",12,400,1,34,0");
    // A cleared width is stored as 0; Cancel after Apply keeps what Apply stored.
    d.height()->setText("13");
    d.width()->clear();
    d.findChild<QPushButton*>(QString::number(FONT_APPLY))->click();
    EXPECT_EQ(stored("font_fixed"), sans + ",13,400,1,34,0");
    d.findChild<QPushButton*>("2")->click();
    EXPECT_EQ(stored("font_fixed"), sans + ",13,400,1,34,0");
    // Two Apply clicks make two refreshes; Cancel adds none.
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(stored("font_norm"), "<none>");
}

}  // namespace
