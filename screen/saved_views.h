// The saved views of screen windows in the current user's key store: under
// "Software\TALVEX\ScreenSettings\<settings name>" the screen's own settings (its standard view,
// the "InitialView" value naming the view shown first and the "WindowSize" the user gave the
// window) and one subkey per named view, at most eight, holding that view's "WindowSize" and its
// data grid's values. A window without a settings name keeps no views.
#pragma once

#include <array>
#include <string>
#include <vector>

struct scr_window;

extern const char* const screen_settings_key;  // "Software\TALVEX\ScreenSettings"
enum : int { MAX_SAVED_VIEWS = 8 };

// The key of a settings name, or of one of its views when the view name is not empty; every
// '/' becomes '\'. Empty without a settings name.
std::string view_key_path(const char* settings_name, const std::string& view);
std::string term_reg_key_path(const scr_window* window, const std::string& view);
// Opening the key for reading (true when it exists) and creating it (true when it exists
// afterwards).
bool term_reg_open(const std::string& key);
bool term_reg_create(const std::string& key);

// The named views of a screen key, in enumeration order, at most eight.
std::vector<std::string> saved_view_names(const std::string& screen_key);
// Whether a view of that name may be saved as a new one: refused when the screen already has
// eight views and none of that name.
enum class view_save_check { new_view, exists, too_many };
view_save_check check_view_name(const std::string& screen_key, const std::string& name);
extern const char* const TOO_MANY_VIEWS_TEXT;  // "Cannot save new view.\nToo many views defined."
extern const char* const VIEW_EXISTS_TEXT;     // "View name already exists.\nOverwrite?"
extern const char* const VIEW_CHANGED_TEXT;    // "Sort/Filter settings have changed.\nSave settings for view?"

// Deletes a view's key with everything below it; true when it is gone.
bool delete_view_key(const std::string& key);
// The view shown first ("" for the standard view), and setting it ("" removes nothing: an empty
// name is written as it stands).
std::string initial_view(const std::string& screen_key);
void set_initial_view(const std::string& screen_key, const std::string& name);
// Removes "InitialView" when it names this view.
void forget_initial_view(const std::string& screen_key, const std::string& name);

// "WindowSize" as "width/height": false when the key has none.
bool read_window_size(const std::string& key, int& width, int& height);
bool write_window_size(const std::string& key, int width, int height);
void remove_window_size(const std::string& key);

// Whether TVXDEFDATAGRID asks for the default layouts (set and not empty): the saved grid layout
// and window size of a screen's standard view are then neither read nor written. Read at each
// use.
bool default_data_grid();

// A window title with a view: "[" + view name without its first '&' + "] - " + title.
std::string view_title(const std::string& view, const std::string& title);

// The view names last listed in the View menu (commands 1 to 8).
extern std::array<std::string, MAX_SAVED_VIEWS> listed_views;
