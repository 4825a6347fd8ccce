// Moves between the fields and options of a screen: the arrow keys' geometry, the item under
// the pointer and the key codes that end a check box or radio button.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/keyq.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/load_check.h"
#include "tests/engine/table_image.h"

namespace {

// The grid screen loaded, with a frame of its own current.
class grid_screen {
public:
    grid_screen() {
        batch_mode = 1;
        path = load_in_process(root, "navigation/grid.spl");
        table_image image(path);
        frame.procedure = image.proc("grid");
        saved_frame = cur_frame;
        cur_frame = &frame;
        saved_level = security_level;
        security_level = 0;
        chain = get_be24(op_table_base + frame.procedure + PROC_DETAIL);
        for (uint32_t o = chain; o; o = get_be24(op_table_base + o + OPR_NEXT)) {
            int code = op_table_base[o + OPR_OPCODE];
            if (code == OP_ACCEPT) {
                acc_desc d;
                get_acc(o, &d, 0);
                uint32_t fld = get_be24(d.rec + ACD_FIELD);
                std::string n = reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + fld + FD_NAME));
                items[n] = o;
            } else if (code == OP_OPTION) {
                items[items.count("Go") ? "Secret" : "Go"] = o;
            }
        }
    }
    ~grid_screen() {
        cur_frame = saved_frame;
        security_level = saved_level;
        unload_table(first_level);
        batch_mode = 0;
    }
    std::string name_of(uint32_t op) const {
        for (auto& [n, o] : items)
            if (o == op) return n;
        return "?";
    }
    engine_root root;
    std::string path;
    proc_frame frame, *saved_frame = nullptr;
    int saved_level = 0;
    uint32_t chain = 0;
    std::map<std::string, uint32_t> items;
};

}  // namespace

TEST(navigation, arrow_keys_follow_reading_order_and_columns) {
    grid_screen s;
    ASSERT_EQ(s.items.size(), 8u);
    struct {
        const char* from;
        uint32_t (*move)(uint32_t, int, uint32_t);
        const char* to;
    } cases[] = {
        {"a", nav_right, "b"},     // along the row
        {"b", nav_right, "c"},     // the last of a row: the first of the next
        {"d", nav_right, "Go"},    // options are candidates from a field
        {"e", nav_right, "a"},     // the last of the screen wraps to the top left
        {"c", nav_left, "b"},      // the first of a row: the last of the row above
        {"a", nav_left, "e"},      // wraps to the bottom right
        {"a", nav_down, "c"},      // nearest row, closest column
        {"b", nav_down, "d"},
        {"c", nav_down, "Go"},     // an option below counts in exactly the same column
        {"d", nav_down, "e"},      // ... not in another; the secret option is never chosen
        {"e", nav_down, "a"},      // wraps to the top; the field whose WHEN is false is passed over
        {"c", nav_up, "a"},
        {"a", nav_up, "e"},        // wraps to the bottom
        {"e", nav_up, "c"},       // the option above is in another column
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(s.name_of(c.move(s.items[c.from], OP_ACCEPT, s.chain)), c.to);
    }
    // From an option only options are candidates.
    EXPECT_EQ(s.name_of(nav_right(s.items["Go"], OP_OPTION, s.chain)), "Go");
    EXPECT_EQ(s.name_of(first_option(s.chain)), "Go");
}

