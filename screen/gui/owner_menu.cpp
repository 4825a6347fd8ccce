/*
 * Draws menus whose items are described by menu_icon records, and finds the items by typed
 * characters. add_item wraps a description in an action; the shared style later goes from the
 * action back to the description to measure and paint it, while actions without one, such as
 * separators, keep the ordinary look. A typed character goes from keyPressEvent to
 * menu_char_lookup, whose packed result says which item to run. Shown text and hot key both come
 * from menu_item_text, so they follow a described window's current title.
 */
#include "screen/gui/owner_menu.h"

#include "screen/gui/graphics.h"
#include "screen/gui/qt_gui.h"
#include "screen/shell.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {
// An action owning its item description.
class described_action : public QAction {
public:
    described_action(menu_icon* item, QObject* parent) : QAction(parent), item_(item) {}
    menu_icon* item() const { return item_.get(); }

private:
    // Deleted with the action; the virtual destructor of menu_icon lets derived descriptions that
    // hold their own text be freed whole.
    std::unique_ptr<menu_icon> item_;
};

// Measures and paints the described items of owner menus; everything else as the style does.
class owner_menu_style : public QProxyStyle {
public:
    static owner_menu_style* get() {
        // One style serves the owner menus and outlives them, because setStyle does not take
        // ownership.
        static auto* style = new owner_menu_style;
        return style;
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        auto* menu = dynamic_cast<const owner_menu*>(widget);
        auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && menu && mi && mi->menuItemType == QStyleOptionMenuItem::Normal) {
            // The style option carries no action, so the item is found by its text, which add_item
            // has stored on the action.
            for (QAction* a : menu->actions()) {
                if (a->text() == mi->text && owner_menu::description(a))
                    return menu_item_size(QFontMetrics(a->font()), tvx_text(mi->text));
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        auto* menu = dynamic_cast<const owner_menu*>(widget);
        auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && menu && mi) {
            // Here the item's rectangle is known, so the action is found by position; a separator
            // has no description and falls through to the base style.
            QAction* a = menu->actionAt(option->rect.center());
            if (const menu_icon* item = a ? owner_menu::description(a) : nullptr) {
                menu_draw_item(*painter, option->rect, *item, option->state & State_Selected,
                               !(option->state & State_Enabled), menu->proportional(), menu->icon_of(*item));
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QFont bold(const QFont& font) {
    QFont f = font;
    f.setWeight(QFont::Bold);
    return f;
}
}  // namespace

std::string menu_command_text(int id) {
    switch (id) {
    case CMD_CANCEL: return "Cancel";
    case CMD_FINISH: return "OK/Finish";
    case CMD_COPY: return "Copy";
    case CMD_CUT: return "Cut";
    case CMD_PASTE: return "Paste";
    case CMD_HELP: return "Help";
    case CMD_CLOSE: return "Close";
    case CMD_BACK: return "Back";
    case CMD_COPY_CLICKED: return "Copy field clicked on";
    default: return "";
    }
}

std::string menu_item_text(const menu_icon& item) {
    // The title wins over the "text" property, where a push button has its caption. A destroyed
    // window leaves the QPointer null, and the next source is used.
    if (item.window) return tvx_text(item.window->windowTitle().isEmpty() ? item.window->property("text").toString()
                                                                         : item.window->windowTitle());
    if (item.text) return item.text;
    if (item.string_id) return menu_command_text(item.string_id);
    return "";
}

bool menu_item_has_source(const menu_icon& item) { return item.window || item.text || item.string_id; }

int menu_hot_key(const std::string& text) {
    // Stops one short so that text[i + 1] exists: a lone '&' at the end marks nothing. "R&&D
    // &Plan" skips the pair and gives 'p'; "Save" has no mark and gives 's'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return std::tolower((unsigned char)text[i + 1]);
        ++i;  // "&&" is a literal '&'
    }
    return text.empty() ? 0 : std::tolower((unsigned char)text[0]);
}

QSize menu_item_size(const QFontMetrics& fm, const std::string& text) {
    QString shown = q_text(text);
    // The pair is parked as a control character while the single marks are removed: "R&&D &Plan"
    // is measured as "R&D Plan".
    shown.replace("&&", "\x01").remove('&').replace("\x01", "&");
    return QSize(fm.horizontalAdvance(shown) + 32, std::max(fm.height(), 20));
}

int menu_char_lookup(int c, QMenu* menu) {
    // A keyboard-macro recording keeps the keys that work the menu: Esc and a chosen hot key.
    auto record = [](int code) {
        if (macro_capturing) shell_calls.macro_capture_key(code);
    };
    if (c == 27) {
        record(27);
        return MNC_CLOSE << 16;
    }
    int want = std::tolower(c & 0xFF);
    const QList<QAction*> actions = menu->actions();
    for (int pos = 0; pos < actions.size(); ++pos) {
        QAction* a = actions[pos];
        const menu_icon* item = owner_menu::description(a);
        if (!item || !a->isEnabled() || !menu_item_has_source(*item)) continue;
        // The first match in menu order wins; a later item with the same hot key is not reached by
        // typing.
        if (menu_hot_key(menu_item_text(*item)) != want) continue;
        record(c);
        // The position indexes actions(), so separators count: the item at position 3 gives
        // 0x20003, which keyPressEvent splits back into 2 and 3.
        return (MNC_EXECUTE << 16) | pos;
    }
    return 0;
}

void menu_draw_item(QPainter& p, const QRect& rect, const menu_icon& item, bool selected, bool greyed,
                    const QFont& proportional, const QPixmap* icon) {
    const QPalette pal = QApplication::palette();
    QColor back = pal.color(QPalette::Active, QPalette::Window);
    QColor text = pal.color(QPalette::Active, QPalette::WindowText);
    QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
    if (selected) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = greyed ? grey : pal.color(QPalette::Active, QPalette::HighlightedText);
        greyed = false;  // shown by the colour alone
    }
    p.save();
    p.fillRect(rect, back);
    QPoint at(rect.left() + 1, rect.top() + 2);
    if (icon && !icon->isNull()) p.drawPixmap(at, *icon, QRect(0, 0, std::min(icon->width(), 18), std::min(icon->height(), 18)));
    bool command = item.string_id != 0;
    if (!command) greyed = false;  // program items are never drawn greyed
    p.setFont(command ? proportional : bold(proportional));
    QString shown = q_text(menu_item_text(item));
    // For an item whose left edge is 0 the text starts at 21, clear of the 18-pixel icon; a very
    // narrow rectangle gives width 0, not a negative one.
    QRect area(at.x() + 20, at.y(), std::max(rect.right() - at.x() - 20, 0), rect.height());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    if (greyed) {
        // The embossed look: white text first, then grey one pixel up and left, so that the white
        // stays visible as a lower right edge.
        p.setPen(Qt::white);
        p.drawText(area, flags, shown);
        QRect up = area.adjusted(-1, -1, -1, -1);
        if (up.left() < 0) up.moveLeft(0);
        if (up.top() < 0) up.moveTop(0);
        p.setPen(grey);
        p.drawText(up, flags, shown);
    } else {
        p.setPen(text);
        p.drawText(area, flags, shown);
    }
    p.restore();
}

owner_menu::owner_menu(QWidget* parent, const QFont* proportional, graphics_cache* icons)
    : QMenu(parent), proportional_(proportional ? *proportional : QApplication::font()), icons_(icons) {
    setStyle(owner_menu_style::get());
}

const QPixmap* owner_menu::icon_of(const menu_icon& item) const {
    if (!icons_ || (!item.icon && !item.bitmap_id)) return nullptr;
    QColor menu = QApplication::palette().color(QPalette::Active, QPalette::Window);
    // Packed with red in the low byte: red 240, green 230, blue 220 become 0xDCE6F0.
    uint32_t bgr = uint32_t(menu.red()) | uint32_t(menu.green()) << 8 | uint32_t(menu.blue()) << 16;
    return icons_->icon_bitmap(item.icon, item.bitmap_id, bgr);
}

QAction* owner_menu::add_item(menu_icon* item, int command) {
    auto* a = new described_action(item, this);
    QString text = q_text(menu_item_text(*item));
    // The same choice of weight as in menu_draw_item; sizeFromContents measures with this font, so
    // the two must agree for the text to fit.
    a->setFont(item->string_id ? proportional_ : bold(proportional_));
    a->setText(text);
    a->setData(command);
    addAction(a);
    return a;
}

menu_icon* owner_menu::description(const QAction* action) {
    auto* a = dynamic_cast<const described_action*>(action);
    return a ? a->item() : nullptr;
}

void owner_menu::keyPressEvent(QKeyEvent* event) {
    QString t = event->text();
    // Enter and Escape give control characters and the arrows no text, so they pass this by. Space
    // does not: it is looked up as a hot key.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 256) {
        int r = menu_char_lookup(t[0].unicode(), this);
        if ((r >> 16) == MNC_EXECUTE) {
            QAction* a = actions()[r & 0xFFFF];
            setActiveAction(a);
            a->trigger();
            close();
            return;
        }
        if (r == 0) {
            QApplication::beep();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        // Called for its recording of the key; the result is not needed, as the menu closes
        // anyway.
        menu_char_lookup(27, this);
        close();
        return;
    }
    QMenu::keyPressEvent(event);
}
