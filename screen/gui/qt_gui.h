// The terminal window back end of the screen library on Qt Widgets: a main frame with an MDI
// area, one terminal window per screen window in its own sub-window, real controls for entry
// fields and buttons, texts and boxes painted by the terminal window, and one event filter that
// turns key presses into the key-downs and characters of the key queue.
#pragma once

#include "platform/eventloop/eventloop.h"
#include "screen/gui.h"
#include "screen/gui/cell.h"
#include "screen/gui/fonts.h"
#include "screen/gui/graphics.h"
#include "screen/screen.h"
#include "screen/keys.h"

#include <QColor>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QLabel;
class QMenu;
class QLineEdit;
class QTimer;
class progress_window;

// An entry field's flag: password echo.

// Windows-1252 texts to and from the toolkit.
QString q_text(const char* text);
QString q_text(const std::string& text);
std::string tvx_text(const QString& text);

// A colour (0x00BBGGRR) for the toolkit.
QColor q_colour(uint32_t colour);
// A stored 15-bit colour (0x8000 set: a colour of its own) for the toolkit.
QColor q_colour_555(uint16_t colour);

// The virtual key of a toolkit key (0 when it has none); F1 to F24 are 112 to 135.
int vk_of_qt_key(int qt_key);

// The toolkit's event loop as the application loop: the pumps are processEvents; posted events,
// timer 0 and noted signals are served by a poll loop inside it.
class qt_loop : public event_loop {
public:
    qt_loop();
    ~qt_loop() override;
    int pump() override;
    void run_idle() override { inner_.run_idle(); }
    bool dispatch(bool take_timer0) override;
    void wait(int64_t max_ms) override;
    bool pending() override { return inner_.pending(); }
    void post(std::function<void()> event) override;
    void quit(int code) override { inner_.quit(code); }
    bool quitting() const override { return inner_.quitting(); }
    void set_idle_handler(std::function<bool(long)> h) override { inner_.set_idle_handler(std::move(h)); }
    void set_timer0_handler(std::function<void()> h) override { inner_.set_timer0_handler(std::move(h)); }

private:
    poll_loop inner_;
    QTimer* tick_;  // wakes a blocked wait so that timer 0 and noted signals are looked at
};

class qt_gui;

// A close request of the main frame is refused while this answers 0 (null: no hook).
extern int (*close_query_hook)();

// The main frame: the MDI area of the terminal windows, the status bar with its two panes, and
// the title made of the program title and the running item.
class main_frame : public QMainWindow {
public:
    explicit main_frame(qt_gui& gui);
    QMdiArea* mdi() const { return mdi_; }
    // Runs on a close request that does not only ask the program to leave (the second one).
    std::function<void()> on_abort;
    // Runs when the program title changed (the colour scheme follows it).
    std::function<void(const std::string&)> on_title_changed;

    void set_app_title(const std::string& title, bool beta);
    void set_item_title(const std::string& item);
    void set_pane(int pane, const std::string& text);
    std::string pane_text(int pane) const;
    void set_indicator_text(const std::string& text) { frame_text_ = text; }
    const std::string& indicator_text() const { return frame_text_; }
    // Keeps a freshly set status text for two seconds against the toolkit's status tips.
    void start_status_timer();
    bool status_held() const;
    // The first showing, sized by restore_size; does nothing while shown.
    void show_main();
    void hide_main();
    bool main_hidden() const { return hidden_; }
    // Sizes and places the frame around the character screen.
    void restore_size(bool from_settings);
    bool start_maximised() const { return start_maximised_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // A restored or maximised frame keeps its size while the menu tree is beside the screens.
    void resizeEvent(QResizeEvent* event) override;

private:
    void update_title();
    qt_gui& gui_;
    QMdiArea* mdi_;
    QLabel* panes_[2];
    QTimer* status_timer_;
    std::string prog_title_, item_title_, frame_text_;
    bool beta_ = false;
    bool first_close_ = true;
    bool hidden_ = true;
    bool first_size_ = true;
    bool start_maximised_ = false;
};

// The terminal window of one screen window.
class term_window : public QWidget {
public:
    term_window(qt_gui& gui, scr_window* window);
    scr_window* window() const { return window_; }
    QMdiSubWindow* frame = nullptr;
    win_geometry geometry;  // size (the natural one plus the extra) and place
    int natural_w = 0, natural_h = 0;
    int extra_w = 0, extra_h = 0;  // how far the user enlarged it beyond its natural size
    int place_code = 0;
    // Saved views: the window's own title, the view shown (empty: the screen's own settings)
    // and whether that view's sort, filters or highlights changed since it was shown.
    std::string title;
    std::string view_name;
    bool view_changed = false;