TEST(navigation, the_pointer_hits_the_field_under_it) {
    grid_screen s;
    clicked_id = 0;
    struct {
        int row, col;  // zero-based pointer position
        const char* hit;
    } cases[] = {
        {5, 10, "e"},   // field at row 6, column 8, width 5
        {5, 7, "e"},    // its first column
        {5, 12, "e"},   // its last
        {5, 13, "d"},   // beyond it: the default item
        {5, 6, "d"},
        {1, 4, "a"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        pointer_row = c.row;
        pointer_col = c.col;
        EXPECT_EQ(s.name_of(item_at_pointer(s.chain, s.items["d"], OP_ACCEPT)), c.hit);
    }
    // A clicked control is found by its identifier, wherever the pointer is.
    acc_desc d;
    get_acc(s.items["b"], &d, 0);
    clicked_id = d.record;
    EXPECT_EQ(s.name_of(item_at_pointer(s.chain, s.items["d"], OP_ACCEPT)), "b");
    clicked_id = 0;
    pointer_row = pointer_col = 0;
}

TEST(navigation, keys_that_end_a_choice_become_actions) {
    struct {
        int key;
        int result, action;
        int32_t clicked = 0;
    } cases[] = {
        {-26, 1, MOVE_OK, int32_t(OK_CONFIRM_ID)}, {-26, -1, 0, int32_t(CANCEL_CONFIRM_ID)},
        {-26, 1, MOVE_BUTTON, 1234},              {-1, -1, 0},
        {-25, 1, MOVE_PREVIOUS},                  {-20, 1, MOVE_POINTER},
        {-10, 1, MOVE_LEFT},                      {-9, 1, MOVE_RIGHT},
        {-8, 1, MOVE_DOWN},                       {-7, 1, MOVE_UP},
        {-4, 1, MOVE_FINISH},                     {-3, 1, MOVE_FINISH},
        {0x8003, 1, MOVE_FKEY},                   {-5, -5, 0},
        {9, 9, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        mouse_obj_id = c.clicked;
        EXPECT_EQ(key_action(c.key), c.result);
        EXPECT_EQ(key_action_code, c.action);
    }
    EXPECT_EQ(pending_fkey, 0x8003);
    mouse_obj_id = 0;
    key_action_code = 0;
}

namespace {

// The choices screen loaded: its radio buttons and check boxes in chain order.
class choice_screen {
public:
    choice_screen() {
        batch_mode = 1;
        std::string path = load_in_process(root, "navigation/choices.spl");
        table_image image(path);
        frame.procedure = image.proc("choices");
        saved_frame = cur_frame;
        cur_frame = &frame;
        for (uint32_t o = get_be24(op_table_base + frame.procedure + PROC_DETAIL); o;
             o = get_be24(op_table_base + o + OPR_NEXT)) {
            int code = op_table_base[o + OPR_OPCODE];
            if (code == OP_RADIO_BUTTON) radios.push_back(o);
            if (code == OP_CHECK_BOX) boxes.push_back(o);
        }
    }
    ~choice_screen() {
        cur_frame = saved_frame;
        unload_table(first_level);
        batch_mode = 0;
    }
    engine_root root;
    proc_frame frame, *saved_frame = nullptr;
    std::vector<uint32_t> radios, boxes;
};

}  // namespace

TEST(navigation, radio_buttons_answer_their_hot_letters) {
    choice_screen s;
    ASSERT_EQ(s.radios.size(), 3u);
    acc_desc cash, credit, zq;
    get_acc(s.radios[0], &cash, 0);
    get_acc(s.radios[1], &credit, 0);
    get_acc(s.radios[2], &zq, 0);
    // Buttons after the first take its column, one row each.
    EXPECT_EQ(credit.row, cash.row + 1);
    EXPECT_EQ(zq.row, cash.row + 2);
    EXPECT_EQ(zq.col, cash.col);
    struct {
        acc_desc* on;
        int key;
        int result;
        uint32_t clicked;  // the button that becomes the clicked object, for -20
    } cases[] = {
        {&cash, 'c', ' ', 0},               // its own letter: the first non-blank one
        {&cash, 'C', ' ', 0},               // capitals count as small letters
        {&cash, 'r', -20, credit.record},   // the letter after '&'
        {&cash, 'z', -20, zq.record},       // "&&" is no mark: the first character
        {&cash, 'x', 'x', 0},               // no button's letter
        {&credit, 'r', ' ', 0},
        {&zq, 'c', -20, cash.record},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        clicked_id = 0;
        EXPECT_EQ(radio_hot_key(c.on, c.key), c.result);
        EXPECT_EQ(clicked_id, c.clicked);
    }
    clicked_id = 0;
    mouse_obj_id = 0;
    // The group's values are the valid ones.
    EXPECT_TRUE(radio_value_ok(&cash, "credit", 6));
    EXPECT_FALSE(radio_value_ok(&cash, "cheque", 6));
}

TEST(navigation, check_boxes_without_values_take_y_n_or_one_zero) {
    choice_screen s;
    ASSERT_EQ(s.boxes.size(), 2u);
    acc_desc text_box, number_box;
    get_acc(s.boxes[0], &text_box, 0);
    get_acc(s.boxes[1], &number_box, 0);
    EXPECT_EQ(text_box.width, 1);
    char buffer[20];
    EXPECT_EQ(default_text(&text_box, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "N");
    EXPECT_EQ(default_text(&number_box, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "0");
    EXPECT_TRUE(checkbox_value_ok(&text_box, "Y", 1));
    EXPECT_TRUE(checkbox_value_ok(&text_box, "N", 1));
    EXPECT_FALSE(checkbox_value_ok(&text_box, "X", 1));
    double one = 1, zero = 0, two = 2;
    EXPECT_TRUE(checkbox_value_ok(&number_box, &one, FLD_STACK_NUMBER));
    EXPECT_TRUE(checkbox_value_ok(&number_box, &zero, FLD_STACK_NUMBER));
    EXPECT_FALSE(checkbox_value_ok(&number_box, &two, FLD_STACK_NUMBER));
}
