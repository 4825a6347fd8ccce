// The menu tree: a tree pane at the left of the main window that mirrors the program's
// character-screen menus. Every menu button shown becomes a node under the option that led to
// it. Because the program runs its menus as blocking input loops, running an option elsewhere
// in the tree pushes Esc keys until the program is back in the menu that holds it, then clicks
// its button.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>

class QMdiArea;
class QMdiSubWindow;
class QTreeWidgetItem;
class qt_gui;
struct scr_object;
class menu_tree;

struct menu_tree_node {
    virtual ~menu_tree_node() = default;
    menu_tree* tree = nullptr;
    int expandable = 0;  // shows as expandable, with an open image
    int image = 1;       // image when closed: the button's icon code
    int open_image = 0;  // image when open
    int hidden = 0;      // gets no tree item
    int open = 0;        // shown open
    menu_tree_node* first_child = nullptr;
    menu_tree_node* parent = nullptr;
    menu_tree_node* prev = nullptr;
    menu_tree_node* next = nullptr;
    QTreeWidgetItem* item = nullptr;
    scr_object* button = nullptr;  // null for the root
    std::string caption;
};

// The closed and open images and whether the node is expandable, by the button's icon code.
void tree_images(int icon_code, int& image, int& open_image, int& expandable);
// An item text: '&' markers dropped, at most 300 characters, trailing blanks cut.
std::string tree_item_text(const std::string& text);

// Window flags that keep a button out of the tree.
enum : uint32_t { SW_NO_TREE = 0x800, SW_MENU_WINDOW = 0x1000 };
constexpr uint32_t SO_NOT_IN_TREE = 0x8000;

class menu_tree : public QTreeWidget {
public:
    explicit menu_tree(QMdiArea* mdi);
    ~menu_tree() override;
    QMdiSubWindow* frame() const { return frame_; }

    // Nodes for the menu buttons (made and removed by the buttons).
    menu_tree_node* node_create(scr_object* button, const char* caption, int icon_code);
    void node_delete(menu_tree_node* node);

    void set_root_text(const char* text);
    const std::string& root_text() const { return root_text_; }
    void show_tree();
    void hide_tree();
    bool hidden_tree() const { return hidden_; }
    void activate(int flag);
    void set_current(menu_tree_node* node);
    void open_current();
    void click_node(menu_tree_node* node);
    void navigate_to(menu_tree_node* node);

    menu_tree_node* root() const { return root_; }
    menu_tree_node* current() const { return current_; }
    menu_tree_node* node_of(QTreeWidgetItem* item) const;
    menu_tree* prev_active = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void insert_item(menu_tree_node* node);
    void ensure_items(menu_tree_node* node);
    void delete_item(menu_tree_node* node);
    void delete_children(menu_tree_node* node);
    void set_bold(menu_tree_node* node, bool bold);
    void set_image(menu_tree_node* node, bool open);
    void expanding(QTreeWidgetItem* item);
    void collapsing(QTreeWidgetItem* item);
    // A request against this tree while another takes the input, or while the browser is in
    // front: beeps and refuses.
    bool refused();
    bool runs_as_leaf(const menu_tree_node* node) const;

    QMdiArea* mdi_;
    QMdiSubWindow* frame_;
    bool hidden_ = true;
    std::string root_text_ = "TALVEX-Ko";
    menu_tree_node* root_ = nullptr;
    menu_tree_node* current_ = nullptr;
    int quiet_ = 0;  // expansions of our own: no requests
};

// Navigation state of the process.
extern menu_tree* active_tree;
extern menu_tree* first_tree;
extern menu_tree_node* nav_target;
extern menu_tree_node* nav_click;
extern uint64_t nav_deadline;
extern int nav_count;
extern int first_collapse;
extern int first_tree_activation;
// The menu tree is in use (the application's settings turn it on).
extern int gui_flag_menu_tree;
// Told of every node just before it is deleted.
extern std::function<void(menu_tree_node*)> tree_node_gone;

// Called by the input waits while they wait: one more Esc of a navigation (1), else 0.
int tree_nav_step();
// Ends a navigation (keep_click 0 forgets the recorded click); 0 when none was in progress.
int tree_expand_pending(int keep_click);

// The first tree of the main frame, hidden until the program first waits in a menu.
menu_tree* tree_attach(qt_gui* gui);
void tree_detach();