    // The menu-tree view that stands for the window until it is first shown.
    bool tree_view = false;

    // The caret: shown, and its cell.
    bool caret_on = false;
    int caret_row = -1, caret_col = -1;
    QWidget* caret_widget = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The size the user gives the window is kept for its view (screen/gui/grid_views_term.cpp).
    void resizeEvent(QResizeEvent* event) override;

private:
    qt_gui& gui_;
    scr_window* window_;
};

// Commands of the context menus.
enum : int {
    CMD_CLOSE = 61216, CMD_CANCEL = 32783, CMD_FINISH = 32784, CMD_COPY = 32785, CMD_CUT = 32786,
    CMD_PASTE = 32787, CMD_BACK = 32788, CMD_HELP = 57670, CMD_BUTTON = 61217, CMD_BUTTONS = 25,
    CMD_COPY_CLICKED = 32853,
};

// Paints a text object (its kept text, colours, alignment and frame) into r.
class QPainter;
void paint_text_object(QPainter& painter, qt_gui& gui, const scr_object* object, const QRect& r);

// Keys for a wheel turn: one for every started 120 units, at most 4.
int wheel_steps(int delta);

// A middle click with no other button held stands for Enter in field entry and mouse
// positioning: pushes the key and answers true when it did.
class QMouseEvent;
bool middle_click_enter(const QMouseEvent* event);

// A mouse action on the program's controls ends a keyboard-macro recording: a recording holds
// keys only.
void cancel_macro_capture();

// The event filter of the entry controls (focus, wheel, mouse and context menu).
QObject* make_entry_filter(qt_gui& gui);

class qt_gui : public gui_backend {
public:
    qt_gui();
    ~qt_gui() override;

    main_frame& frame() { return *frame_; }
    // The metrics of the character cell: measured from the screen fonts, or set by a test.
    const cell_metrics& metrics() const { return metrics_; }
    void set_metrics(const cell_metrics& m) { metrics_ = m; }
    void measure_cell();
    // The placement code (0 to 9) used when the window is next laid out.
    void set_placement(scr_window* window, int code) { placement_[window] = code; }
    // Computes the natural size and place of the window in the main frame's client area.
    win_geometry layout(scr_window* window) const;
    term_window* term_of(scr_window* window) const { return static_cast<term_window*>(window->term); }
    QWidget* control_of(scr_object* object) const { return static_cast<QWidget*>(object->control); }
    // The text of a painted object (texts and box titles).
    std::string painted_text(const scr_object* object) const;
    // The pixel rectangle of an object in its terminal window.
    QRect object_rect(const scr_object* object) const;

