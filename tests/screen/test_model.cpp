// Windows and screen objects: creation, reuse, overlap, alignment and deletion.
#include "screen/print.h"
#include "screen_fixture.h"
#include "tests/support/cases.h"

#include <algorithm>
#include <cstring>

using model = screen_test;

TEST_F(model, window_geometry) {
    struct {
        uint32_t flags;
        int height, width, row, col;
        int want_h, want_w, want_row, want_col;
    } cases[] = {
        {0, 10, 40, -1, -1, 10, 40, 7, 20},       // centred on the nominal screen
        {0, 30, 100, -1, -1, 30, 100, 0, 0},      // centring never goes below 0
        {0, 5, 300, 2, 3, 5, 255, 2, 3},          // cut to 255
        {SW_FULL, 5, 10, 4, 4, 255, 255, 0, 0},   // full size whatever was asked
    };
    scr_window* parent = win_create(nullptr, 0, 5, 5, 10, 10);
    for (auto& c : cases) {
        scr_window* w = win_create(parent, c.flags, c.height, c.width, c.row, c.col);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->height_c, c.want_h);
        EXPECT_EQ(w->width_c, c.want_w);
        EXPECT_EQ(w->row_c, c.want_row);
        EXPECT_EQ(w->col_c, c.want_col);
        EXPECT_EQ(w->parent, parent);
        EXPECT_EQ(parent->first_child, w);  // newest child first
    }
}

TEST_F(model, screen_opens_on_first_window_and_size_rules) {
    EXPECT_TRUE(scr_closed());
    EXPECT_EQ(scr_max_rows(), 24);
    scr_window* w = win_create(nullptr, 0, 3, 3, 0, 0);
    ASSERT_NE(scr_root, nullptr);
    EXPECT_FALSE(scr_closed());
    EXPECT_EQ(w->parent, scr_root);
    EXPECT_TRUE(scr_root->flags & SW_HIDDEN);
    EXPECT_EQ(scr_max_cols(), 255);
    scr_set_size_i(0, 300);  // both out of range: nothing changes
    EXPECT_EQ(scr_root->height_c, 1);
    EXPECT_EQ(scr_root->width_c, 1);
    scr_set_size(30, 100);
    EXPECT_EQ(scr_root->height_c, 30);
    EXPECT_EQ(scr_root->width_c, 100);
}

// Whatever a program did to the screen, a reset returns it to its state at program start.
TEST_F(model, reset_returns_to_the_state_at_start) {
    scr_set_size(30, 100);
    scr_default_window("Main");
    batch_mode = 1;
    interrupt_state = -1;
    key_ring_write = 3;
    scr_reset_state();
    EXPECT_EQ(scr_root, nullptr);
    EXPECT_EQ(scr_default, nullptr);
    EXPECT_TRUE(scr_closed());
    EXPECT_FALSE(scr_windowed());
    EXPECT_EQ(scr_max_rows(), SCR_NOMINAL_ROWS);
    EXPECT_EQ(scr_max_cols(), SCR_NOMINAL_COLS);
    EXPECT_EQ(batch_mode, 0);
    EXPECT_EQ(interrupt_state, 0);
    EXPECT_EQ(key_ring_read, key_ring_write);
}

TEST_F(model, default_window) {
    scr_window* d = scr_default_window("Main");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->height_c, 23);
    EXPECT_EQ(d->width_c, 80);
    EXPECT_TRUE(d->flags & SW_POPUP);
    EXPECT_EQ(gui.windows[d].title, "Main");
    EXPECT_EQ(scr_default_window("Other"), d);
    // A null window means the default window, made again after it was deleted.
    win_delete(nullptr);
    EXPECT_EQ(scr_default, nullptr);
    scr_object* o = sobj_create_i(SK_TEXT, nullptr, 0, 0, 1, 4, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->window, scr_default);
}

TEST_F(model, text_reuse_and_replacement) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* a = sobj_create_i(SK_TEXT, w, 0, 0, 1, 10, 2, 5);
    scr_object* b = sobj_create_i(SK_TEXT, w, 0, 0, 1, 10, 8, 5);
    ASSERT_EQ(w->newest, b);
    // Same place, flags agreeing on the identity mask (0x1000 is outside it): reused, to the head.
    EXPECT_EQ(sobj_create_i(SK_TEXT, w, 0, SO_CURRENT, 1, 10, 2, 5), a);
    EXPECT_EQ(w->newest, a);
    // Different masked flags (reverse video): the old text goes, a new one is made.
    scr_object* c = sobj_create_i(SK_TEXT, w, 0, SO_REVERSE, 1, 10, 2, 5);
    EXPECT_NE(c, nullptr);
    auto objs = objects_of(w);
    EXPECT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0], c);
    EXPECT_EQ(objs[1], b);
}

