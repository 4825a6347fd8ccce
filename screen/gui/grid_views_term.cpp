// The saved views of a terminal window: the View menu's commands (save as, delete, make
// default, standard view, a listed view, restore column size and position), the question about
// changed sort and filter settings, and the initial view as a screen opens.
#include "screen/gui/grid_views.h"

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/saved_views.h"
#include "screen/screen.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include <algorithm>

namespace {

// Closing the box in any way other than Yes counts as No.
bool ask_modal(const char* caption, const char* text) {
    return QMessageBox::question(QApplication::activeWindow(), q_text(caption), q_text(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool name_modal(QWidget* parent, std::string& name) {
    view_name_dialog d(&name, parent);
    return d.exec() == QDialog::Accepted;
}

// Null when the backend is not a qt_gui; view_apply then skips placing the window.
qt_gui* qt_backend() { return dynamic_cast<qt_gui*>(gui_get_backend()); }

std::string screen_key(const term_window* t) { return term_reg_key_path(t->window(), ""); }
// Follows view_name at the moment of the call, so whether it runs before or after a change of view
// decides which key it names. With an empty view_name it equals screen_key.
std::string current_key(const term_window* t) { return term_reg_key_path(t->window(), t->view_name); }

void retitle(term_window* t) {
    QString shown = q_text(view_title(t->view_name, t->title));
    t->setWindowTitle(shown);
    if (t->frame) t->frame->setWindowTitle(shown);
}

// Shows a view by name: title, kept window size and the grid's settings.
int view_apply(term_window* t, const std::string& name, int initial) {
    // The name must be set before anything else, since both the title and current_key below are
    // made from it.
    t->view_name = name;
    retitle(t);
    grid_view* g = term_grid(t->window());
    if (!g) return 0;
    qt_gui* gui = qt_backend();
    QWidget* outer = t->frame ? static_cast<QWidget*>(t->frame) : static_cast<QWidget*>(t);
    int width = t->natural_w, height = t->natural_h;
    read_window_size(current_key(t), width, height);
    // A kept size smaller than the natural one gives the natural size.
    if (width < t->natural_w || height < t->natural_h) width = t->natural_w, height = t->natural_h;
    if (gui && outer->parentWidget()) {
        QRect area = outer->parentWidget()->rect();
        win_geometry natural = gui->layout(t->window());
        // Centres the window in the space to the right of its natural x. In an area 1000 wide
        // starting at 0, with natural x 100 and width 600, x is 100 + 300 / 2 = 250. A width of
        // 950 gives 75, which runs past the right edge at 999, so x becomes 999 - 950 - 2 = 47.
        // The max below keeps a window larger than the area from starting at a negative place.
        int x = natural.x + (area.width() - natural.x - width) / 2 + area.left();
        if (x + width > area.right()) x = area.right() - width - 2;
        int y = natural.y + (area.height() - natural.y - height) / 2;
        if (y + height > area.bottom()) y = area.bottom() - height - 1;
        outer->setGeometry(std::max(0, x), std::max(0, y), width, height);
        t->extra_w = width - t->natural_w, t->extra_h = height - t->natural_h;
    }
    g->set_row_marks(0);
    return g->load_settings(initial);
}

// Only positive operators count, so a filter that a load cleared to -1 does not. Highlights are
// not looked at.
bool any_filter_or_sort(scr_window* w) {
    for (scr_object* o = w->oldest; o; o = o->newer) {
        grid_view* g = o->kind == SK_GRID ? grid_of(o) : nullptr;
        if (!g) continue;
        if (!g->sort.empty()) return true;
        for (const grid_column* c : g->columns())
            if (c->filter_op > 0) return true;
    }
    return false;
}

}  // namespace

bool (*view_question)(const char* caption, const char* text) = ask_modal;
bool (*view_name_asker)(QWidget* parent, std::string& name) = name_modal;

// Goes from the oldest object to the newest and passes over a grid object that has no grid_view
// yet.
grid_view* term_grid(scr_window* w) {
    for (scr_object* o = w ? w->oldest : nullptr; o; o = o->newer)
        if (o->kind == SK_GRID)
            if (grid_view* g = grid_of(o)) return g;
    return nullptr;
}

void term_view_changed(scr_window* w) {
    if (auto* t = w ? static_cast<term_window*>(w->term) : nullptr) t->view_changed = true;
}

void term_view_ask_save(term_window* t) {
    bool changed = t->view_changed;
    // Cleared before the question, so after a No the user is not asked again until something else
    // changes.
    t->view_changed = false;
    if (!changed) return;
    // A named view asks after any change, the standard one only while a filter or sort is in
    // force.
    if (t->view_name.empty() && !any_filter_or_sort(t->window())) return;
    if (!view_question("TALVEX", VIEW_CHANGED_TEXT)) return;
    if (t->view_name.empty()) {
        term_view_save(t);
        // Saving has switched the window to the new name. It goes back to the standard view here,
        // and the caller then shows whichever view was chosen.
        t->view_name.clear();
        retitle(t);
    } else if (grid_view* g = term_grid(t->window())) {
        g->save_settings();
    }
}

int term_view_load(term_window* t, int number) {
    std::string name;
    if (number == -1) {
        name = initial_view(screen_key(t));
        if (name.empty()) return 0;
    } else if (number >= 1 && number <= MAX_SAVED_VIEWS) {
        // Choosing the view already shown does nothing, and asks nothing. Number 0 has no such
        // test and reloads the standard view each time.
        if (listed_views[size_t(number - 1)] == t->view_name) return 0;
        term_view_ask_save(t);
        name = listed_views[size_t(number - 1)];
    } else if (number == 0) {
        term_view_ask_save(t);
    } else {
        return 0;
    }
    return view_apply(t, name, number == -1 ? 1 : 0);
}

void term_view_save(term_window* t) {
    scr_window* w = t->window();
    std::string old = t->view_name, name = old;
    if (!view_name_asker(t, name) || name.empty()) return;
    // Keeping the old name skips the checks and overwrites that view without a question.
    if (name != old) {
        std::string key = screen_key(t);
        switch (check_view_name(key, name)) {
        case view_save_check::too_many:
            view_box("TALVEX", TOO_MANY_VIEWS_TEXT, true);
            return;
        case view_save_check::exists:
            if (!view_question("TALVEX", VIEW_EXISTS_TEXT)) return;
            break;
        case view_save_check::new_view:
            break;
        }
        // Set before the saving below, because current_key has to name the new view when the
        // window size is written.
        t->view_name = name;
        retitle(t);
    }
    t->view_changed = false;
    if (grid_view* g = term_grid(w)) {
        g->save_settings();
        QWidget* outer = t->frame ? static_cast<QWidget*>(t->frame) : static_cast<QWidget*>(t);
        write_window_size(current_key(t), outer->width(), outer->height());
    }
}

void term_view_delete(term_window* t) {
    if (t->view_name.empty()) return;
    if (!view_question("TALVEX", "Confirm?")) return;
    delete_view_key(current_key(t));
    // Both removals need the old view_name, so they come before view_apply empties it.
    forget_initial_view(screen_key(t), t->view_name);
    t->view_changed = false;
    view_apply(t, "", 0);
}

void term_view_set_initial(term_window* t) {
    // A changed standard view is first offered for saving under a name. If the user cancels,
    // view_name stays empty and the empty name is what gets set as initial.
    if (t->view_name.empty() && t->view_changed) term_view_save(t);
    set_initial_view(screen_key(t), t->view_name);
}

void term_view_default(term_window* t) { term_view_load(t, 0); }

// Removes only the kept size and layout, then loads the same view again, so its stored sort and
// filters come back with default columns.
void term_view_reset(term_window* t) {
    std::string key = current_key(t);
    if (!key.empty()) {
        remove_window_size(key);
        ks_delete_value(ks_root::current_user, key, "DataGrid");
    }
    // The flag is held over the reload, so the reset neither hides nor raises a pending question
    // about changes.
    bool changed = t->view_changed;
    t->view_changed = false;
    view_apply(t, t->view_name, 0);
    t->view_changed = changed;
}

std::vector<view_menu_item> term_view_menu_items(term_window* t, bool with_views) {
    std::vector<view_menu_item> items = {
        {32795, "&Save As"},
        {32797, "D&elete Current View"},
        {32799, "Make Current View The &Default"},
        {32790, "&Restore Column Size/Position"},
    };
    if (!with_views) return items;
    items.push_back({0, ""});
    items.push_back({32796, "Restore Standard &View"});
    std::string key = screen_key(t);
    std::string initial = initial_view(key);
    std::vector<std::string> names = saved_view_names(key);
    // Emptied first, so no name from an earlier, longer list stays selectable.
    listed_views.fill(std::string());
    for (size_t i = 0; i < names.size(); ++i) {
        // The list keeps the plain name, without the " (Default)" that only the menu shows,
        // because term_view_load compares it with view_name. Item i is loaded as number i + 1.
        listed_views[i] = names[i];
        std::string text = names[i];
        if (!initial.empty() && text == initial) text += " (Default)";
        items.push_back({32817 + int(i), text});
    }
    return items;
}

int qt_gui::win_initial_view(scr_window* w) {
    auto* t = term_of(w);
    if (!t) return 0;
    // Comes out as 0 when no initial view is set, and also when view_apply finds no grid or
    // load_settings gives 0.
    if (int applied = term_view_load(t, -1)) return applied;
    // No initial view: the screen's own settings.
    grid_view* g = term_grid(w);
    return g ? g->load_settings(1) : 0;
}

// Points into the window's own view_name, so it must not be held across a change of view. It is
// never null: no terminal gives an empty text.
const char* qt_gui::win_view_name(scr_window* w) {
    const term_window* t = w ? term_of(w) : nullptr;
    return t ? t->view_name.c_str() : "";
}

// The user resized the window: its data grids widen with it, and a window with a grid (or flag
// SW_KEEP_SIZE) keeps the new size for its view, none when it is the natural size again.
void term_window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QWidget* outer = frame ? static_cast<QWidget*>(frame) : static_cast<QWidget*>(this);
    // Sizes that come from hiding, minimizing or maximizing are not kept for the view.
    if (!isVisible() || outer->isMinimized() || outer->isMaximized()) return;
    scr_window* w = window_;
    // A grid object 400 wide, in a window grown from 800 to 900, is set to 400 + 900 - 800 + 4 =
    // 504.
    bool grids = false;
    for (scr_object* o = w->oldest; o; o = o->newer) {
        grid_view* g = o->kind == SK_GRID ? grid_of(o) : nullptr;
        if (!g) continue;
        // Wider by what the window gained over its natural size (the frame's borders stay).
        g->set_width(int(o->ctl_width) + outer->width() - natural_w + 4);
        grids = true;
    }
    // Returning here also leaves extra_w and extra_h as they were.
    if (!(grids || (w->flags & SW_KEEP_SIZE)) || default_data_grid() || !w->settings_key || !*w->settings_key)
        return;
    std::string key = current_key(this);
    if (outer->width() == natural_w && outer->height() == natural_h) remove_window_size(key);
    else write_window_size(key, outer->width(), outer->height());
    extra_w = outer->width() - natural_w, extra_h = outer->height() - natural_h;
}