    int win_show(scr_window* window, const char* title, int mode) override;
    void win_destroy(scr_window* window) override;
    void win_set_flags(scr_window* window, int mode, uint32_t bits) override;
    void win_activate(scr_window* window, int repaint) override;
    int sobj_show(scr_object* object, const char* text, int activate) override;
    int sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text) override;
    void sobj_destroy(scr_object* object) override;
    void status_text(const char* text, int message_style, int status_only) override;
    void beep() override;
    void resize_screen() override;
    int get_key(scr_window* window, int default_button) override;
    int message_box(const char* caption, const char* text) override;
    void to_front(int attached) override;
    void* picture_load(const char* name) override;
    void picture_release(void* picture) override;
    bool key_held(int vk) override;
    long main_window() override;
    int edit_field(scr_object* object, char* buffer, int length, int options) override;
    int end_key(int* fkey) override;
    int check_input(scr_object* object) override;
    void caret(scr_window* window, int op, int row, int col) override;
    // The entry field now taking input (null when none).
    scr_object* active_edit() const { return active_edit_; }
    // The context menu of an entry field during its entry, and of a terminal window (source:
    // the entry field or text whose text Copy takes; null when none). The caller owns the menu.
    QMenu* edit_menu(scr_object* field);
    QMenu* term_menu(scr_window* window, scr_object* source);
    // Shows the menu at the point, runs the command chosen (for the window and the source
    // object) and deletes the menu.
    void run_menu(QMenu* menu, const QPoint& at, scr_window* window, scr_object* source);
    // Carries out a command of a context menu; false (and a beep) when it is not enabled now.
    bool command(scr_window* window, scr_object* source, int id);
    bool command_enabled(scr_window* window, scr_object* source, int id) const;
    // Types a text picked for the field (its whole text replaced, as typed characters) and ends
    // the field's entry.
    void type_picked(scr_object* field, const std::string& text);
    // Pastes the clipboard's text as typed keys, into this and the following fields.
    void paste_replay(scr_object* field);
    // Handlers of the entry controls' own events.
    bool entry_event(scr_object* object, QEvent* event);
    // A push button pressed and released by the mouse (or by its menu command).
    void button_press(scr_object* button);
    void button_release(scr_object* button);
    // The push buttons the last context menu offered (commands 61217 onward).
    const std::vector<scr_object*>& menu_buttons() const { return menu_buttons_; }
    // Key events of the active entry control: true when taken.
    bool entry_key(scr_object* object, int c, Qt::KeyboardModifiers mods);
    int sobj_get_text(scr_object* object, char* buffer, int length) override;
    // Saved views (screen/gui/grid_views_term.cpp).
    int win_initial_view(scr_window* window) override;
    const char* win_view_name(scr_window* window) override;
    // Data grids and their columns.
    void sobj_set_pos(scr_object* object, int percent) override;
    void sobj_show_row(scr_object* object, int row) override;
    void list_set_rows(scr_object* grid, int first, int last, int remove) override;
    void list_clear_rows(scr_object* grid, int first, int last) override;
    void grid_refresh(scr_object* grid) override;
    void sobj_set_sort_mark(scr_object* object, int value) override;
    int edit_cell(scr_object* object, int row, char* buffer, int length, int options) override;
    void set_prog_title(const char* text, int marker) override;
    void set_frame_text(frame_text_kind kind, const char* text) override;
    int metric(int what) override;
    void busy(int kind) override;
    // The fonts of the controls.
    font_table& fonts() { return fonts_; }
    // After the screen fonts changed: forgets the table's fonts and lays out every window of the
    // tree from `window` down again, with its controls.
    void fonts_reset(scr_window* window);
    // Gives a control the colours of its object's attributes.
    void apply_colours(scr_object* object);
    void colours_reset(int repaint) override;
    // The object being flashed by a click that copies it (null when none).
    const scr_object* flashed() const { return flashed_; }
    // Click-to-copy: armed by its command, the next click on a text, entry field or push button
    // copies that object's text while the object flashes until the button is released.
    void arm_click_copy() { copy_armed_ = true; }
    void disarm_click_copy() { copy_armed_ = false; }
    bool click_copy_armed() const { return copy_armed_; }
    // Copies the object's text (disarming); false, with a beep, when refused or it fails.
    bool clip_copy_text(scr_object* object, bool flash);
    // A click in a terminal window while armed: copies the text object under the point.
    bool clip_copy_at(scr_window* window, QPoint point);
    void clip_copy_end();
    // A click or double click on an empty part of a review area: stores the clicked cell and
    // queues its key; false when the point is in no review area.
    bool review_click(scr_window* window, QPoint point, bool double_click);
    // How often the back end has beeped.
    int beeps() const { return beeps_; }
    // The caches of pictures, icon bitmaps and brushes.
    graphics_cache& graphics() { return graphics_; }
    // The button pop-up menu (screen/gui/popup_menu.cpp): the anchor prepares its title and
    // place; term_popup_menu offers the window's push buttons and Back, right-aligned at the
    // anchor's place (else at the cursor); the open menu (null when none) and its closing.
    void popup_anchor(scr_object* object) override;
    void term_popup_menu(scr_window* window, QWidget* focus);
    QMenu* popup() const { return popup_; }
    void close_popup();
    // Whether a push button is chosen through a menu tree (then its hidden window offers no
    // pop-up menu); the application shell answers.
    virtual bool button_in_tree(const scr_object*) const { return false; }
    // Whether the menu tree shows the menus' buttons (the application shell answers).
    virtual bool tree_mode() const { return false; }
    // Shows a hidden window again: always when forced, else unless it is a menu window.
    void show_hidden(scr_window* window, bool force);
    // Whether the window's push buttons go into the menu tree: tree mode is on and the window
    // still has its menu-tree view (its parent's, or the main tree's; none once it is shown).
    bool in_tree(const scr_window* window) const;
    // The Hot Key Menu command's request that the next menu window get a menu tree of its own
    // (the application shell keeps the flag).
    virtual bool menu_tree_requested() const { return false; }
    virtual void clear_menu_tree_request() {}
    // The busy window while one is open.
    progress_window* progress() const { return progress_; }
    // The menu tree beside the screens, which the application shell puts there: whether it is
    // shown, and the right edge of its pane in the main frame's client area (0: no pane).
    virtual bool tree_pane_shown() const { return false; }
    virtual int tree_pane_edge() const { return 0; }
    // The main frame's size changed (restored or maximised).
    virtual void frame_resized() {}
    // The main frame was first shown maximised (the bare frame mode is applied again to fit).
    virtual void frame_shown_maximised() {}
    // A widget of the frame that handles its own keys (the menu tree): they are not the program's.
    virtual bool keeps_own_keys(const QWidget*) const { return false; }