TEST_F(model, entry_field_reused_by_text_and_attributes_follow) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* e = sobj_create_i(SK_ENTRY, w, 0, 0, 1, 8, 4, 4);
    sobj_set_text(e, "abc", 0);
    EXPECT_EQ(sobj_create_i(SK_TEXT, w, 0, 0, 1, 8, 4, 4), e);
    // A reused entry field takes the asked attribute group.
    EXPECT_EQ(sobj_create_i(SK_ENTRY, w, 0, SO_REVERSE | SO_BLINK, 1, 8, 4, 4), e);
    EXPECT_EQ(e->flags & SO_ATTRS, SO_REVERSE | SO_BLINK);
    EXPECT_EQ(sobj_create_i(SK_ENTRY, w, 0, 0x40, 1, 8, 4, 4), e);
    EXPECT_EQ(e->flags & SO_ATTRS, 0x40u);
}

TEST_F(model, overlap_deletes_texts_only) {
    struct {
        int kind, row, col, width;
        bool old_text_stays;
    } cases[] = {
        {SK_TEXT, 3, 14, 5, false},  // overlaps the last cell (10..14)
        {SK_TEXT, 3, 15, 5, true},   // just right of it
        {SK_TEXT, 4, 10, 5, true},   // next row
        {SK_ENTRY, 3, 8, 3, false},  // an entry field over a text deletes it too
        {SK_BOX, 2, 8, 10, true},    // a box over a text leaves it alone
    };
    for (auto& c : cases) {
        scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
        sobj_set_text(sobj_create_i(SK_TEXT, w, 0, 0, 1, 5, 3, 10), "old", 0);
        scr_object* n = sobj_create_i(c.kind, w, 0, 0, c.kind == SK_BOX ? 3 : 1, c.width, c.row, c.col);
        ASSERT_NE(n, nullptr);
        auto texts = texts_of(w);
        bool stays = std::find(texts.begin(), texts.end(), "old") != texts.end();
        EXPECT_EQ(stays, c.old_text_stays) << "kind " << c.kind << " at " << c.row << "," << c.col;
        win_delete(w);
    }
}

TEST_F(model, button_found_by_id_wherever_it_stands) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* b = sobj_create_i(SK_BUTTON, w, 77, 0, 1, 8, 10, 20);
    EXPECT_EQ(sobj_find(w, SK_BUTTON, 77, -1, -1), b);
    EXPECT_EQ(sobj_create_i(SK_BUTTON, w, 77, 0, 1, 8, 2, 2), b);  // reused, not moved
    EXPECT_EQ(b->row_c, 10);
    EXPECT_EQ(b->col_c, 20);
    EXPECT_EQ(objects_of(w).size(), 1u);
    // A data object is not found by id alone.
    scr_object* d = sobj_create_i(SK_CHECK, w, 78, SO_DATA, 1, 3, 5, 5);
    EXPECT_EQ(sobj_find(w, SK_CHECK, 78, 5, 5), d);
    EXPECT_EQ(sobj_find(w, SK_CHECK, 78, 6, 6), nullptr);
    EXPECT_EQ(sobj_find(w, 0, 0, 5, 5), d);  // kind 0 and id 0 match any
}

TEST_F(model, alignment_column) {
    struct {
        uint32_t flags;
        int col, width;
        int want_col, want_width;
    } cases[] = {
        {SO_ALIGN | SO_RIGHT, 10, 5, 6, 5},
        {SO_ALIGN | SO_RIGHT, 2, 5, 0, 3},
        {SO_ALIGN | SO_CENTRE, 10, 6, 7, 6},
        {SO_RIGHT, 10, 5, 10, 5},  // without the alignment flag the column stands
    };
    for (auto& c : cases) {
        scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
        scr_object* o = sobj_create_i(SK_BUTTON, w, 0, c.flags, 1, c.width, 1, c.col);
        EXPECT_EQ(o->col_c, c.want_col);
        EXPECT_EQ(o->width_c, c.want_width);
        EXPECT_FALSE(o->flags & SO_ALIGN);
        win_delete(w);
    }
}

TEST_F(model, deleting_the_input_window_hands_input_to_its_parent) {
    scr_window* parent = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_window* child = win_create(parent, 0, 5, 10, 1, 1);
    win_set_title(parent, "P");
    win_set_title(child, "C");
    gui_set_input_window(child, 0);
    scr_object* t = sobj_create_i(SK_TEXT, child, 0, 0, 1, 3, 0, 0);
    sobj_set_text(t, "x", 0);
    EXPECT_EQ(gui.objects.size(), 1u);
    win_delete(child);
    EXPECT_EQ(scr_input_window, parent);
    EXPECT_EQ(parent->first_child, nullptr);
    EXPECT_TRUE(gui.objects.empty());  // its controls went with it
    EXPECT_TRUE(gui.windows[child].destroyed);
    // Windows made without a parent hang under the input window.
    EXPECT_EQ(win_create(nullptr, 0, 2, 2, 0, 0)->parent, parent);
}

