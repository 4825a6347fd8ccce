/*
 * Records key codes into macro_capture_buf while macro_capturing is set, replays stored macros
 * into the active field and the key queue, and runs the dialog that starts and ends a recording.
 * The capture button closes the dialog with the list row plus one in macro_capturing; codes then
 * arrive through macro_capture_key until the dialog is built again, when its constructor stores
 * the buffer under that row. Storing and deleting change the list in memory first and the user's
 * settings after it.
 */
#include "shell/macros.h"

#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/gui/cp1252.h"
#include "screen/gui/edit_control.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/macros.h"
#include "screen/shell.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void macros_install() {
    shell_calls.macro_play_key = macro_play_key;
    shell_calls.macro_capture_key = macro_capture_key;
    shell_calls.macro_capture_cancel = macro_capture_cancel;
}

namespace {
// A password-echo field is being entered: what is typed there is never recorded.
bool secret_field_entered() {
    if (!(input_mode & IM_EDIT) || !scr_input_window) return false;
    const scr_object* o = scr_input_window->focus;
    return o && o->kind == SK_ENTRY && (o->flags & SO_PASSWORD_ECHO);
}

// The list record of a key and modifier, also one whose macro was deleted.
kbd_macro* record_of(int key, int modifier) {
    for (kbd_macro& m : macro_list)
        if (m.key == key && m.modifier == modifier) return &m;
    return nullptr;
}

void settings_key_failed() {
    dialog_box("TALVEX", "Can't create/open settings registry key", box_kind::warning);
}

// Types a character into the field's entry control as the keyboard would: a carriage return
// ends a one-row field (and is a line end of a field of several rows), a character goes in
// while the field has room.
void type_char(qt_gui& qt, scr_object* field, int c) {
    // The backend's entry_key gets the code first; the rest handles just the codes it does not
    // take.
    if (qt.entry_key(field, c, Qt::NoModifier)) return;
    QWidget* e = qt.control_of(field);
    if (!is_edit(e)) return;
    QString text;
    int room = 1;
    // A line end counts as two characters against the field's limit: with 9 of 10 used, a letter
    // still fits but a carriage return beeps. In a control that is not a multi_edit, a 13 left
    // over by entry_key is dropped.
    if (c == 13 && dynamic_cast<multi_edit*>(e)) text = "\n", room = 2;
    else if (c >= 32 && c < 256) text = QString(QChar(char16_t(cp1252_to_ucs((unsigned char)c))));
    else return;
    if (edit_has_selection(e) || edit_length(e) + room <= edit_max_length(e)) edit_insert(e, text);
    else gui_beep();
}

}  // namespace

void macro_capture_key(int code) {
    if (!macro_capturing || secret_field_entered()) return;
    // A full buffer drops further codes while the recording stays on, so the keys gathered up to
    // then are still stored when the dialog opens.
    if (macro_capture_buf.size() >= size_t(MACRO_MAX_KEYS)) return;
    if (code == -29 || code == -26 || code == -23 || code == -20) {
        macro_capture_cancel();
        return;
    }
    macro_capture_buf.push_back(int16_t(code));
}

void macro_capture_cancel() {
    if (!macro_capturing) return;
    // Cleared before the message box, so that codes arriving while the box is up are not recorded.
    macro_capturing = 0;
    macro_capture_buf.clear();
    dialog_box("TALVEX", "Keyboard Macro Capture Cancelled!", box_kind::warning);
}

int macro_play_key(int vk) {
    // Shift counts 1 and Ctrl 2, so both held give 3, the numbers the dialog packs into its rows.
    // A bare function key gives 0 and is reported as not handled.
    int modifier = (gui_key_held(VK_CONTROL) ? 2 : 0) + (gui_key_held(VK_SHIFT) ? 1 : 0);
    if (modifier == 0) return 0;
    kbd_macro* m = macro_find(vk, modifier);
    if (!m) return 0;
    if (macro_capturing) {
        gui_beep();
        return 1;
    }
    std::vector<int16_t> codes = m->keys;  // typing may run code that changes the list
    // Shared by both steps below: the typing step moves it past the codes it used up, and the
    // queue gets the rest.
    size_t i = 0;
    // While a field is edited, the leading positive codes are typed straight into it, up to the
    // first zero or negative code. For {65, 66, 0, -8} that types A, B and a carriage return, and
    // -8 is queued. For {65, -8} it types A, sets KS_ENDING and leaves -8 for the queue.
    if (input_mode & IM_EDIT) {
        auto* qt = dynamic_cast<qt_gui*>(gui_get_backend());
        scr_object* field = qt ? qt->active_edit() : nullptr;
        if (field && qt->control_of(field)) {
            while (i < codes.size() && codes[i] > 0) type_char(*qt, field, codes[i++]);
            if (i < codes.size()) {
                if (codes[i] == 0) type_char(*qt, field, 13), ++i;
                else key_state |= KS_ENDING;
            }
        } else if (!codes.empty()) {
            // Without a control to type into, the whole macro is queued, and the sign of its first
            // code decides which flag is set.
            key_state |= codes[0] > 0 ? KS_CHAR : KS_ENDING;
        }
    }
    // Stops at the first code the queue refuses, so that later codes cannot follow a gap.
    for (; i < codes.size(); ++i)
        if (!key_append_raw(codes[i])) {
            gui_beep();
            break;
        }
    return 1;
}