    // Key events, from the application's event filter: true when taken.
    bool key_event(QObject* target, QKeyEvent* event);

    // The parent of an object's control: the review area holding it, else its terminal window.
    QWidget* parent_of(const scr_object* object) const;

private:
    // A menu window without a menu-tree view gets one when it asks for a tree menu or the Hot
    // Key Menu command asked for one (the request is then cleared).
    void attach_tree_view(scr_window* window);
    // Moves the controls of objects already shown in the rows of a new review area into it.
    void adopt_rows(scr_object* area);
    int grid_show(scr_object* object, const char* text, int activate);
    void grid_destroy(scr_object* object);
    void set_text(scr_object* object, const char* text);
    void type_into(QWidget* edit, int c);
    void replay_pending(QWidget* edit, bool one_row);
    void focus_in(scr_object* object);
    // Recomputes the joins of the object with the fields and texts it touches, and lays out
    // again the neighbours whose joins changed.
    void join_neighbours(scr_object* object);
    void ensure_main_shown();

    graphics_cache graphics_;
    const scr_object* flashed_ = nullptr;
    QPointer<QWidget> flash_widget_;  // repainted when the flash ends
    bool copy_armed_ = false;
    int beeps_ = 0;
    font_table fonts_;
    main_frame* frame_;
    QObject* filter_;
    cell_metrics metrics_;
    std::map<const scr_window*, int> placement_;
    std::map<const scr_object*, std::string> texts_;  // painted objects
    int modifiers_ = 0;  // of the last key event
    bool status_message_ = false;
    int maximised_ = 0;  // shown maximised terminal windows
    scr_object* active_edit_ = nullptr;
    bool keep_default_ = false;
    gui_entry_end end_;  // how the last entry that gave its text ended
    std::string paste_;                // pasted text still to be typed
    size_t paste_at_ = 0;
    term_window* caret_owner_ = nullptr;
    QObject* entry_filter_ = nullptr;
    std::vector<scr_object*> menu_buttons_;
    uint32_t press_wait_ = 0;  // the wait in which a check box was pressed
    progress_window* progress_ = nullptr;
    QPointer<QMenu> popup_;
    std::string popup_caption_;  // prepared by the anchor, emptied by the menu
    QPoint popup_pos_;
    bool popup_pos_set_ = false;
    bool popup_anchor_shown_ = true;  // whether the anchor's window was shown
};

// The push buttons a pop-up menu offers (at most 25, by column, then row).
std::vector<scr_object*> popup_buttons(const scr_window* window);
