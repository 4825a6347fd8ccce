#include "shell/env_dialog.h"

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <strings.h>

const env_store env_key_store = {
    [](const std::string& key) { return ks_create_key(ks_root::local_machine, key); },
    [](const std::string& key, const std::string& name, const std::string& value) {
        return ks_set(ks_root::local_machine, key, name, value);
    },
    [](const std::string& key, const std::string& name) { return ks_delete_value(ks_root::local_machine, key, name); },
    [](const std::string& key) { return ks_value_names(ks_root::local_machine, key); },
};
env_store env_writer = env_key_store;

namespace {
const char* const env_key = "SOFTWARE\\TALVEX\\Environment";

std::string name_part(const std::string& entry) { return entry.substr(0, entry.find('=')); }

QPushButton* add_button(QWidget* parent, QLayout* layout, int id, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    layout->addWidget(b);
    return b;
}
}  // namespace

env_dialog::env_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("TALVEX Workstation Global Environments");
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel("TALVEX Workstation Global Environment Variables:", this));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(ENV_LIST));
    box->addWidget(list_);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QString::number(ENV_NAME));
    name_->setMaxLength(351);
    value_ = new QPlainTextEdit(this);
    value_->setObjectName(QString::number(ENV_VALUE));
    form->addRow("Name :", name_);
    form->addRow("Value :", value_);
    box->addLayout(form);
    auto* row = new QHBoxLayout;
    QPushButton* set = add_button(this, row, ENV_SET, "&Set");
    set->setDefault(true);
    QPushButton* remove = add_button(this, row, ENV_DELETE, "&Delete");
    QPushButton* ok = add_button(this, row, 1, "OK");
    add_button(this, row, 2, "Cancel");
    box->addLayout(row);

    // Opening: the machine's variables, up to the first that does not fit.
    if (ks_key_exists(ks_root::local_machine, env_key)) {
        for (const std::string& n : ks_value_names(ks_root::local_machine, env_key)) {
            std::string v;
            if (!ks_get(ks_root::local_machine, env_key, n, v)) continue;
            if (n.size() > 49 || v.size() > 299) break;
            add_entry(n + "=" + v);
        }
        ok->setEnabled(false);
        set->setEnabled(false);
        remove->setEnabled(false);
    }

    connect(list_, &QListWidget::currentRowChanged, this, [this] { selected(); });
    connect(name_, &QLineEdit::textEdited, this, [this] { edited(); });
    connect(value_, &QPlainTextEdit::textChanged, this, [this] { edited(); });
    connect(set, &QPushButton::clicked, this, [this] { set_or_delete(true); });
    connect(remove, &QPushButton::clicked, this, [this] { set_or_delete(false); });
    connect(ok, &QPushButton::clicked, this, &env_dialog::accept);
    connect(button(2), &QPushButton::clicked, this, &env_dialog::reject);
}

QPushButton* env_dialog::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// The list is sorted regardless of letter case.
void env_dialog::add_entry(const std::string& entry) {
    int at = 0;
    while (at < list_->count() && strcasecmp(tvx_text(list_->item(at)->text()).c_str(), entry.c_str()) < 0) ++at;
    list_->insertItem(at, q_text(entry));
}

std::vector<std::string> env_dialog::entries() const {
    std::vector<std::string> all;
    for (int i = 0; i < list_->count(); ++i) all.push_back(tvx_text(list_->item(i)->text()));
    return all;
}

void env_dialog::selected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item) return;
    std::string entry = tvx_text(item->text());
    size_t eq = entry.find('=');
    std::string name = entry.substr(0, eq);
    name_->setText(q_text(name));
    value_->setPlainText(q_text(eq == std::string::npos ? std::string() : entry.substr(eq + 1)));
    button(ENV_SET)->setEnabled(false);
    button(ENV_DELETE)->setEnabled(!name.empty());
}

void env_dialog::edited() {
    bool named = !name_->text().isEmpty();
    button(ENV_SET)->setEnabled(named && !value_->toPlainText().isEmpty());
    button(ENV_DELETE)->setEnabled(named);
}

