// Two dialogs of the Settings menu: the machine-wide environment variables that every program
// copies at start ("Software\TALVEX\Environment" of the machine's key store), and the general
// user settings (copying server programs, the grid navigator, the calculator precision).
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

enum : int {
    ENV_SET = 1082, ENV_DELETE = 1083, ENV_NAME = 1084, ENV_VALUE = 1085, ENV_LIST = 1086,
    GEN_COPY = 1088, GEN_NAVIGATOR = 1131, GEN_PRECISION = 1094,
};

// How the environment dialog writes the machine's key: the key store, or a test's recorder.
struct env_store {
    bool (*create_key)(const std::string& key);
    bool (*set)(const std::string& key, const std::string& name, const std::string& value);
    bool (*remove)(const std::string& key, const std::string& name);
    std::vector<std::string> (*names)(const std::string& key);
};
extern env_store env_writer;
extern const env_store env_key_store;

class env_dialog : public QDialog {
public:
    explicit env_dialog(QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    QLineEdit* name() const { return name_; }
    QPlainTextEdit* value() const { return value_; }
    QPushButton* button(int id) const;
    // The list's entries, "name=value", in the list's order.
    std::vector<std::string> entries() const;

protected:
    // Writes every listed variable, then removes those no longer listed.
    void accept() override;

private:
    void add_entry(const std::string& entry);
    void selected();
    void edited();
    void set_or_delete(bool set);
    QListWidget* list_;
    QLineEdit* name_;
    QPlainTextEdit* value_;
};

class general_dialog : public QDialog {
public:
    explicit general_dialog(QWidget* parent = nullptr);
    QCheckBox* copy() const { return copy_; }
    QCheckBox* navigator() const { return navigator_; }
    QLineEdit* precision() const { return precision_; }

protected:
    void accept() override;

private:
    QCheckBox *copy_, *navigator_;
    QLineEdit* precision_;
};
