/*
 * Builds the main window's two menu bars, its tool bar and its accelerators, and runs the commands
 * behind them. An action carries its command id as data; when triggered, it takes a fresh snapshot
 * with cmd_state_now, asks cmd_enabled and, if allowed, calls cmd_run, which turns the id into a
 * key press, a queued key code, a dialog hook or a direct call. update_commands applies the same
 * rules to grey out the actions. menu_cmds_attach sets the shared pointers the rest reads, and
 * menu_cmds_detach takes the widgets down and clears them.
 */
#include "shell/menu_cmds.h"

#include "foundation/hooks.h"
#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/gui/grid_views.h"
#include "screen/gui/images.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "shell/browser.h"
#include "shell/colours.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

// Held as 0 or 1: with 0 both menu bars are hidden and many commands are disabled. Changed through
// frame_set_mode, and kept across a detach.
int full_menus = 1;
// Follows the main frame's title and serves as the name under which the company colours are saved
// and deleted.
std::string prog_title;
int hotkey_from_menu_bar = 0;

const char* const SUPPORT_ADDRESS = "https://support.talvex.example/";
const char* const HOME_ADDRESS = "https://www.talvex.example/";
const char* const EDITION_ADDRESS = "https://www.vantira.example/";

std::function<void(const std::string&)> open_address = [](const std::string& address) {
    // The opener runs detached with its own argument vector; its result is not looked at.
    QProcess::startDetached("xdg-open", {q_text(address)});
};

// An empty result means the dialog was cancelled, and ID_FILE_OPEN then does nothing.
std::function<std::string()> choose_document = [] {
    return tvx_text(QFileDialog::getOpenFileName(nullptr, "Open"));
};