void env_dialog::set_or_delete(bool set) {
    button(1)->setEnabled(true);
    std::string name = tvx_text(name_->text()).substr(0, 351);
    for (int i = 0; i < list_->count(); ++i)
        if (strcasecmp(name_part(tvx_text(list_->item(i)->text())).c_str(), name.c_str()) == 0) {
            delete list_->takeItem(i);
            break;
        }
    if (set) {
        std::string value = tvx_text(value_->toPlainText()).substr(0, 351);
        add_entry(name + "=" + value);
    }
}

void env_dialog::accept() {
    if (!env_writer.create_key("SOFTWARE")) {
        dialog_box("TALVEX", "Can't create SOFTWARE registry sub key", box_kind::warning);
        return;
    }
    if (!env_writer.create_key("SOFTWARE\\TALVEX")) {
        dialog_box("TALVEX", "Can't create TALVEX registry sub key", box_kind::warning);
        return;
    }
    if (!env_writer.create_key(env_key)) {
        dialog_box("TALVEX", "Can't create TALVEX Environment registry sub key", box_kind::warning);
        return;
    }
    // Every listed value is written before anything is removed: a failure on the way leaves
    // the variables that were there, never fewer.
    std::vector<std::string> listed = entries();
    for (const std::string& entry : listed) {
        size_t eq = entry.find('=');
        std::string value = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
        if (!env_writer.set(env_key, entry.substr(0, eq), value)) {
            dialog_box("TALVEX", "Can't create TALVEX Environment registry sub key", box_kind::warning);
            return;
        }
    }
    for (const std::string& old : env_writer.names(env_key)) {
        bool kept = false;
        for (const std::string& entry : listed) kept = kept || strcasecmp(name_part(entry).c_str(), old.c_str()) == 0;
        if (!kept) env_writer.remove(env_key, old);
    }
    dialog_box("TALVEX",
               "NOTE: The changes made will not affect the current program.\n"
               "You should exit and restart all currently running TALVEX programs.",
               box_kind::note);
    QDialog::accept();
}

// ---- general settings

general_dialog::general_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("General");
    auto* box = new QVBoxLayout(this);
    copy_ = new QCheckBox("Copy &server applications to local PC", this);
    copy_->setObjectName(QString::number(GEN_COPY));
    navigator_ = new QCheckBox("&Use Ko navigation control in data grid", this);
    navigator_->setObjectName(QString::number(GEN_NAVIGATOR));
    box->addWidget(copy_);
    box->addWidget(navigator_);
    auto* form = new QFormLayout;
    precision_ = new QLineEdit(this);
    precision_->setObjectName(QString::number(GEN_PRECISION));
    precision_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), precision_));
    form->addRow("&Calculator precision:", precision_);
    box->addLayout(form);
    box->addWidget(ok_cancel_buttons(this));

    copy_->setChecked(copy_programs);
    navigator_->setChecked(grid_navigator);
    precision_->setText(QString::number(calc_precision));
}

void general_dialog::accept() {
    copy_programs = copy_->isChecked();
    grid_navigator = navigator_->isChecked();
    std::string text = tvx_text(precision_->text()).substr(0, 99);
    size_t digits = text.find_first_not_of('0');
    std::string number = digits == std::string::npos ? std::string(text.empty() ? "" : "0") : text.substr(digits);
    if (!number.empty() && number.size() <= 2) calc_precision = std::stoi(number);
    if (!ks_create_key(ks_root::current_user, settings_key)) {
        dialog_box("TALVEX", "Can't create/open settings registry key", box_kind::warning);
        return;
    }
    ks_set(ks_root::current_user, settings_key, "copy_progs", copy_programs ? "true" : "false");
    ks_set(ks_root::current_user, settings_key, "talvex_vscroll", grid_navigator ? "true" : "false");
    ks_set(ks_root::current_user, settings_key, "calc_prec", std::to_string(unsigned(calc_precision)));
    QDialog::accept();
}
