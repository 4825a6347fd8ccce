// Field display: the text a field shows for its type, picture and value, its place and width,
// and the show modes that blank it, remove it or give back what was typed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/screen_rt/display.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "tests/screen_rt/display_screen.h"

namespace {

// Stores a value into a global field: a text padded with blanks, a number in its storage form.
void store(display_screen_test& s, const std::string& field, const std::string& text, double number = 0) {
    uint32_t fld = s.field_named(field);
    ASSERT_NE(fld, 0u) << field;
    uint16_t size = get_be16(op_table_base + fld + FD_SIZEWORD) & 0x7FFF;
    unsigned char* at = s.storage(field);
    if (fld_is_number(size)) {
        double_to_fld(&number, size, at);
    } else {
        std::memset(at, ' ', size);
        std::memcpy(at, text.data(), text.size() < size ? text.size() : size);
    }
}

// The descriptor of the field's ACCEPT, with a picture as a PICTURE clause would give it.
acc_desc descriptor(display_screen_test& s, const std::string& field, const char* picture) {
    acc_desc d;
    get_acc(s.fields.at(field), &d, 1);
    static char code[sizeof picture_code];
    if (picture && *picture) {
        EXPECT_GE(picture_compile(picture), 0) << picture;
        std::memcpy(code, picture_code, sizeof code);
        d.picture = code;
        d.size = picture_size;
        d.width = uint16_t(picture_width);
    }
    return d;
}

}  // namespace

TEST(field_display, text_by_type_picture_and_value) {
    display_screen_test s("fields.spl", "shown");
    struct {
        const char* field;
        const char* picture;
        const char* text;  // the value of a text field
        double number;     // the value of a numeric field
        const char* shown;
        int width;
    } cases[] = {
        {"cust-name", "", "Smith", 0, "Smith     ", 10},
        {"cust-name", "", "", 0, "          ", 10},
        {"amount", "", "", 1234.5, " 1234.50", 8},
        {"amount", "", "", 0, "    0.00", 8},
        {"amount", "zz,zz9.99", "", 1234.5, " 1,234.50", 9},
        {"signed-amount", "", "", -12, "  -12", 5},
        {"tally", "999", "", 7, "007", 3},
        {"tally", "", "", 7, "  7", 3},
        // Cut at the window's right edge: 30 wide at column 70 of 80 leaves 11 columns.
        {"long-text", "", "abcdefghijklmnopqrstuvwxyz", 0, "abcdefghijklmnopqrstuvwxyz    ", 11},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.picture + "'");
        store(s, c.field, c.text, c.number);
        acc_desc d = descriptor(s, c.field, c.picture);
        char text[1100];
        int n = field_value_text(&d, text, sizeof text);
        EXPECT_EQ(std::string(text, n), c.shown);
        display_field_current(&d, 1, 0);
        scr_object* o = s.object(SK_ENTRY, d.record);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(s.text_of(SK_ENTRY, d.record), c.shown);
        EXPECT_EQ(o->width_c, c.width);
        EXPECT_EQ(o->row_c, int(d.row) - 1);
        EXPECT_EQ(o->col_c, int(d.col) - 1);
        sobj_delete(o);
    }
}

TEST(field_display, a_secret_field_never_shows_its_value) {
    display_screen_test s("fields.spl", "shown");
    store(s, "secret-code", "hidden");
    acc_desc d = descriptor(s, "secret-code", nullptr);
    for (int mode : {SHOW_VALUE, SHOW_DEFAULT, SHOW_TYPED}) {
        display_field(&d, 1, 0, mode, 0);
        EXPECT_EQ(s.object(SK_ENTRY, d.record), nullptr) << mode;
    }
    // A field already on the screen is blanked.
    scr_object* o = sobj_create(SK_ENTRY, s.window(), d.record, 0, 1, 6, d.row - 1, d.col - 1, 0, 0, 0);
    sobj_set_text(o, "hidden", 0);
    display_field_current(&d, 1, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "");
}

TEST(field_display, a_false_condition_removes_the_field_and_a_true_one_brings_it_back) {
    display_screen_test s("fields.spl", "shown");
    // The second ACCEPT of count, shown only while count is above 100.
    uint32_t op = 0;
    for (uint32_t o = get_be24(op_table_base + s.frame.procedure + PROC_DETAIL); o;
         o = get_be24(op_table_base + o + OPR_NEXT))
        if (op_table_base[o + OPR_OPCODE] == OP_ACCEPT && o != s.fields.at("tally")) {
            acc_desc d;
            get_acc(o, &d, 0);
            if (get_be24(d.rec + ACD_FIELD) == s.field_named("tally")) op = o;
        }
    ASSERT_NE(op, 0u);
    acc_desc d;
    get_acc(op, &d, 1);
    store(s, "tally", "", 150);
    display_field_current(&d, 1, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "150");
    store(s, "tally", "", 7);
    display_field_current(&d, 1, 0);
    EXPECT_EQ(s.object(SK_ENTRY, d.record), nullptr);
    store(s, "tally", "", 101);
    display_field_current(&d, 1, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "101");
}

TEST(field_display, a_typed_text_is_shown_once_then_the_value) {
    display_screen_test s("fields.spl", "shown");
    store(s, "cust-name", "Jones");
    acc_desc d = descriptor(s, "cust-name", nullptr);
    field_input_keep(d.record, "Jon");
    display_field(&d, 1, 0, SHOW_TYPED, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "Jon");
    display_field(&d, 1, 0, SHOW_TYPED, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "Jones     ");
    // Without a default the start of entry shows blanks; blanking empties the object.
    display_field(&d, 1, 0, SHOW_DEFAULT, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "          ");
    display_field(&d, 1, 0, SHOW_BLANK, 0);
    EXPECT_EQ(s.text_of(SK_ENTRY, d.record), "");
    field_input_forget_all();
}

TEST(field_display, a_check_box_is_checked_by_y_or_one) {
    display_screen_test s("fields.spl", "shown");
    struct {
        const char* field;
        const char* text;
        double number;
        bool checked;
    } cases[] = {
        {"ticked", "Y", 0, true}, {"ticked", "N", 0, false}, {"ticked", "y", 0, false},
        {"choice", "", 1, true},  {"choice", "", 0, false},  {"choice", "", 2, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "' " + std::to_string(c.number));
        store(s, c.field, c.text, c.number);
        acc_desc d;
        get_acc(s.fields.at(c.field), &d, 1);
        display_field_current(&d, 1, 0);
        scr_object* o = s.object(KIND_CHECK_BOX, d.record);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ((o->flags & SO_CHOSEN) != 0, c.checked);
        EXPECT_EQ(s.object(SK_ENTRY, d.record), nullptr);
        // Blanking shows it unchecked.
        display_field(&d, 1, 0, SHOW_BLANK, 0);
        EXPECT_EQ(o->flags & SO_CHOSEN, 0u);
    }
}