// True only for OK; Cancel and closing the box both count as a no.
std::function<bool(const char*, const char*)> confirm_box = [](const char* caption, const char* text) {
    return QMessageBox::warning(nullptr, q_text(caption), q_text(text), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
};

namespace {

// Being noreturn, it lets the int-returning colour hook below do without a return value.
[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no shell dialog for %s", what); }

}  // namespace

// Until real dialogs are put in, using one of these hooks ends in a fatal message that names it.
// The entries are matched to the struct's members by position, so the order here must follow the
// declaration.
shell_dialog_calls shell_dialogs = {
    [](int) -> int { missing("colours"); },
    [](int) { missing("fonts"); },
    [] { missing("environment"); },
    [] { missing("general settings"); },
    [] { missing("keyboard macros"); },
    [] { missing("calculator"); },
    [](void*) { missing("view reset"); },
    [](void*) { missing("view save"); },
    [](void*) { missing("view default"); },
    [](void*) { missing("view set initial"); },
    [](void*) { missing("view delete"); },
    [](void*, int) { missing("view load"); },
};

namespace {

constexpr int LAYOUT_BUFFER = 1024;
// Dialog results: both keep the new colours for the running program, but only COLOUR_OK also saves
// them.
constexpr int COLOUR_OK = 1, COLOUR_APPLIED = 1102;

// Set by menu_cmds_attach and null before it and after a detach, so users test them first.
qt_gui* the_gui = nullptr;
app_schemes* the_schemes = nullptr;
// QPointers turn null by themselves when Qt deletes the widget, which the null tests before their
// use rely on.
QPointer<QMenuBar> menu_bar;    // the menu-tree document's
QPointer<QMenuBar> frame_bar;   // the main frame's own
QPointer<QWidget> menu_holder;  // the frame's menu area holding both
QPointer<QToolBar> tool_bar;
// The title handler the frame had before ours; ours passes the title on to it, and the detach puts
// it back.
std::function<void(const std::string&)> chained_title;

bool window_has_grid(const scr_window* w) {
    for (const scr_object* o = w ? w->oldest : nullptr; o; o = o->newer)
        if (o->kind == SK_GRID) return true;
    return false;
}

// "Software\TALVEX\ScreenSettings\<settings name>[\<view>]" with '/' as '\'.
std::string settings_key_of(const scr_window* w) {
    // The window must have a settings name, since a null one cannot be made into a string;
    // cmd_state_now checks this before it gets here.
    std::string key = std::string("Software\\TALVEX\\ScreenSettings\\") + w->settings_key;
    const char* view = gui_win_view_name(const_cast<scr_window*>(w));
    if (view && *view) key += std::string("\\") + view;
    // Runs over the whole key, view name included: the settings name "AR/CUST" with the view
    // "MINE" ends as ...\ScreenSettings\AR\CUST\MINE, one level deeper than its name suggests.
    for (char& c : key)
        if (c == '/') c = '\\';
    return key;
}

bool has_saved_layout(const scr_window* w) {
    std::string key = settings_key_of(w), value;
    // Either value alone is enough to count as a saved layout.
    for (const char* name : {"DataGrid", "WindowSize"}) {
        if (ks_get(ks_root::current_user, key, name, value)) {
            if (value.size() >= LAYOUT_BUFFER) value.resize(LAYOUT_BUFFER - 1);
            return true;
        }
    }
    return false;
}

// The key message to the focused control of the program's input, as a key press there.
void key_to_focus(int qt_key, const QString& text = QString()) {
    // With no input mode on, the program is not waiting for a key, so the command beeps instead of
    // sending one.
    if (!input_mode) {
        gui_beep();
        return;
    }
    focus_current();
    QWidget* target = QApplication::focusWidget();
    // Qt can report no focus widget, for instance while another application is active. The key
    // then goes to the focused object's control or, if it has none, to the window's terminal.
    if (!target && the_gui && scr_input_window && scr_input_window->term) {
        scr_window* w = scr_input_window;
        target = w->focus && w->focus->control ? the_gui->control_of(w->focus) : the_gui->term_of(w);
    }
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
    // sendEvent delivers at once, so the control has handled the key press before the release is
    // built and before the caller goes on.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// One matching bit is enough: push_if(IM_BUTTONS | IM_EDIT, -36) queues the code in either mode,
// while push_if(IM_BUTTONS, -38) beeps when only IM_EDIT is on.
void push_if(unsigned bits, int code) {
    if (input_mode & bits)
        key_push(code, 0);
    else
        gui_beep();
}

scr_object* taking_input() { return the_gui ? the_gui->active_edit() : nullptr; }

void edit_command(int id) {
    scr_object* e = taking_input();
    if (!e || !the_gui) return;
    // Null when the field's control is not a QLineEdit; copy, cut and undo then do nothing, while
    // paste goes through the backend and does not need the cast.
    auto* edit = qobject_cast<QLineEdit*>(the_gui->control_of(e));
    switch (id) {
    case ID_EDIT_COPY: if (edit) edit->copy(); break;
    case ID_EDIT_CUT: if (edit) edit->cut(); break;
    case ID_EDIT_PASTE: the_gui->paste_replay(e); break;
    case ID_EDIT_UNDO: if (edit) edit->undo(); break;
    default: break;
    }
}

void* input_terminal() { return scr_input_window ? scr_input_window->term : nullptr; }

void colour_default() {
    int r = shell_dialogs.colour_dialog(1);
    if (!the_schemes) return;
    if (r == COLOUR_OK || r == COLOUR_APPLIED) {
        // Both schemes take the new colours, because cmd_enabled offers this command only while
        // the default colours are in use.
        the_schemes->defaults.from_current();
        the_schemes->company.from_current();
        if (r == COLOUR_OK) the_schemes->defaults.save("");
        gui_colours_reset(1);
    } else {
        // Neither OK nor applied: the stored scheme is put back over whatever the dialog tried
        // out.
        the_schemes->defaults.apply();
    }
}

void colour_company() {
    int r = shell_dialogs.colour_dialog(0);
    if (!the_schemes) return;
    if (r == COLOUR_OK || r == COLOUR_APPLIED) {
        the_schemes->company.from_current();
        // From here on the company scheme counts as the one in use, which disables the default
        // colours command and enables the restore command.
        the_schemes->default_colours = false;
        // The title is the name to save under, so without one the colours last only as long as the
        // program runs.
        if (r == COLOUR_OK && !prog_title.empty()) the_schemes->company.save(prog_title);
        gui_colours_reset(1);
    } else {
        the_schemes->company.apply();
    }
}

void colour_restore() {
    // The question is asked only when a title names a company scheme; refusing it leaves
    // everything as it was.
    if (!prog_title.empty() && !confirm_box("TALVEX", "This will delete the data area (company) colors!")) return;
    delete_scheme(prog_title);
    if (the_schemes) {
        // The order matters: apply makes the defaults the current colours, and from_current then
        // copies those into the company scheme.
        the_schemes->defaults.apply();
        the_schemes->company.from_current();
        the_schemes->default_colours = true;
    }
    gui_colours_reset(1);
}

void browser_command(int id) {
    if (!html_view_obj || !html_view_obj->control() || html_view_obj->hidden()) return;
    html_view* v = html_view_obj->control();
    switch (id) {
    case ID_BROWSER_BACK: v->back(); break;
    case ID_BROWSER_FORWARD: v->forward(); break;
    case ID_BROWSER_REFRESH: v->reload(); break;
    case ID_BROWSER_STOP: v->stop(); break;
    case ID_BROWSER_HOME:
        // Home goes to the last address again and, unlike the other browser commands here, counts
        // as a navigation.
        if (!last_url.empty()) {
            v->navigate(browser_url(last_url));
            ++browser_navigations;
        }
        break;
    default: break;
    }
}

// Needs the exact title; the web support and home page commands then both open the same address.
bool edition() { return std::strcmp(app_title, "VANTIRA-Ko") == 0; }

// A new menu-tree document: the tree, hidden until the program first waits in a menu, and
// with it the document's menu.
void new_document() {
    // A tree that already exists is kept, so repeating New or Open does not attach a second one.
    // The menu update comes after it because it reads first_tree to choose the bar.
    if (the_gui && !first_tree) tree_attach(the_gui);
    frame_menu_update();
}

}  // namespace

// Decides from the id and the snapshot alone and reads no globals, so update_commands can ask it
// about many actions with one snapshot.
bool cmd_enabled(int id, const cmd_state& s) {
    // For copy, cut and paste it is enough that the terminal is on screen; undo asks instead for a
    // field that is taking input.
    bool shown_terminal = s.input_window && s.has_terminal && !s.terminal_hidden;
    bool grid = s.has_terminal && s.has_grid;
    bool browsing = s.browser && s.browser_window && !s.browser_hidden;
    switch (id) {
    case ID_SESSION_INFO: return s.input_mode != 0;
    case ID_WEB_SUPPORT: case ID_HOME_PAGE: return s.full_menus;
    case ID_QUICK_LINKS_ADMIN: return s.input_window && (s.window_flags & SW_QL_ADMIN);
    case ID_QUICK_LINKS: return s.input_window && (s.window_flags & SW_QL_ROW);
    case ID_EXPORT_COLUMNS: case ID_GRID_REPORT: case ID_CUSTOM_PROCESS:
        return s.full_menus && s.input_window && s.settings_name && grid;
    case ID_SEARCH: return false;
    case ID_FILE_MRU: return false;  // the placeholder of an empty recent-file list
    case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: case ID_COPY_FIELD: return shown_terminal;
    case ID_EDIT_UNDO: return s.edit_taking_input;
    // Unlike the other view commands, reset does not depend on the full menus, but it does need a
    // layout saved in the settings.
    case ID_VIEW_RESET: return s.input_window && s.settings_name && grid && s.saved_layout;
    case ID_VIEW_MENU: return s.full_menus && grid;
    case ID_VIEW_SAVE: return s.full_menus && grid && s.settings_name;
    case ID_VIEW_DEFAULT: case ID_VIEW_DELETE: return s.full_menus && grid && s.view_name;
    case ID_VIEW_SET_INITIAL: return s.full_menus && grid;
    // Disabled in every state; cmd_run still accepts these ids and does nothing for them.
    case ID_HOST_1: case ID_HOST_2: case ID_HOST_3: case ID_HOST_4: case ID_HOST_5: case ID_HOST_6:
    case ID_NEW_SESSION:
        return false;
    // Default and restore exclude each other: the first needs the default colours in use, the last
    // needs them replaced by company colours.
    case ID_COLOUR_DEFAULT: return s.full_menus && s.default_colours;
    case ID_COLOUR_COMPANY: return s.full_menus && s.main_frame && s.prog_title;
    case ID_COLOUR_RESTORE: return s.full_menus && s.main_frame && s.prog_title && !s.default_colours;
    case ID_FONT_VARIABLE: case ID_FONT_FIXED: case ID_ENVIRONMENT: case ID_MACROS: case ID_GENERAL:
        return s.full_menus;
    case ID_BROWSER_BACK: case ID_BROWSER_FORWARD: case ID_BROWSER_REFRESH: case ID_BROWSER_STOP:
    case ID_BROWSER_HOME:
        return browsing;
    case ID_SHOW_BROWSER: return s.browser && s.terminals > 0;
    case ID_SHOW_APPS: return s.browser && !s.browser_hidden && s.apps_hidden;
    // An id without a rule of its own counts as enabled, so a new command that depends on some
    // state needs a case above.
    default:
        if (id >= ID_VIEW_LOAD_1 && id <= ID_VIEW_LOAD_8) return s.full_menus;
        return true;  // About, the key commands and the platform's own commands
    }
}

// Fields that are not reached, for example with no input window or no attached GUI, keep the
// defaults of cmd_state.
cmd_state cmd_state_now() {
    cmd_state s;
    s.input_mode = input_mode;
    scr_window* w = scr_input_window;
    s.input_window = w != nullptr;
    if (w) {
        s.window_flags = w->flags;
        s.has_terminal = w->term != nullptr;
        if (w->term && the_gui) {
            QWidget* t = the_gui->term_of(w);
            // A terminal inside a sub-window frame is hidden by way of that frame, so the frame is
            // asked when there is one. isHidden tells whether the widget itself was hidden, not
            // whether it can be seen at the moment.
            QWidget* outer = the_gui->term_of(w)->frame ? static_cast<QWidget*>(the_gui->term_of(w)->frame) : t;
            s.terminal_hidden = outer->isHidden() || (w->flags & SW_HIDDEN);
        }
        s.has_grid = s.has_terminal && window_has_grid(w);
        s.settings_name = w->settings_key && *w->settings_key;
        const char* view = w->term ? gui_win_view_name(w) : "";
        s.view_name = view && *view;
        // The test on the left must come first: has_saved_layout builds a key from the settings
        // name. With a name set, this reads the registry for each snapshot.
        s.saved_layout = s.settings_name && has_saved_layout(w);
    }
    s.edit_taking_input = taking_input() != nullptr;
    s.full_menus = full_menus != 0;
    s.default_colours = the_schemes ? the_schemes->default_colours : true;
    s.main_frame = the_gui != nullptr;
    s.prog_title = !prog_title.empty();
    s.browser = html_view_obj != nullptr;
    s.browser_window = s.browser && html_view_obj->control() != nullptr;
    // No browser counts as a hidden one, and the short circuit keeps html_view_obj from being used
    // when it is null.
    s.browser_hidden = !s.browser || html_view_obj->hidden();
    s.terminals = terminals_on_screen();
    s.apps_hidden = apps_hidden != 0;
    return s;
}

// Does not ask cmd_enabled; the actions do that before they call. True means the id is known, even
// if nothing could be done, such as a view command without a terminal; false means an unknown id.
bool cmd_run(int id) {
    switch (id) {
    case ID_APP_ABOUT: {
        QDialog* about = make_about_dialog();
        about->exec();
        // The dialog has no parent to delete it, so it is deleted here once exec has returned.
        delete about;
        return true;
    }
    case ID_PRINT_REPORTS: key_command(KEY_PRINT); return true;
    case ID_SESSION_INFO: key_to_focus(Qt::Key_F9); return true;
    case ID_MANUALS: help_open_manual("talvex", 0); return true;
    case ID_WEB_SUPPORT: open_address(edition() ? EDITION_ADDRESS : SUPPORT_ADDRESS); return true;
    case ID_HOME_PAGE: open_address(edition() ? EDITION_ADDRESS : HOME_ADDRESS); return true;
    case ID_HOT_KEY_MENU:
        // Set before the key is sent, because key_to_focus has the F3 press handled before it
        // returns.
        hotkey_from_menu_bar = 1;
        key_to_focus(Qt::Key_F3);
        return true;
    case ID_SHORTCUT_MENU: key_to_focus(Qt::Key_F11); return true;
    case ID_FAVOURITES: key_to_focus(Qt::Key_F10); return true;
    case ID_QUICK_LINKS_ADMIN: key_command(KEY_QUICK_LINKS_ADMIN); return true;
    case ID_QUICK_LINKS: key_command(KEY_QUICK_LINKS); return true;
    case ID_EXPORT_COLUMNS: push_if(IM_BUTTONS, -38); return true;
    case ID_GRID_REPORT: push_if(IM_BUTTONS, -47); return true;
    case ID_CUSTOM_PROCESS: push_if(IM_BUTTONS, -48); return true;
    // Escape carries its character 27 as text as well, for controls that read the text of a key
    // event rather than its code.
    case ID_CANCEL: key_to_focus(Qt::Key_Escape, QString(QChar(27))); return true;
    case ID_FINISH: key_to_focus(Qt::Key_F4); return true;
    case ID_NEXT_ITEM: key_to_focus(Qt::Key_Down); return true;
    case ID_PREV_ITEM: key_to_focus(Qt::Key_Up); return true;
    // Copies whichever of the two bits are on in input_mode into key_state, so these flags must
    // have the same values in both sets. With neither on nothing changes, and there is no beep.
    case ID_ENTER: key_state |= input_mode & (IM_BUTTONS | IM_EDIT); return true;
    case ID_SEARCH: return true;
    case ID_HELP: key_to_focus(Qt::Key_F1); return true;
    case ID_GO_START: push_if(IM_BUTTONS | IM_EDIT, -36); return true;
    case ID_GO_END: push_if(IM_BUTTONS | IM_EDIT, -37); return true;
    case ID_CALCULATOR: shell_dialogs.calculator_dialog(); return true;
    case ID_EDIT_COPY: case ID_EDIT_CUT: case ID_EDIT_PASTE: case ID_EDIT_UNDO: edit_command(id); return true;
    case ID_COPY_FIELD:
        if (the_gui) the_gui->arm_click_copy();
        return true;
    case ID_VIEW_RESET: if (void* t = input_terminal()) shell_dialogs.view_reset(t); return true;
    case ID_VIEW_MENU: return true;
    case ID_VIEW_SAVE: if (void* t = input_terminal()) shell_dialogs.view_save(t); return true;
    case ID_VIEW_DEFAULT: if (void* t = input_terminal()) shell_dialogs.view_default(t); return true;
    case ID_VIEW_SET_INITIAL: if (void* t = input_terminal()) shell_dialogs.view_set_initial(t); return true;
    case ID_VIEW_DELETE: if (void* t = input_terminal()) shell_dialogs.view_delete(t); return true;
    case ID_HOST_1: case ID_HOST_2: case ID_HOST_3: case ID_HOST_4: case ID_HOST_5: case ID_HOST_6:
    case ID_NEW_SESSION:
        return true;
    case ID_COLOUR_DEFAULT: colour_default(); return true;
    case ID_COLOUR_COMPANY: colour_company(); return true;
    case ID_COLOUR_RESTORE: colour_restore(); return true;
    case ID_FONT_VARIABLE: shell_dialogs.font_dialog(0); return true;
    case ID_FONT_FIXED: shell_dialogs.font_dialog(1); return true;
    case ID_ENVIRONMENT: shell_dialogs.environment_dialog(); return true;
    case ID_MACROS: shell_dialogs.macro_dialog(); return true;
    case ID_GENERAL: shell_dialogs.general_dialog(); return true;
    case ID_BROWSER_BACK: case ID_BROWSER_FORWARD: case ID_BROWSER_REFRESH: case ID_BROWSER_STOP:
    case ID_BROWSER_HOME:
        browser_command(id);
        return true;
    case ID_SHOW_BROWSER: hide_app_windows(); return true;
    case ID_SHOW_APPS: show_app_windows(); return true;
    case ID_APP_EXIT:
        // Asks the frame to close as its close button would, so its close event can still refuse.
        if (the_gui) the_gui->frame().close();
        return true;
    case ID_FILE_NEW: new_document(); return true;
    case ID_FILE_OPEN:
        // The document keeps nothing of its own: opening one is making a new one.
        if (!choose_document().empty()) new_document();
        return true;
    case ID_FILE_MRU: return true;
    case ID_VIEW_TOOLBAR:
        if (tool_bar) tool_bar->setVisible(!tool_bar->isVisible());
        return true;
    case ID_VIEW_STATUS_BAR:
        if (the_gui) the_gui->frame().statusBar()->setVisible(!the_gui->frame().statusBar()->isVisible());
        return true;
    default:
        if (id >= ID_VIEW_LOAD_1 && id <= ID_VIEW_LOAD_8) {
            // Views are numbered from 1: the id two above ID_VIEW_LOAD_1 loads view 3. The ids up
            // to ID_VIEW_LOAD_8 must therefore stay consecutive.
            if (void* t = input_terminal()) shell_dialogs.view_load(t, id - ID_VIEW_LOAD_1 + 1);
            return true;
        }
        return false;
    }
}

// The caller owns the dialog, which has no parent; the labels and buttons belong to it and are
// deleted along with it.
QDialog* make_about_dialog() {
    auto* d = new QDialog;
    d->setWindowTitle("About TALVEX-Ko Runtime");
    auto* layout = new QVBoxLayout(d);
    auto* icon = new QLabel(d);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    layout->addWidget(icon);
    layout->addWidget(new QLabel("TALVEX-4GL Runtime", d));
    layout->addWidget(new QLabel("Talvex for Linux, built from its own sources.", d));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    layout->addWidget(buttons);
    return d;
}

// 0 stands for no command: a null action, a separator or a sub-menu title, none of which was given
// an id. A command id must therefore not be 0.
int action_command(const QAction* a) { return a ? a->data().toInt() : 0; }
QMenuBar* shell_menu_bar() { return menu_bar; }
QMenuBar* shell_frame_menu_bar() { return frame_bar; }
QToolBar* shell_tool_bar() { return tool_bar; }

namespace {

// The prompt and the tool tip of a command (the texts before and after the line break).
struct command_text {
    int id;
    const char* text;
};
// An id missing here gets no status text, and as a tool bar button it would have no label or tool
// tip either.
constexpr command_text command_texts[] = {
    {ID_EDIT_CUT, "Cut the selection to the clipboard (Ctrl+X)\nCut"},
    {ID_EDIT_COPY, "Copy the selection to the clipboard (Ctrl+C)\nCopy"},
    {ID_EDIT_PASTE, "Paste the clipboard into the field (Ctrl+V)\nPaste"},
    {ID_CALCULATOR, "Calculator (Alt+C)\nCalculator"},
    {ID_EXPORT_COLUMNS, "Export the data grid columns\nExport Columns"},
    {ID_PRINT_REPORTS, "Print, view and manage reports (F5)\nPrint Reports"},
    {ID_HOT_KEY_MENU, "Hot key menu (F3)\nHot Key Menu"},
    {ID_SHORTCUT_MENU, "Shortcut menu (F11)\nShortcut Menu"},
    {ID_FAVOURITES, "Favourites menu (F10)\nFavourites"},
    {ID_CANCEL, "Cancel/Exit current operation (ESC)\nCancel"},
    {ID_FINISH, "Finish current operation (F4/End)\nOK/Finish"},
    {ID_NEXT_ITEM, "Next Item (Down Arrow)\nNext Item"},
    {ID_PREV_ITEM, "Previous Item (Up Arrow)\nPrevious Item"},
    {ID_ENTER, "Enter\nEnter"},
    {ID_SEARCH, "Search (Not Implemented)\nSearch"},
    {ID_HELP, "Help (F1)\nHelp"},
    {ID_GO_START, "Go To Start\nGo To Start"},
    {ID_GO_END, "Go To End\nGo To End"},
    {ID_COPY_FIELD, "Copy field clicked on\nCopy field clicked on"},
    {ID_BROWSER_HOME, "Home\t(Alt+Home)\nHome"},
    {ID_BROWSER_BACK, "Back\t(Alt+Left Arrow)\nBack"},
    {ID_BROWSER_REFRESH, "Refresh\t(Alt+R)\nRefresh"},
    {ID_BROWSER_STOP, "Stop\t(Alt+S)\nStop"},
    {ID_BROWSER_FORWARD, "Forward\t(Alt+Right Arrow)\nForward"},
    {ID_SHOW_BROWSER, "Show Browser Window (Hide Application Windows)\nShow Browser Window"},
    {ID_SHOW_APPS, "Show (Restore) Application Windows\nShow (Restore) Application Windows"},
    {ID_QUICK_LINKS_ADMIN, "Quick Links administration\nQuick Links administration"},
    {ID_QUICK_LINKS, "Invoke Quick Links\nQuick Links"},
    {ID_NEW_SESSION, "Invoke a new session\nNew Session"},
    {ID_GRID_REPORT, "Create report containing the data grid columns\nData Grid Report"},
    {ID_CUSTOM_PROCESS, "Invoke a custom process for this data grid\nCustom Process"},
};

// The tool bar's icons by their freedesktop names.
struct command_icon {
    int id;
    const char* name;
};
constexpr command_icon command_icons[] = {
    {ID_EDIT_CUT, "edit-cut"},           {ID_EDIT_COPY, "edit-copy"},
    {ID_EDIT_PASTE, "edit-paste"},       {ID_HELP, "help-browser"},
    {ID_CALCULATOR, "accessories-calculator"}, {ID_EXPORT_COLUMNS, "x-office-spreadsheet"},
    {ID_GRID_REPORT, "x-office-document"}, {ID_PRINT_REPORTS, "document-print"},
    {ID_HOT_KEY_MENU, "utilities-terminal"}, {ID_SHORTCUT_MENU, "system-run"},
    {ID_FAVOURITES, "starred"},          {ID_GO_START, "go-top"},
    {ID_PREV_ITEM, "go-up"},             {ID_NEXT_ITEM, "go-down"},
    {ID_GO_END, "go-bottom"},            {ID_ENTER, "go-jump"},
    {ID_FINISH, "emblem-default"},       {ID_CANCEL, "window-close"},
    {ID_QUICK_LINKS_ADMIN, "document-properties"}, {ID_QUICK_LINKS, "insert-link"},
    {ID_BROWSER_BACK, "go-previous"},    {ID_BROWSER_FORWARD, "go-next"},
    {ID_BROWSER_STOP, "process-stop"},   {ID_BROWSER_REFRESH, "view-refresh"},
    {ID_BROWSER_HOME, "go-home"},        {ID_SHOW_BROWSER, "web-browser"},
    {ID_SHOW_APPS, "view-restore"},
};

// Null for a command without an icon; add_action then leaves the action with its text alone.
const char* command_icon_name(int id) {
    for (const command_icon& c : command_icons)
        if (c.id == id) return c.name;
    return nullptr;
}

std::string command_prompt(int id, bool tip) {
    for (const command_text& c : command_texts) {
        if (c.id != id) continue;
        std::string t = c.text;
        // For ID_HELP the part before the break is "Help (F1)" and the tip after it "Help". A text
        // without a break would come back whole both ways, since npos + 1 wraps round to 0.
        size_t nl = t.find('\n');
        return tip ? t.substr(nl + 1) : t.substr(0, nl);
    }
    return "";
}

QAction* add_action(QWidget* owner, const char* text, int id) {
    QString label = q_text(text);
    // Drops what follows a tab, so "&Undo\tCtrl+Z" is labelled "&Undo". The key named there is not
    // bound by this action; the accelerators have a table of their own.
    auto* a = new QAction(label.section('\t', 0, 0), owner);
    a->setData(id);
    if (const char* icon = command_icon_name(id)) a->setIcon(theme_icon(icon));
    std::string prompt = command_prompt(id, false);
    if (!prompt.empty()) a->setStatusTip(q_text(prompt));
    QObject::connect(a, &QAction::triggered, [id] {
        // The state may have changed since the action was last enabled, so it is worked out anew
        // and the command runs only if it is allowed now.
        update_commands();
        if (cmd_enabled(id, cmd_state_now())) cmd_run(id);
    });
    owner->addAction(a);
    return a;
}

QMenu* add_menu(QMenuBar* bar, const char* title) {
    QMenu* m = bar->addMenu(q_text(title));
    // Refreshed on opening, so the items match the state at that moment even if nothing reported a
    // change.
    QObject::connect(m, &QMenu::aboutToShow, [] { update_commands(); });
    return m;
}

QMenu* add_sub(QMenu* parent, const char* title) {
    QMenu* m = parent->addMenu(q_text(title));
    QObject::connect(m, &QMenu::aboutToShow, [] { update_commands(); });
    return m;
}

// The View pop-up of the input window: the view commands, the browser's commands while it is
// shown, and with a data grid the standard view and the screen's saved views.
void fill_view_menu(QMenu* m) {
    // Deletes the actions add_action made with this menu as owner, so filling it at each opening
    // does not pile up items.
    m->clear();
    scr_window* w = scr_input_window;
    auto* t = w ? static_cast<term_window*>(w->term) : nullptr;
    std::vector<view_menu_item> items = term_view_menu_items(t, t && window_has_grid(w));
    // The first four items are the view commands; the rest, the standard and saved views, follow
    // the browser block from index 4 on. The split depends on term_view_menu_items keeping that
    // order.
    for (size_t i = 0; i < items.size() && i < 4; ++i) add_action(m, items[i].text.c_str(), items[i].id);
    if (html_view_obj && !html_view_obj->hidden()) {
        m->addSeparator();
        // The prompt serves as the label here: "Back\t(Alt+Left Arrow)" is cut at its tab by
        // add_action and shows as "Back".
        for (int id : {ID_BROWSER_BACK, ID_BROWSER_FORWARD, ID_BROWSER_HOME, ID_BROWSER_REFRESH, ID_BROWSER_STOP})
            add_action(m, command_prompt(id, false).c_str(), id);
    }
    for (size_t i = 4; i < items.size(); ++i) {
        if (items[i].id == 0) m->addSeparator();
        else add_action(m, items[i].text.c_str(), items[i].id);
    }
    // The refresh that add_menu connected has already run at this point, before these items
    // existed, so they need one of their own.
    update_commands();
}

// A menu written as rows: {text, id} an item, {nullptr, 0} a separator, {title, SUB} opens a
// sub-menu that the rows after it fill up to {nullptr, SUB}.
struct menu_row {
    const char* text;
    int id;
};
// Must differ from the command ids and from 0, as the rows are told apart by it.
constexpr int SUB = -1;

QMenu* add_menu(QMenuBar* bar, const char* title, std::initializer_list<menu_row> rows) {
    QMenu* menu = add_menu(bar, title);
    // A stack of the menus being filled, the last one taking the rows. In the File menu
    // "&Settings" and then "&Color" are pushed, the next closing row returns to Settings, and
    // "&Font" opens beside Color. Closing rows must match the opened ones, or the stack runs
    // empty.
    std::vector<QMenu*> open{menu};
    for (const menu_row& r : rows) {
        if (r.id == SUB && r.text) open.push_back(add_sub(open.back(), r.text));
        else if (r.id == SUB) open.pop_back();
        else if (!r.text) open.back()->addSeparator();
        else add_action(open.back(), r.text, r.id);
    }
    return menu;
}

void build_menu_bar(QMenuBar* bar) {
    add_menu(bar, "&File",
             {{"&Print Reports\t(F5)", ID_PRINT_REPORTS},
              {"&Settings", SUB},
              {"&Color", SUB},
              {"&Default", ID_COLOUR_DEFAULT},
              {"&Current Data Area (Company)", ID_COLOUR_COMPANY},
              {"&Restore Data Area Colors to Default", ID_COLOUR_RESTORE},
              {nullptr, SUB},
              {"&Font", SUB},
              {"&Variable Width (Normal)", ID_FONT_VARIABLE},
              {"&Fixed Width", ID_FONT_FIXED},
              {nullptr, SUB},
              {"&Keyboard Macros", ID_MACROS},
              {"&General", ID_GENERAL},
              {"&Environment", ID_ENVIRONMENT},
              {"&Status Bar", ID_VIEW_STATUS_BAR},
              {"&Toolbar", ID_VIEW_TOOLBAR},
              {nullptr, SUB},
              {nullptr, 0},
              {"E&xit", ID_APP_EXIT}});
    add_menu(bar, "&Edit",
             {{"&Undo\tCtrl+Z", ID_EDIT_UNDO},
              {nullptr, 0},
              {"Cu&t\tCtrl+X", ID_EDIT_CUT},
              {"&Copy\tCtrl+C", ID_EDIT_COPY},
              {"Copy &Field", ID_COPY_FIELD},
              {"&Paste\tCtrl+V", ID_EDIT_PASTE}});

    // The View menu's items are filled in when it opens.
    QMenu* view = add_menu(bar, "&View");
    // The id on the menu's own title lets update_actions grey out the whole View menu when
    // cmd_enabled refuses ID_VIEW_MENU, as it does without a data grid. The other menu titles have
    // no id and stay enabled.
    view->menuAction()->setData(ID_VIEW_MENU);
    QObject::connect(view, &QMenu::aboutToShow, view, [view] { fill_view_menu(view); });

    add_menu(bar, "&Tools",
             {{"&Hot Key Menu\t(F3)", ID_HOT_KEY_MENU},
              {"&Shortcut Menu\t(F11)", ID_SHORTCUT_MENU},
              {"&Favourites Menu\t(F10)", ID_FAVOURITES},
              {"&Calculator\t(Alt+C)", ID_CALCULATOR},
              {"&Data Grid", SUB},
              {"&Export Columns", ID_EXPORT_COLUMNS},
              {"Data Grid &Report", ID_GRID_REPORT},
              {"&Custom Process", ID_CUSTOM_PROCESS},
              {nullptr, SUB},
              {"Quick Links &Administration", ID_QUICK_LINKS_ADMIN},
              {"&Quick Links", ID_QUICK_LINKS}});
    add_menu(bar, "&Help",
             {{"&About TALVEX-4GL Runtime", ID_APP_ABOUT},
              {"&Program/Session Information\t(F9)", ID_SESSION_INFO},
              {"Reference &Manuals", ID_MANUALS},
              {"Web &Support", ID_WEB_SUPPORT},
              {"&Home Page", ID_HOME_PAGE}});
}

// The main frame's own menu, while no menu-tree document is open.
void build_frame_menu(QMenuBar* bar) {
    add_menu(bar, "&File",
             {{"&New\tCtrl+N", ID_FILE_NEW},
              {"&Open...\tCtrl+O", ID_FILE_OPEN},
              {nullptr, 0},
              {"Recent File", ID_FILE_MRU},
              {nullptr, 0},
              {"E&xit", ID_APP_EXIT}});
    add_menu(bar, "&View", {{"&Toolbar", ID_VIEW_TOOLBAR}, {"&Status Bar", ID_VIEW_STATUS_BAR}});
    add_menu(bar, "&Tools", {{"Report Utility", ID_PRINT_REPORTS}});
    add_menu(bar, "&Help", {{"&About TALVEX-4GL Runtime", ID_APP_ABOUT}});
}

// The tool bar's buttons in order; 0 is a separator.
constexpr int tool_buttons[] = {
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_HELP, ID_CALCULATOR, 0, ID_EXPORT_COLUMNS, ID_GRID_REPORT,
    ID_PRINT_REPORTS, 0, ID_HOT_KEY_MENU, ID_SHORTCUT_MENU, ID_FAVOURITES, 0, ID_GO_START, ID_PREV_ITEM,
    ID_NEXT_ITEM, ID_GO_END, 0, ID_ENTER, 0, ID_FINISH, ID_CANCEL, 0, ID_QUICK_LINKS_ADMIN, ID_QUICK_LINKS, 0,
    ID_BROWSER_BACK, ID_BROWSER_FORWARD, ID_BROWSER_STOP, ID_BROWSER_REFRESH, ID_BROWSER_HOME, ID_SHOW_BROWSER,
    ID_SHOW_APPS,
};

// Without the menu tree: the same up to Cancel, then the quick links, no browser buttons.
constexpr int tool_buttons_plain[] = {
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_HELP, ID_CALCULATOR, 0, ID_EXPORT_COLUMNS, ID_GRID_REPORT,
    ID_PRINT_REPORTS, 0, ID_HOT_KEY_MENU, ID_SHORTCUT_MENU, ID_FAVOURITES, 0, ID_GO_START, ID_PREV_ITEM,
    ID_NEXT_ITEM, ID_GO_END, 0, ID_ENTER, 0, ID_FINISH, ID_CANCEL, 0, ID_QUICK_LINKS, ID_QUICK_LINKS_ADMIN,
};

void build_tool_bar(QToolBar* bar) {
    // The flag is read once, when the bar is built; changing it later does not change the buttons.
    std::vector<int> ids = gui_flag_menu_tree ? std::vector<int>(std::begin(tool_buttons), std::end(tool_buttons))
                                              : std::vector<int>(std::begin(tool_buttons_plain),
                                                                 std::end(tool_buttons_plain));
    for (int id : ids) {
        if (!id) {
            bar->addSeparator();
            continue;
        }
        // The button's text and tool tip are its command's own.
        std::string tip = command_prompt(id, true);
        // The short tip is the button's text, while add_action takes the longer prompt for the
        // status bar.
        QAction* a = add_action(bar, tip.c_str(), id);
        a->setToolTip(q_text(tip));
    }
}

struct accelerator {
    QKeyCombination keys;
    int id;
};

void add_accelerators(QWidget* owner) {
    const accelerator table[] = {
        {Qt::ALT | Qt::Key_C, ID_CALCULATOR},         {Qt::ALT | Qt::Key_R, ID_BROWSER_REFRESH},
        {Qt::ALT | Qt::Key_S, ID_BROWSER_STOP},       {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
        {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},    {Qt::ALT | Qt::Key_Home, ID_BROWSER_HOME},
        {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
        {Qt::ALT | Qt::Key_Left, ID_BROWSER_BACK},    {Qt::ALT | Qt::Key_Right, ID_BROWSER_FORWARD},
    };
    for (const accelerator& acc : table) {
        auto* a = new QAction(owner);
        a->setShortcut(QKeySequence(acc.keys));
        // Makes the key work in whichever window of the program is active, not just in the main
        // frame.
        a->setShortcutContext(Qt::ApplicationShortcut);
        // The id is what lets menu_cmds_detach recognise these actions on the frame and delete
        // them.
        a->setData(acc.id);
        int id = acc.id;
        QObject::connect(a, &QAction::triggered, [id] {
            // These actions are not among those update_commands greys out, so this test is what
            // keeps a disabled command from running by its key.
            if (cmd_enabled(id, cmd_state_now())) cmd_run(id);
        });
        owner->addAction(a);
    }
}

void update_actions(QWidget* owner, const cmd_state& s) {
    // The bars are QPointers and may be null before an attach or after a detach.
    if (!owner) return;
    for (QAction* a : owner->actions()) {
        int id = action_command(a);
        if (id) a->setEnabled(cmd_enabled(id, s));
        // Sub-menus are followed down with the same snapshot, so one update judges their items by
        // the same state.
        if (QMenu* m = a->menu()) update_actions(m, s);
    }
}

}  // namespace

void update_commands() {
    cmd_state s = cmd_state_now();
    update_actions(menu_bar, s);
    update_actions(frame_bar, s);
    update_actions(tool_bar, s);
}

void commands_changed() {
    // Joins many reports into one update: while it is set, further calls return at once.
    static bool pending = false;
    if (pending || !qApp) return;
    pending = true;
    // Waits for the event loop, so the state is read after the code that reported the change has
    // finished.
    QTimer::singleShot(0, qApp, [] {
        // Cleared before the update, so a change reported while it runs schedules another one
        // instead of being lost.
        pending = false;
        update_commands();
    });
}

void frame_menu_update() {
    if (!menu_bar || !frame_bar) return;
    bool tree = first_tree != nullptr;
    // With full menus one of the two bars is visible, chosen by whether a tree exists; without
    // them neither is.
    menu_bar->setVisible(full_menus && tree);
    frame_bar->setVisible(full_menus && !tree);
}

void frame_set_mode(int full) {
    // Any value but 0 becomes 1, so that the comparison with full_menus holds: a 5 while it is 1
    // is no change.
    full = full != 0;
    if (full != full_menus) {
        full_menus = full;
        frame_menu_update();
    }
    // The mode is kept even without a GUI; a later attach applies it to the menu bars through
    // frame_menu_update.
    if (!the_gui) return;
    main_frame& f = the_gui->frame();
    // The bare frame has no system menu; maximised it has no caption and border either.
    Qt::WindowStates state = f.windowState();
    Qt::WindowFlags flags = Qt::Window;
    if (!full) {
        flags |= (state & Qt::WindowMaximized) ? Qt::WindowFlags(Qt::FramelessWindowHint)
                                               : (Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    // Has to be read before the flags are set, as setting them hides the window and would make it
    // look as if it had not been shown.
    bool shown = f.isVisible();
    if (f.windowFlags() != flags) f.setWindowFlags(flags);  // hides the window
    // Going to full menus shows the frame again even if its flags did not change; going to the
    // bare frame does so only if the new flags hid it. A frame that was not visible stays that
    // way.
    if (shown && (full || !f.isVisible())) {
        // Shown again in the state it had, so that the frame is drawn anew.
        f.hide();
        f.setWindowState(state);
        f.show();
    }
}

void menu_cmds_attach(qt_gui* gui, app_schemes* schemes) {
    // Stored before the null test and before anything is built, because the update at the end
    // already reads both.
    the_gui = gui;
    the_schemes = schemes;
    if (!gui) return;
    main_frame& f = gui->frame();
    menu_holder = new QWidget(&f);
    auto* menus = new QVBoxLayout(menu_holder);
    menus->setContentsMargins(0, 0, 0, 0);
    menus->setSpacing(0);
    menu_bar = new QMenuBar(menu_holder);
    build_menu_bar(menu_bar);
    menus->addWidget(menu_bar);
    frame_bar = new QMenuBar(menu_holder);
    build_frame_menu(frame_bar);
    menus->addWidget(frame_bar);
    // The main window has room for one menu widget, so both bars sit in a holder and take turns by
    // visibility.
    f.setMenuWidget(menu_holder);
    frame_menu_update();
    tool_bar = new QToolBar(&f);
    tool_bar->setObjectName("commands");
    build_tool_bar(tool_bar);
    f.addToolBar(tool_bar);
    add_accelerators(&f);
    // The focus moving to another window can change what the commands may do.
    QObject::connect(qApp, &QApplication::focusChanged, tool_bar, [](QWidget*, QWidget*) { commands_changed(); });
    menu_cmds_follow_title(gui);
    update_commands();
}

void menu_cmds_follow_title(qt_gui* gui) {
    main_frame& f = gui->frame();
    // Must not run while its own handler is installed: it would be saved as its own predecessor
    // and call itself without end. menu_cmds_attach already makes this call.
    chained_title = f.on_title_changed;
    f.on_title_changed = [](const std::string& title) {
        // Set before the earlier handler runs, so that handler already finds the new title in
        // prog_title.
        prog_title = title;
        if (chained_title) chained_title(title);
    };
}

void menu_cmds_detach() {
    if (the_gui) {
        main_frame& f = the_gui->frame();
        f.on_title_changed = chained_title;
        // actions() returns a copy of the list, so removing actions from the frame does not
        // disturb the loop. Actions without a command id are not ours and stay.
        for (QAction* a : f.actions()) {
            if (action_command(a)) {
                f.removeAction(a);
                delete a;
            }
        }
        // Takes both menu bars and their actions with it, and the QPointers to them turn null.
        delete menu_holder;
        delete tool_bar;
    }
    // Cleared only after it has been handed back to the frame above.
    chained_title = nullptr;
    the_gui = nullptr;
    the_schemes = nullptr;
    prog_title.clear();
    hotkey_from_menu_bar = 0;
}