void macro_store(int key, int modifier, const std::vector<int16_t>& codes) {
    macro_define(key, modifier, codes);
    if (!ks_create_key(ks_root::current_user, settings_key)) {
        settings_key_failed();
        return;
    }
    ks_set(ks_root::current_user, settings_key, macro_value_name(key, modifier), macro_value_text(codes));
}

void macro_delete(int key, int modifier) {
    kbd_macro* m = record_of(key, modifier);
    if (!m) return;
    // The record stays in the list with no keys, which is why record_of can still find it
    // afterwards.
    m->keys.clear();
    macro_recount();
    if (!ks_create_key(ks_root::current_user, settings_key)) {
        settings_key_failed();
        return;
    }
    ks_delete_value(ks_root::current_user, settings_key, macro_value_name(key, modifier));
}

std::string macro_key_name(int code) {
    if (code >= 32 && code <= 126) return std::string("'") + char(code) + "'";
    switch (code) {
    case 0: return "ENTER";
    case 8: return "BS";
    case -1: return "HOME";
    case -2: return "PAGEUP";
    case -4: return "PAGEDOWN";
    case -5: case -15: case -30: return "HELP";
    case -6: return "HOTKEY";
    case -7: return "UP";
    case -8: return "DOWN";
    case -9: return "RIGHT";
    case -10: return "LEFT";
    case -11: return "PRINT";
    case -12: return "PRINTSCR";
    case -14: return "STATUS";
    case -18: return "MAIL";
    case -25: return "BACKTAB";
    case -27: return "EXITALL";
    case -33: return "MENU";
    case -42: return "FAV";
    default: return std::to_string(code);
    }
}

// ---- the dialog

macro_dialog::macro_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Keyboard Macros");
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel("Function Key:", this));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(MACRO_LIST));
    box->addWidget(list_);
    auto* capture = new QPushButton("&Capture keyboard macro for highlighted function key", this);
    capture->setObjectName(QString::number(MACRO_CAPTURE));
    box->addWidget(capture);
    auto* remove = new QPushButton("&Delete keyboard macro for highlighted function key", this);
    remove->setObjectName(QString::number(MACRO_DELETE));
    box->addWidget(remove);
    box->addWidget(new QLabel("Keyboard Macro:", this));
    keys_ = new QPlainTextEdit(this);
    keys_->setObjectName(QString::number(MACRO_KEYS));
    keys_->setReadOnly(true);
    box->addWidget(keys_);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    box->addWidget(ok);

    const char* const names[] = {"SHIFT-F%1", "CTRL-F%1", "CTRL/SHIFT-F%1"};
    for (int modifier = 1; modifier <= 3; ++modifier)
        for (int n = 1; n <= 12; ++n) {
            auto* item = new QListWidgetItem(QString(names[modifier - 1]).arg(n), list_);
            // The low byte is the virtual key (F1 is 112) and the byte above it the modifier.
            // CTRL-F5 gives 116 + 512 = 628, which unpacks as 628 & 0xFF = 116 and 628 >> 8 = 2.
            item->setData(Qt::UserRole, 111 + n + modifier * 256);
        }
    // Undoes the plus one of the capture button, which keeps 0 free to mean that no recording
    // runs. The row must be current before selected_data is asked for the key to store under.
    int at = macro_capturing ? macro_capturing - 1 : 0;
    list_->setCurrentRow(at);
    if (macro_capturing) {
        int data = selected_data();
        // A recording without a single key removes the macro instead of storing an empty one.
        if (macro_capture_buf.empty()) macro_delete(data & 0xFF, data >> 8);
        else macro_store(data & 0xFF, data >> 8, macro_capture_buf);
        macro_capturing = 0;
        macro_capture_buf.clear();
        dialog_box("TALVEX", "Keyboard macro capture finished.", box_kind::note);
    }
    show_macro();

    connect(list_, &QListWidget::currentRowChanged, this, [this] { show_macro(); });
    connect(capture, &QPushButton::clicked, this, [this] {
        macro_capturing = list_->currentRow() + 1;
        macro_capture_buf.clear();
        dialog_box("TALVEX",
                   "To finish capturing the keyboard macro you must select the Keyboard Macros menu option "
                   "within the Settings menu again.",
                   box_kind::note);
        // Goes to QDialog::done directly, because accept and reject of this class would reset
        // macro_capturing and lose the recording just started.
        QDialog::done(QDialog::Accepted);  // the recording goes on
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        int data = selected_data();
        if (!record_of(data & 0xFF, data >> 8)) return;
        keys_->clear();
        macro_delete(data & 0xFF, data >> 8);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

macro_dialog::~macro_dialog() = default;

void macro_dialog::accept() {
    macro_capturing = 0;
    macro_capture_buf.clear();
    QDialog::accept();
}

// Escape and the window's close button arrive here, as QDialog turns both into a reject.
void macro_dialog::reject() {
    macro_capturing = 0;
    macro_capture_buf.clear();
    QDialog::reject();
}

// The constructor names the buttons by their decimal id, such as "1097" for MACRO_CAPTURE and "1"
// for OK; an id without a button gives null.
QPushButton* macro_dialog::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

int macro_dialog::selected_data() const {
    QListWidgetItem* item = list_->currentItem();
    // Without a current row this is 0, a key and modifier that no row carries.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void macro_dialog::show_macro() {
    int data = selected_data();
    std::string text;
    if (kbd_macro* m = macro_find(data & 0xFF, data >> 8))
        for (int16_t c : m->keys) text += (text.empty() ? "" : " ") + macro_key_name(c);
    keys_->setPlainText(q_text(text));
}
