// Owner-drawn menus: each item carries a description of where its text comes from and an
// optional icon; the menu measures and paints its items itself (an 18-pixel icon column, the
// screen's proportional font, bold for program items) and finds the items by their '&' hot keys.
#pragma once

#include <QMenu>
#include <QPointer>

#include <string>

class QAction;
class QFont;
class QFontMetrics;
class QPainter;
class QPixmap;
class graphics_cache;

// The description of one menu item. Its text is the window's current text, else `text`, else
// the text of the command `string_id`, else empty.
struct menu_icon {
    const char* text = nullptr;
    int icon = 0;  // a 4GL icon code, 0 none
    QPointer<QWidget> window;
    int string_id = 0;
    int bitmap_id = 0;
    virtual ~menu_icon() = default;
};

// The short text of a command of the context menus ("Copy" for 32785); empty when unknown.
std::string menu_command_text(int id);
std::string menu_item_text(const menu_icon& item);
// Whether the item has a source of text at all (a zero string id alone is none).
bool menu_item_has_source(const menu_icon& item);
// The item's hot key, lower case: the character after the first single '&', else the first
// character; 0 for an empty text.
int menu_hot_key(const std::string& text);
// The size of an item of that text in that font: 32 pixels wider, at least 20 high.
QSize menu_item_size(const QFontMetrics& metrics, const std::string& text);

// The result of a typed character in an open menu, as the platform wants it: close in the high
// word 1, execute in the high word 2 with the item's position in the low word, 0 no match.
constexpr int MNC_CLOSE = 1, MNC_EXECUTE = 2;
int menu_char_lookup(int c, QMenu* menu);

// Paints one described item into its rectangle: the background by the selected state, the icon
// (cut to 18 by 18) at left + 1, top + 2, the text 20 pixels further; a greyed command item (one
// with a string id) embossed, a greyed program item in the bold font like an enabled one.
void menu_draw_item(QPainter& painter, const QRect& rect, const menu_icon& item, bool selected, bool greyed,
                    const QFont& proportional, const QPixmap* icon);

class owner_menu : public QMenu {
public:
    // `proportional`: the screen's proportional font (null: the application's); `icons`: where the
    // items' icons come from (null: none are drawn).
    explicit owner_menu(QWidget* parent = nullptr, const QFont* proportional = nullptr,
                        graphics_cache* icons = nullptr);
    // Adds an item with its description (the menu owns it).
    QAction* add_item(menu_icon* item, int command);
    static menu_icon* description(const QAction* action);
    const QFont& proportional() const { return proportional_; }
    // The item's icon on the menu colour, null when it has none.
    const QPixmap* icon_of(const menu_icon& item) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont proportional_;
    graphics_cache* icons_;
};
