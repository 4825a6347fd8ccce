// The saved screen views in the key store: key paths, at most eight named views, overwriting,
// deleting a view with what is below it, the initial view and the kept window sizes; and the
// user settings (calculator, scrolling, copying, keyboard macros) read back from what was stored.
#include "platform/registry/keystore.h"
#include "screen/macros.h"
#include "screen/saved_views.h"
#include "screen/user_settings.h"
#include "tests/support/support.h"
#include "tests/support/user_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class saved_views : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_user_keys keys{dir.str() + "/cfg"};
    const std::string screen = view_key_path("prog/cust", "");
};

class user_settings_store : public saved_views {
protected:
    void TearDown() override {
        calc_precision = 6;
        grid_navigator = true;
        copy_programs = true;
        macro_reset();
        saved_views::TearDown();
    }
};

}  // namespace

TEST_F(saved_views, key_paths_nest_on_slashes_and_need_a_settings_name) {
    EXPECT_EQ(screen, "Software\\TALVEX\\ScreenSettings\\prog\\cust");
    EXPECT_EQ(view_key_path("prog/cust", "Wide view"), "Software\\TALVEX\\ScreenSettings\\prog\\cust\\Wide view");
    EXPECT_EQ(view_key_path("", "x"), "");
    EXPECT_EQ(view_key_path(nullptr, ""), "");
    EXPECT_EQ(term_reg_key_path(nullptr, ""), "");
    EXPECT_FALSE(term_reg_open(screen));
    EXPECT_TRUE(term_reg_create(screen + "\\v"));
    EXPECT_TRUE(term_reg_open(screen));
    EXPECT_FALSE(term_reg_create(""));
}

TEST_F(saved_views, eight_views_per_screen_and_a_ninth_is_refused) {
    for (int i = 1; i <= 8; ++i) {
        std::string name = "view " + std::to_string(i);
        ASSERT_EQ(check_view_name(screen, name), view_save_check::new_view) << i;
        ASSERT_TRUE(write_window_size(view_key_path("prog/cust", name), 600 + i, 400));
    }
    EXPECT_EQ(check_view_name(screen, "view 9"), view_save_check::too_many);
    // Saving over one of the eight is no ninth view: it only asks first.
    EXPECT_EQ(check_view_name(screen, "VIEW 3"), view_save_check::exists);
    std::vector<std::string> names = saved_view_names(screen);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), "view 1");
    EXPECT_EQ(names.back(), "view 8");
    // Another screen has its own eight.
    EXPECT_EQ(check_view_name(view_key_path("prog/other", ""), "view 9"), view_save_check::new_view);

    ASSERT_TRUE(delete_view_key(view_key_path("prog/cust", "view 2")));
    EXPECT_EQ(check_view_name(screen, "view 9"), view_save_check::new_view);
    EXPECT_EQ(saved_view_names(screen).size(), 7u);
}

TEST_F(saved_views, more_than_eight_stored_keys_list_only_eight) {
    for (int i = 1; i <= 10; ++i) ks_create_key(ks_root::current_user, screen + "\\v" + std::to_string(i));
    EXPECT_EQ(saved_view_names(screen).size(), 8u);
    EXPECT_EQ(check_view_name(screen, "v11"), view_save_check::too_many);
}

TEST_F(saved_views, deleting_a_view_takes_its_subkeys_and_its_initial_mark) {
    std::string view = view_key_path("prog/cust", "Mine");
    ks_set(ks_root::current_user, view, "DataGrid", "1/80 ");
    ks_set(ks_root::current_user, view + "\\deeper", "x", "1");
    set_initial_view(screen, "Mine");
    EXPECT_EQ(initial_view(screen), "Mine");
    forget_initial_view(screen, "Other");
    EXPECT_EQ(initial_view(screen), "Mine");
    ASSERT_TRUE(delete_view_key(view));
    forget_initial_view(screen, "mine");
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, view));
    EXPECT_EQ(initial_view(screen), "");
    std::string stored;
    EXPECT_FALSE(ks_get(ks_root::current_user, screen, "InitialView", stored));
    EXPECT_FALSE(delete_view_key(view));
}

TEST_F(saved_views, window_sizes_round_trip_and_titles_show_the_view) {
    int w = 0, h = 0;
    EXPECT_FALSE(read_window_size(screen, w, h));
    ASSERT_TRUE(write_window_size(screen, 812, 455));
    ASSERT_TRUE(read_window_size(screen, w, h));
    EXPECT_EQ(w, 812);
    EXPECT_EQ(h, 455);
    std::string text;
    ks_get(ks_root::current_user, screen, "WindowSize", text);
    EXPECT_EQ(text, "812/455");
    remove_window_size(screen);
    EXPECT_FALSE(read_window_size(screen, w, h));

    EXPECT_EQ(view_title("", "Customers"), "Customers");
    EXPECT_EQ(view_title("&Wide view", "Customers"), "[Wide view] - Customers");
    EXPECT_EQ(view_title("R&&D", "Customers"), "[R&D] - Customers");  // only the first '&' goes
}

TEST_F(user_settings_store, settings_and_macros_round_trip_through_the_key_store) {
    const int f3 = 111 + 3, f12 = 111 + 12;
    macro_define(f3, 1, {65, 66, -7});
    macro_define(f12, 3, {-8});
    for (const kbd_macro& m : macro_list)
        ks_set(ks_root::current_user, settings_key, macro_value_name(m.key, m.modifier), macro_value_text(m.keys));
    ks_set(ks_root::current_user, settings_key, "calc_prec", "150");
    ks_set(ks_root::current_user, settings_key, "Talvex_VScroll", "0");
    ks_set(ks_root::current_user, settings_key, "copy_progs", "Yes");
    macro_reset();
    settings_from_registry();
    ASSERT_NE(macro_find(f3, 1), nullptr);
    EXPECT_EQ(macro_find(f3, 1)->keys, (std::vector<int16_t>{65, 66, -7}));
    ASSERT_NE(macro_find(f12, 3), nullptr);
    EXPECT_EQ(macro_find(f12, 3)->keys, (std::vector<int16_t>{-8}));
    EXPECT_EQ(calc_precision, 0);
    EXPECT_FALSE(grid_navigator);
    EXPECT_TRUE(copy_programs);

    ks_set(ks_root::current_user, settings_key, "calc_prec", "-3");
    ks_set(ks_root::current_user, settings_key, "talvex_vscroll", "12");
    settings_from_registry();
    EXPECT_EQ(calc_precision, 0);
    EXPECT_TRUE(grid_navigator);
}
