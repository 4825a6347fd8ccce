// Field entry over scripted keys: walking the form, validation, accepting the whole form,
// navigation between fields, help routines and fields that are shown or hidden only.
#include "foundation/catalogue.h"
#include "input_fixture.h"
#include "screen/form.h"
#include "screen/runtime.h"

#include <cstring>

namespace {

// Validation results handed out in order per field (then 0), and the calls counted.
struct validations {
    std::vector<int> results[5];
    int calls[5] = {};
};
validations checks;

template <int N>
int check(char*) {
    ++checks.calls[N];
    auto& r = checks.results[N];
    if (r.empty()) return 0;
    int v = r.front();
    r.erase(r.begin());
    return v;
}

int help_result = 0;
int help_calls = 0;
int own_help(int index) {
    ++help_calls;
    return help_result + 0 * index;
}

class form_test : public input_test {
protected:
    char data[5][32] = {};
    int32_t states[5] = {1, 1, 1, 1, 1};
    form_field fields[5];

    void SetUp() override {
        input_test::SetUp();
        fresh();
    }
    // Each case of a table starts from empty fields and an empty record.
    void fresh() {
        std::memset(data, 0, sizeof data);
        for (auto& s : states) s = 1;
        gui.calls.clear();
        gui.boxes.clear();
        gui.beeps = 0;
        checks = validations{};
        help_calls = help_result = 0;
        int (*fns[5])(char*) = {check<0>, check<1>, check<2>, check<3>, check<4>};
        for (int i = 0; i < 5; ++i)
            fields[i] = {1 + 2 * i, 10, data[i], 0, 1, 11, fns[i], 0, &states[i], nullptr, nullptr};
    }
    // The texts the fields' edits ended with, in order: which fields the user was put on.
    std::vector<int> rows_entered() const {
        std::vector<int> rows;
        for (const std::string& c : calls_with("edit ")) rows.push_back(std::atoi(c.c_str() + c.find("row=") + 4));
        return rows;
    }
    std::string shown(int i) {
        scr_object* o = sobj_find(w, SK_ENTRY, 0, fields[i].row, fields[i].col);
        return o ? gui.objects[o].text : "<none>";
    }
};

}  // namespace

TEST_F(form_test, walking_through_the_form) {
    struct {
        const char* script;
        std::vector<std::vector<int>> results;  // validation results per field
        int want;
        std::vector<int> rows;     // rows of the fields entered, in order
        std::vector<const char*> data;
        std::vector<std::string> boxes;
    } cases[] = {
        // Every field in turn; trailing blanks go.
        {"\"a\" Enter \"b  \" Enter \"c\" Tab \"d\" Enter \"e\" Enter", {}, 0, {1, 3, 5, 7, 9}, {"a", "b", "c", "d", "e"}, {}},
        // Escape on the third field: the two before keep their values.
        {"\"a\" Enter \"b\" Enter \"c\" Esc", {}, -1, {1, 3, 5}, {"a", "b", "", "", ""}, {}},
        {"\"a\" Enter PgUp", {}, -1, {1, 3}, {"a", "", "", "", ""}, {}},
        // END on the second of five takes what was typed there and validates the rest without
        // entering them.
        {"\"a\" Enter \"b\" F4", {}, -4, {1, 3}, {"a", "b", "", "", ""}, {}},
        {"\"a\" PgDn", {}, -4, {1}, {"a", "", "", "", ""}, {}},
        {"\"a\" Enter F4", {}, -4, {1, 3}, {"a", "", "", "", ""}, {}},
        // ... and where the fourth refuses, the user is put on it, without a box.
        {"\"a\" Enter F4 \"d\" Enter \"e\" Enter", {{}, {}, {}, {1}}, 0, {1, 3, 7, 9}, {"a", "", "", "d", "e"}, {}},
        // 2 on the first field accepts the whole form.
        {"\"a\" Enter", {{2}}, -4, {1}, {"a", "", "", "", ""}, {}},
        // 1 keeps the user on the field with a box; a negative result does so silently.
        {"\"a\" Enter {ack} \"b\" Enter F4", {{1, -1}}, -4, {1, 1, 1}, {"b", "", "", "", ""}, {"Data Mandatory"}},
        // 3 or more accepts and shows every field again.
        {"\"x\" Enter F4", {{3}}, -4, {1, 3}, {"x", "", "", "", ""}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        fresh();
        for (size_t i = 0; i < c.results.size(); ++i) checks.results[i] = c.results[i];
        play(c.script);
        EXPECT_EQ(field_entry(w, fields, 5, 0), c.want);
        EXPECT_EQ(rows_entered(), c.rows);
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(data[i], c.data[i]) << i;
            EXPECT_EQ(shown(i), c.data[i]) << i;
        }
        EXPECT_EQ(gui.boxes, c.boxes);
        EXPECT_EQ(gui.script_left(), 0u);
    }
}

