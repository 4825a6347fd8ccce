// The browser view and the backdrop behind the terminal windows: the program hands one path to
// the main frame; a web address is shown in the browser view, anything else is loaded as the
// backdrop picture painted under the logo. Both show only while no terminal window is on
// screen and a menu tree is visible; the user can bring the browser in front of the terminals.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QWidget;
class qt_gui;

// The web control behind the browser view: the toolkit's web engine, or a plain text browser
// for local pages where the engine cannot be had.
class html_view {
public:
    virtual ~html_view() = default;
    virtual QWidget* widget() = 0;
    virtual void navigate(const QString& url) = 0;
    virtual QString location() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    // The loaded page's title and text (the text may arrive later: call back with it).
    virtual QString title() const = 0;
    virtual void page_text(std::function<void(const QString&)> done) = 0;
};

std::unique_ptr<html_view> make_web_engine_view(QWidget* parent);
std::unique_ptr<html_view> make_text_browser_view(QWidget* parent);
// Makes the control of a new browser view (the web engine unless a test puts another in).
extern std::function<std::unique_ptr<html_view>(QWidget* parent)> html_view_factory;

// An address or path as the browser takes it: addresses with a scheme as they are, paths as
// file addresses.
QString browser_url(const std::string& address);

// Whether a backdrop path is a web address (else a picture file).
bool is_web_address(const std::string& path);

// Settings of the main frame that the view reads.
extern int gui_flag_backdrop;  // the backdrop and the browser are shown at all
extern int visible_trees;      // menu trees shown (kept by the menu tree)
extern int apps_hidden;        // the terminal windows are behind the browser view

// The browser view: at most one, owned by the shell.
class browser_view {
public:
    explicit browser_view(QMdiArea* mdi);
    ~browser_view();
    void create_view();
    void show_view(int show, int refresh);
    void hide_view();
    void layout();
    bool created() const { return created_; }
    bool hidden() const { return hidden_; }
    bool show_pending() const { return show_pending_; }
    int refocus_ticks() const { return refocus_ticks_; }
    html_view* control() const { return view_.get(); }
    QMdiSubWindow* dummy() const { return dummy_; }
    // The mouse went into the view: the terminals go behind it.
    void mouse_activate();
    // Shows the view in front of the terminal windows, or puts it back behind them.
    void bring_front();
    void send_back();

    // Pulls the focus back to the program's input for this many ticks of half a second.
    void start_refocus(int ticks);

private:
    QMdiArea* mdi_;
    std::unique_ptr<html_view> view_;
    QTimer* timer_ = nullptr;
    QMdiSubWindow* dummy_ = nullptr;
    bool created_ = false, hidden_ = true, show_pending_ = false, just_created_ = false;
    int refocus_ticks_ = 0;
};

// The address last given to browse_url; empty while the browser is not in use.
extern std::string last_url;
extern browser_view* html_view_obj;
// How many navigations the view has started (the Home command and tests read it).
extern int browser_navigations;

// Attaches the backdrop and the browser to the main frame's MDI area of the back end.
void browser_attach(qt_gui* gui);
void browser_detach();
qt_gui* browser_gui();

void browse_url(const std::string& address);
void destroy_browser_view();
// The program's background: a web address for the browser, else a picture (empty: none).
void set_backdrop(const std::string& path);
const std::string& backdrop_path();
const void* backdrop_picture();

// Terminal windows shown in the MDI area.
int terminals_on_screen();
// The terminal windows went on or off the screen: the browser hides or shows.
void browser_terminals_changed();
// Brings the browser view in front of the terminal windows, and back behind them.
void release_topmost();
void restore_topmost();
// Hides every shown screen window (the input window's frame is minimised instead) and brings
// the browser view in front; shows again what that hid and puts the browser behind.
void hide_app_windows();
void show_app_windows();
// A screen window's frame that hides or shows them all when the user minimises or restores it.
class QMdiSubWindow;
void watch_app_window(QMdiSubWindow* frame);
void forget_app_windows();
// Gives the focus back to the input window's field; true when there was one.
bool focus_current();
// The left edge of the browser: right of the first tree, 0 without one (set by the tree).
extern std::function<int()> tree_right_edge;
