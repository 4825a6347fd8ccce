/*
 * Keeps the named views, the view shown first and the window size of a screen as keys and values
 * in the current user's key store. Callers build a key path with view_key_path or
 * term_reg_key_path and pass it to the other functions. An empty path stands for a window without
 * a settings name; the functions that open, create, list, read, write or delete by path then do
 * nothing and report failure or an empty result where they return one.
 */
#include "screen/saved_views.h"

#include "platform/registry/keystore.h"
#include "screen/screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

const char* const screen_settings_key = "Software\\TALVEX\\ScreenSettings";
const char* const TOO_MANY_VIEWS_TEXT = "Cannot save new view.\nToo many views defined.";
const char* const VIEW_EXISTS_TEXT = "View name already exists.\nOverwrite?";
const char* const VIEW_CHANGED_TEXT = "Sort/Filter settings have changed.\nSave settings for view?";

std::array<std::string, MAX_SAVED_VIEWS> listed_views;

namespace {
constexpr ks_root user = ks_root::current_user;
}

std::string view_key_path(const char* settings_name, const std::string& view) {
    if (!settings_name || !*settings_name) return std::string();
    std::string key = std::string(screen_settings_key) + "\\" + settings_name;
    if (!view.empty()) key += "\\" + view;
    // Runs over the finished path, so a '/' in either name adds a key level: "Orders/List" with
    // view "Mine" ends in Orders\List\Mine.
    for (char& c : key)
        if (c == '/') c = '\\';
    return key;
}

bool default_data_grid() {
    const char* v = std::getenv("TVXDEFDATAGRID");
    return v && *v;
}

std::string term_reg_key_path(const scr_window* window, const std::string& view) {
    return window ? view_key_path(window->settings_key, view) : std::string();
}

bool term_reg_open(const std::string& key) { return !key.empty() && ks_key_exists(user, key); }

bool term_reg_create(const std::string& key) { return !key.empty() && ks_create_key(user, key); }

std::vector<std::string> saved_view_names(const std::string& screen_key) {
    std::vector<std::string> names;
    if (screen_key.empty()) return names;
    for (const std::string& n : ks_subkey_names(user, screen_key)) {
        if (names.size() == MAX_SAVED_VIEWS) break;
        names.push_back(n);
    }
    return names;
}

view_save_check check_view_name(const std::string& screen_key, const std::string& name) {
    // The name is tested before the count, so that with eight views stored an existing one can
    // still be overwritten.
    if (ks_key_exists(user, screen_key + "\\" + name)) return view_save_check::exists;
    if (ks_subkey_names(user, screen_key).size() >= MAX_SAVED_VIEWS) return view_save_check::too_many;
    return view_save_check::new_view;
}

bool delete_view_key(const std::string& key) {
    if (key.empty() || !ks_key_exists(user, key)) return false;
    // Subkeys go first, depth first. Their results are not looked at; the deletion of the key
    // itself decides the return value.
    for (const std::string& sub : ks_subkey_names(user, key)) delete_view_key(key + "\\" + sub);
    return ks_delete_key(user, key);
}

std::string initial_view(const std::string& screen_key) {
    std::string name;
    if (screen_key.empty() || !ks_get(user, screen_key, "InitialView", name)) return std::string();
    return name;
}

void set_initial_view(const std::string& screen_key, const std::string& name) {
    if (!screen_key.empty()) ks_set(user, screen_key, "InitialView", name);
}

void forget_initial_view(const std::string& screen_key, const std::string& name) {
    std::string current;
    if (!screen_key.empty() && ks_get(user, screen_key, "InitialView", current) && !name.empty()) {
        // Equal sizes are required first, which keeps current[i] in range. The comparison ignores
        // case, so "MYVIEW" forgets "MyView".
        bool same = current.size() == name.size();
        for (size_t i = 0; same && i < name.size(); ++i)
            same = std::tolower((unsigned char)current[i]) == std::tolower((unsigned char)name[i]);
        if (same) ks_delete_value(user, screen_key, "InitialView");
    }
}

bool read_window_size(const std::string& key, int& width, int& height) {
    std::string text;
    // On failure width and height keep the caller's values.
    if (key.empty() || !ks_get(user, key, "WindowSize", text)) return false;
    int first = 0, current = 0;
    // At the '/' the number so far becomes the width and counting restarts: "800/600" gives 800,
    // then leaves 600 for the height. Characters other than digits and '/' are skipped.
    for (char c : text) {
        if (std::isdigit((unsigned char)c)) current = current * 10 + (c - '0');
        else if (c == '/') first = current, current = 0;
    }
    width = first, height = current;
    return true;
}

bool write_window_size(const std::string& key, int width, int height) {
    if (key.empty()) return false;
    // Two ints of up to 11 characters, the '/' and the terminator need 24 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", width, height);
    return ks_set(user, key, "WindowSize", text);
}

void remove_window_size(const std::string& key) {
    if (!key.empty()) ks_delete_value(user, key, "WindowSize");
}

std::string view_title(const std::string& view, const std::string& title) {
    if (view.empty()) return title;
    std::string name = view;
    size_t amp = name.find('&');
    // Only the first '&' goes: "&Mine" and "Orders" give "[Mine] - Orders".
    if (amp != std::string::npos) name.erase(amp, 1);
    return "[" + name + "] - " + title;
}