TEST_F(form_test, accept_all_validates_each_remaining_field_once) {
    play("\"a\" Enter \"b\" F4");
    EXPECT_EQ(field_entry(w, fields, 5, 0), -4);
    EXPECT_EQ(std::vector<int>(checks.calls, checks.calls + 5), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(form_test, fields_only_shown_or_hidden_are_never_entered) {
    std::strcpy(data[1], "fixed");
    std::strcpy(data[2], "secret");
    states[1] = 0;
    states[2] = -1;
    play("\"a\" Enter \"d\" Enter \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 0), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 7, 9}));
    EXPECT_EQ(shown(1), "fixed");
    EXPECT_EQ(shown(2), "");  // a hidden field's entry field stays empty
    EXPECT_EQ(checks.calls[1] + checks.calls[2], 0);
}

TEST_F(form_test, with_all_empty_fields_are_refused_and_back_keys_go_back) {
    for (auto& f : fields) f.validate = nullptr;
    // Enter on the empty first field: "Data mandatory" from the input; back from the second.
    play("Enter {ack} \"a\" Enter BackTab \"A\" Enter \"b\" Enter \"c\" Enter \"d\" Enter \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 1), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 1, 3, 1, 3, 5, 7, 9}));
    EXPECT_STREQ(data[0], "A");
    EXPECT_EQ(gui.boxes, std::vector<std::string>{"Data mandatory"});
    // A field without validation is entered even while the form is being accepted.
    for (int i = 0; i < 5; ++i) data[i][0] = 0;
    fields[0].validate = check<0>;
    gui.calls.clear();
    play("\"a\" F4 \"b\" Enter \"c\" Enter \"d\" Enter \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 1), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 3, 5, 7, 9}));
}

TEST_F(form_test, moving_between_fields_does_not_validate) {
    // Down and Up move by rows; the field left is not validated.
    play("\"a\" Down Down \"c\" Enter \"d\" Enter \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 0), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(checks.calls[0], 0);
    EXPECT_STREQ(data[0], "");  // the move kept the old value
    EXPECT_EQ(shown(0), "");
    // Up from the top row goes to the bottom row.
    gui.calls.clear();
    play("Up \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 0), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 9}));
}

TEST_F(form_test, a_click_goes_to_the_field_under_the_mouse) {
    mouse_row = int(w->row) + fields[3].row;
    mouse_col = int(w->col) + fields[3].col + 10;  // one column past the shown part still counts
    play("code -20 \"d\" Enter \"e\" Enter");
    EXPECT_EQ(field_entry(w, fields, 5, 0), 0);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 7, 9}));
    // A click on the field itself enters it again without its help.
    fields[0].help = "Name of the customer";
    mouse_row = int(w->row) + fields[0].row;
    mouse_col = int(w->col) + fields[0].col;
    gui.calls.clear();
    play("code -20 Esc");
    help_shown = nullptr;
    EXPECT_EQ(field_entry(w, fields, 5, 0), -1);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 1}));
}

TEST_F(form_test, help_keys_run_the_fields_own_help) {
    struct {
        int result;
        std::vector<int> rows;
    } cases[] = {
        {0, {1, 1}},   // entered again
        {-1, {1, 1}},  // entered again
        {5, {1, 3}},   // the field goes to validation and the form moves on
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.result);
        fresh();
        fields[0].help_cb = own_help;
        help_result = c.result;
        play("\"a\" F2 Esc");
        EXPECT_EQ(field_entry(w, fields, 5, 0), -1);
        EXPECT_EQ(help_calls, 1);
        EXPECT_EQ(screen_hooks_seen.help_key, 0);  // the program's help key routine stays out
        EXPECT_EQ(field_own_help, 0);
        EXPECT_EQ(rows_entered(), c.rows);
    }
    // Without a routine of its own, a help code is refused with a beep.
    fresh();
    play("code -5 Esc");
    EXPECT_EQ(field_entry(w, fields, 5, 0), -1);
    EXPECT_EQ(gui.beeps, 1);
}