TEST_F(model, help_texts) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* o = sobj_create_i(SK_ENTRY, w, 0, 0, 1, 5, 0, 0);
    const char* first = "Enter the code";
    EXPECT_EQ(sobj_set_help(o, first, 0), o);
    char same[] = "Enter the code";
    EXPECT_EQ(sobj_set_help(o, same, 1), nullptr);  // equal text: 0, old pointer kept
    EXPECT_EQ(o->help, first);
    EXPECT_EQ(sobj_set_help(o, "Other", 1), o);
    EXPECT_TRUE(o->flags & SO_OWN_HELP);
    EXPECT_STREQ(o->help, "Other");
    EXPECT_NE(o->help, static_cast<const char*>("Other"));
    sobj_delete(o);  // frees the owned copy (checked by the sanitizer build)
}

TEST_F(model, settings_key_from_path) {
    // The settings key a window takes from a program's path; a second title leaves it as it is.
    auto key_of = [](const char* path) {
        scr_window* w = win_create(nullptr, 0, 2, 2, 0, 0);
        win_title_from_path(w, path, "entry");
        std::string first = w->settings_key ? w->settings_key : "(none)";
        win_title_from_path(w, "/x/y/z.op6", "other");  // only once
        EXPECT_EQ(w->settings_key ? w->settings_key : "(none)", first);
        win_delete(w);
        return first;
    };
    expect_results<const char*, std::string>(key_of, {
        {"/app/bin/order.op6", "bin/order/entry"},
        {"c:\\app\\bin\\order.op6", "bin/order/entry"},
        {"c:order.op6", "order/entry"},
        {"order", "order/entry"},
    });
}

TEST_F(model, modify_moves_through_the_control_and_recreates_with_mode_1) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* t = sobj_create_i(SK_TEXT, w, 0, 0, 1, 4, 2, 2);
    sobj_modify_i(t, 0, 0, 5, -1, nullptr);  // no control yet: it keeps its place
    EXPECT_EQ(t->row_c, 2);
    sobj_set_text(t, "abcd", 0);
    sobj_modify_i(t, 0, 0, 5, -1, nullptr);  // a row without column keeps the column
    EXPECT_EQ(t->row_c, 5);
    EXPECT_EQ(t->col_c, 2);
    scr_object* n = sobj_modify_i(t, 1, 0, 9, 9, "moved");
    ASSERT_NE(n, nullptr);
    EXPECT_NE(n, t);  // made again; the old text stays where it was
    EXPECT_EQ(n->row_c, 9);
    EXPECT_EQ(gui.objects[n].text, "moved");
    EXPECT_EQ(objects_of(w).size(), 2u);
    // Colours: 0x4000 goes back to the scheme's colour.
    sobj_modify_c(n, 0, 0, -1, -1, 0x8000 | 31, 0, nullptr);
    EXPECT_EQ(n->fg, 0x8000 | 31);
    sobj_modify_c(n, 0, 0, -1, -1, 0x4000, 0, nullptr);
    EXPECT_EQ(n->fg, 0);
}

TEST_F(model, batch_mode_shows_nothing) {
    batch_mode = 1;
    scr_window* w = win_create(nullptr, 0, 5, 10, 0, 0);
    EXPECT_EQ(win_set_title(w, "T"), 0);
    EXPECT_EQ(win_set_flags(w, 0, 0x4), 1);
    win_clear(w);
    EXPECT_TRUE(gui.calls.empty());
    EXPECT_EQ(w->term, nullptr);
}

TEST_F(model, real_cmp_tolerance) {
    EXPECT_EQ(real_cmp(1.0, 1.0000005), 0);
    EXPECT_EQ(real_cmp(1.0, 1.00001), -1);
    EXPECT_EQ(real_cmp(2.0, 1.0), 1);
}

TEST_F(model, grid_column_lookup_from_the_oldest) {
    scr_window* w = win_create(nullptr, 0, 20, 60, 0, 0);
    scr_object* c1 = sobj_create_i(SK_GRID_COLUMN, w, 1, 0, 5, 5, 0, 3);
    c1->owner_id = 9;
    scr_object* c2 = sobj_create_i(SK_GRID_COLUMN, w, 2, 0, 5, 5, 0, 3);
    c2->owner_id = 9;
    EXPECT_EQ(sobj_find_cell(w, 9, 3), c1);
    EXPECT_EQ(sobj_find_cell(w, 8, 3), nullptr);
}
