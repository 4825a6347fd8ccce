// Keyboard macros: recording the keys typed in the program under a Shift, Ctrl or Ctrl+Shift
// function key, and replaying them; and the "Keyboard Macros" dialog that starts and finishes
// a recording. The macro list itself is the screen library's (screen/macros.h).
#pragma once

#include <QDialog>

#include <string>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Puts the recorder and the player into the screen library's shell services.
void macros_install();

// Offered every key code the windows, entry controls and menus produce; recorded while a
// recording runs, except what is typed while a password-echo field is being entered.
void macro_capture_key(int code);
// Ends a recording without storing it ("Keyboard Macro Capture Cancelled!").
void macro_capture_cancel();
// A function key (virtual key): 1 when it was a macro key (played, or a beep while recording).
int macro_play_key(int vk);
// Stores the codes as the macro of the key and modifier, in memory and in the settings.
void macro_store(int key, int modifier, const std::vector<int16_t>& codes);
// Forgets the macro of the key and modifier and removes its settings value.
void macro_delete(int key, int modifier);
// How the dialog shows a key code: "'a'", "ENTER", "UP", ... or the number.
std::string macro_key_name(int code);

// Dialog ids.
enum : int { MACRO_LIST = 1030, MACRO_KEYS = 1031, MACRO_DELETE = 1096, MACRO_CAPTURE = 1097 };

class macro_dialog : public QDialog {
public:
    // Opening finishes a recording that is running.
    explicit macro_dialog(QWidget* parent = nullptr);
    ~macro_dialog() override;
    QListWidget* list() const { return list_; }
    QPlainTextEdit* keys() const { return keys_; }
    QPushButton* button(int id) const;
    // OK and closing end any recording (the capture button closes without ending it).
    void accept() override;
    void reject() override;

private:
    void show_macro();
    int selected_data() const;
    QListWidget* list_;
    QPlainTextEdit* keys_;
};
