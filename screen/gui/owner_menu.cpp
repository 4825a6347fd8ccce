#include "screen/gui/owner_menu.h"

#include "screen/gui/qt_gui.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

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
    std::unique_ptr<menu_icon> item_;
};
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
    case CMD_COPY_CLICKED: return "Copy field clicked on";
    default: return "";
    }
}

std::string menu_item_text(const menu_icon& item) {
    if (item.window) return tvx_text(item.window->windowTitle().isEmpty() ? item.window->property("text").toString()
                                                                         : item.window->windowTitle());
    if (item.text) return item.text;
    if (item.string_id) return menu_command_text(item.string_id);
    return "";
}

bool menu_item_has_source(const menu_icon& item) { return item.window || item.text || item.string_id; }

int menu_hot_key(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return std::tolower((unsigned char)text[i + 1]);
        ++i;  // "&&" is a literal '&'
    }
    return text.empty() ? 0 : std::tolower((unsigned char)text[0]);
}

QSize menu_item_size(const QFontMetrics& fm, const std::string& text) {
    QString shown = q_text(text);
    shown.replace("&&", "\x01").remove('&').replace("\x01", "&");
    return QSize(fm.horizontalAdvance(shown) + 32, std::max(fm.height(), 20));
}

int menu_char_lookup(int c, QMenu* menu) {
    if (c == 27) {
        return MNC_CLOSE << 16;
    }
    int want = std::tolower(c & 0xFF);
    const QList<QAction*> actions = menu->actions();
    for (int pos = 0; pos < actions.size(); ++pos) {
        QAction* a = actions[pos];
        const menu_icon* item = owner_menu::description(a);
        if (!item || !a->isEnabled() || !menu_item_has_source(*item)) continue;
        if (menu_hot_key(menu_item_text(*item)) != want) continue;
        return (MNC_EXECUTE << 16) | pos;
    }
    return 0;
}

QAction* owner_menu::add_item(menu_icon* item, int command) {
    auto* a = new described_action(item, this);
    QString text = q_text(menu_item_text(*item));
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
        menu_char_lookup(27, this);
        close();
        return;
    }
    QMenu::keyPressEvent(event);
}
