// The terminal window back end as the shell runs it: the main frame's bars and menu tree, the
// browser view and the backdrop, and the program keys of the shell.
#pragma once

#include "screen/gui/qt_gui.h"

#include <map>

struct app_schemes;
struct menu_tree_node;

class shell_backend : public qt_gui {
public:
    // Puts the shell's parts on the main frame; the colour commands change `schemes`.
    explicit shell_backend(app_schemes* schemes);
    ~shell_backend() override;
    // The program's background: a web address for the browser, else a picture.
    void open_doc(const char* path, int flag) override;

    // With the menu tree on, every push button shown gets a node of the tree, and the waits
    // keep the tree's current node and its navigation going.
    int sobj_show(scr_object* object, const char* text, int activate) override;
    // A screen window's frame minimised by the user hides the application windows.
    int win_show(scr_window* window, const char* title, int mode) override;
    void sobj_destroy(scr_object* object) override;
    // The commands' enabled states follow the input window, its flags and its waits.
    void win_set_flags(scr_window* window, int mode, uint32_t bits) override;
    int get_key(scr_window* window, int default_button) override;
    int edit_field(scr_object* object, char* buffer, int length, int options) override;
    int check_input(scr_object* object) override;
    menu_tree_node* node_of(const scr_object* button) const;
    // A button with a node is chosen from the menu tree, not from a pop-up menu.
    bool button_in_tree(const scr_object* button) const override;
    bool tree_mode() const override;
    // The Hot Key Menu command's request for a menu tree.
    bool menu_tree_requested() const override;
    void clear_menu_tree_request() override;
    // The menu title is the caption of the tree's root while the tree is in use.
    void set_frame_text(frame_text_kind kind, const char* text) override;
    // The tree pane at the left of the main frame's client area.
    bool tree_pane_shown() const override;
    int tree_pane_edge() const override;
    // The tree pane keeps its width and takes the client area's height,
    // and, with the tree in use, the focused control of the input window comes to the top.
    void frame_resized() override;
    // The bare frame mode and the full frame (the menus, and the frame's style).
    void frame_mode(int full) override;
    void frame_shown_maximised() override;
    // The program shows or hides the tool bar and the status bar.
    void show_toolbar(int show) override;
    void show_statusbar(int show) override;
    // The menu tree takes its own keys (it hands the program's on itself).
    bool keeps_own_keys(const QWidget* widget) const override;
    // Before the program runs: the tree pane gets its width (the saved one, else half the
    // client width, at most a third of the screen's, at least 100 pixels), the whole client
    // height, and stays hidden.
    void size_tree_pane();

private:
    // The node of the button the choice starts on (the one with that id, the focused or the
    // first one), null when the window has none with a node.
    menu_tree_node* start_node(scr_window* window, int default_button) const;
    std::map<const scr_object*, menu_tree_node*> nodes_;
    QObject* close_watch_ = nullptr;  // the first close request leads the tree back to its root
};

// Prepares the web view before the toolkit starts: shared GL contexts, and the renderer's
// sandbox off when the process runs as root (it refuses to start it then).
void web_view_prepare();