TEST_F(form_test, help_texts_come_from_their_message_numbers) {
    fields[0].help_msg = 1021;
    play("Enter Esc");
    EXPECT_EQ(field_entry(w, fields, 5, 0), -1);
    EXPECT_STREQ(fields[0].help, "Accept the current values");
    scr_object* o = sobj_find(w, SK_ENTRY, 0, fields[0].row, fields[0].col);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->help, "Accept the current values");
}

TEST_F(form_test, a_field_of_several_lines_keeps_its_text_in_the_buffer) {
    fields[0].lines = 3;
    fields[1].row = 5;
    std::strcpy(data[0], "first");
    play("End \" line\" Enter Esc");
    EXPECT_EQ(field_entry(w, fields, 2, 0), -1);
    EXPECT_STREQ(data[0], "first line");
    EXPECT_EQ(shown(0), "first line");
}

TEST_F(form_test, batch_mode_ends_the_form_at_once) {
    batch_mode = 1;
    EXPECT_EQ(field_entry(w, fields, 5, 0), -1);
}

TEST(form_moves, next_prev_up_down_and_the_mouse) {
    // A form of two columns with one field below in the middle:
    //   0 (1,5)   1 (1,30)
    //   2 (3,5)   3 (3,30)
    //        4 (5,18)
    int32_t shown_only = 0;
    form_field f[5] = {
        {1, 30, nullptr, 0, 1, 10, nullptr, 0, nullptr, nullptr, nullptr},  // 0: listed out of order
        {1, 5, nullptr, 0, 1, 10, nullptr, 0, nullptr, nullptr, nullptr},
        {3, 5, nullptr, 0, 1, 10, nullptr, 0, nullptr, nullptr, nullptr},
        {3, 30, nullptr, 0, 1, 10, nullptr, 0, &shown_only, nullptr, nullptr},
        {5, 18, nullptr, 0, 2, 10, nullptr, 0, nullptr, nullptr, nullptr},
    };
    struct {
        int (*move)(const form_field*, int, int);
        int from, want;
    } cases[] = {
        {field_next, 1, 0}, {field_next, 0, 2}, {field_next, 2, 3}, {field_next, 4, 1},  // reading order, wraps
        {field_prev, 1, 4}, {field_prev, 2, 0}, {field_prev, 3, 2},
        {field_up, 2, 1},   {field_up, 4, 2},   // row 3 has only field 2 to enter: 3 is shown only
        {field_up, 1, 4},   {field_up, 0, 4},   // from the top row to the bottom row
        {field_down, 1, 2}, {field_down, 0, 2}, {field_down, 4, 0},  // nearest column; from the bottom, the top
    };
    for (auto& c : cases) EXPECT_EQ(c.move(f, 5, c.from), c.want) << c.from;
    scr_window at{};
    at.row = 4;
    at.col = 2;
    struct {
        int row, col, want;
    } clicks[] = {
        {5, 7, 1}, {5, 16, 1}, {5, 17, 2 /* current */}, {10, 20, 4}, {9, 31, 2}, {0, 0, 2},
    };
    for (auto& c : clicks) {
        mouse_row = c.row;
        mouse_col = c.col;
        EXPECT_EQ(field_at_mouse(&at, f, 5, 2), c.want) << c.row << "," << c.col;
    }
    mouse_row = mouse_col = 0;
}

TEST_F(form_test, with_all_forward_moves_and_clicks_are_refused) {
    play("code -9 code -8 code -20 code -19 Esc");
    EXPECT_EQ(field_entry(w, fields, 5, 1), -1);
    EXPECT_EQ(gui.beeps, 4);
    EXPECT_EQ(rows_entered(), (std::vector<int>{1, 1, 1, 1, 1}));
    // On the first field there is no field before it: the back keys are refused too.
    fresh();
    play("BackTab code -10 Esc");
    EXPECT_EQ(field_entry(w, fields, 5, 1), -1);
    EXPECT_EQ(gui.beeps, 2);
}
