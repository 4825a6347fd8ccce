// The full-report steps 3 and 4: the columns picked from the report's section tree, and the
// output format.
#include "shell/viewer/export/wizard.h"

#include "shell/viewer/viewer_window.h"
#include "viewer/export/full.h"
#include "viewer/program/services.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace wizard_util;

select_columns_page::select_columns_page(QWidget* parent, full_export& m)
    : wizard_page(parent, m, 0, 3, "Select Report Columns to Export"), m_(m) {
    auto* g = help_grid("Select the report columns you want to export to Excel. If you have excluded a report "
                        "section the fields in that section will not be export, regardless of the settings made "
                        "here.",
                        body);
    tree = new QTreeWidget(body);
    tree->setObjectName("sections");
    tree->setHeaderHidden(true);
    list = new QListWidget(body);
    list->setObjectName("columns");
    auto* buttons = new QVBoxLayout;
    page_buttons(body, buttons,
                 {{add, "&Add >", "add"},
                  {add_all, "A&dd All >>", "add_all"},
                  {remove, "< &Remove", "remove"},
                  {remove_all, "<< R&emove All", "remove_all"}});
    g->addWidget(tree, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(list, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] { on_add(); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { on_add(); });
    connect(add_all, &QPushButton::clicked, this, [this] { on_add_all(); });
    connect(remove, &QPushButton::clicked, this, [this] { on_remove(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { on_remove(); });
    connect(remove_all, &QPushButton::clicked, this, [this] { on_remove_all(); });
}

void select_columns_page::add_section_items(QTreeWidgetItem* item, int section) {
    export_section* s = m_.sections.get(section);
    for (const std::string& c : s->columns.items()) {
        auto* ci = new QTreeWidgetItem(item, QStringList(q(c)));
        ci->setData(0, Qt::UserRole, ++item_number_);
    }
    strbuf child_path;
    child_path.push(s->name);
    child_path.push_all(s->path);
    for (const std::string& child : s->children.items()) {
        int k = m_.sections.find(child, child_path);
        if (k < 0) continue;
        auto* si = new QTreeWidgetItem(item, QStringList(q(child)));
        si->setData(0, Qt::UserRole, ++item_number_);
        add_section_items(si, k);
    }
}

void select_columns_page::build_tree() {
    tree->clear();
    if (m_.sections.size() == 0) return;
    auto* root = new QTreeWidgetItem(tree, QStringList(q(m_.sections.get(0)->name)));
    root->setData(0, Qt::UserRole, ++item_number_);
    add_section_items(root, 0);
    root->setExpanded(true);
}

void select_columns_page::refresh() {
    m_.settings = 1;
    show_template_title();
    build_tree();
    list->clear();
    for (int i = 0; i < m_.selected.size(); ++i) {
        const strbuf& p = *m_.selected.get(i);
        if (m_.sections.find_by_row(p) < 0) continue;
        take_out_of_tree(p);
        add_entry(p);
    }
    if (list->count() > 0) list->setCurrentRow(0);
}

bool select_columns_page::add_entry(const strbuf& path) {
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i) entries.push_back(s8(list->item(i)->text()));
    std::string text = column_entry_text(path);
    if (find_column_entry(entries, text) >= 0) return false;
    list->addItem(q(text));
    list->setCurrentRow(list->count() - 1);
    int widest = 0;
    QFontMetrics fm(list->font());
    for (int i = 0; i < list->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(list->item(i)->text()));
    list->setMinimumWidth(std::min(widest + 24, 600));
    return true;
}

void select_columns_page::take_out_of_tree(const strbuf& path) {
    if (path.size() < 2 || tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* at = tree->topLevelItem(0);
    if (s8(at->text(0)) != *path.get(path.size() - 1)) return;
    for (int level = path.size() - 2; level >= 1; --level) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (s8(at->child(i)->text(0)) == *path.get(level) && at->child(i)->childCount() >= 0) next = at->child(i);
        if (!next) return;
        at = next;
    }
    for (int i = 0; i < at->childCount(); ++i)
        if (s8(at->child(i)->text(0)) == *path.get(0) && at->child(i)->childCount() == 0) {
            delete at->takeChild(i);
            return;
        }
}

strbuf select_columns_page::item_path(QTreeWidgetItem* item) const {
    strbuf p;
    for (; item; item = item->parent()) p.push(s8(item->text(0)));
    return p;
}

void select_columns_page::store() {
    m_.selected.clear();
    for (int i = 0; i < list->count(); ++i) m_.selected.add(column_path_from_text(s8(list->item(i)->text())));
}

void select_columns_page::on_add() {
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) return;
    strbuf path = item_path(item);
    if (item->childCount() > 0 && path.size() > 1) {
        strbuf parents;
        for (int i = 1; i < path.size(); ++i) parents.push(*path.get(i));
        int s = m_.sections.find(*path.get(0), parents);
        if (s >= 0)
            for (const std::string& c : m_.sections.get(s)->columns.items()) {
                strbuf cp;
                cp.push(c);
                cp.push_all(path);
                if (m_.all_columns.find(cp) < 0) continue;
                take_out_of_tree(cp);
                add_entry(cp);
            }
    } else if (m_.all_columns.find(path) >= 0) {
        take_out_of_tree(path);
        add_entry(path);
    }
    store();
    m_.modified = 1;
}

void select_columns_page::on_add_all() {
    list->clear();
    for (int i = 0; i < m_.all_columns.size(); ++i) {
        take_out_of_tree(*m_.all_columns.get(i));
        add_entry(*m_.all_columns.get(i));
    }
    if (list->count() > 0) list->setCurrentRow(0);
    store();
    m_.modified = 1;
}

void select_columns_page::on_remove() {
    int row = list->currentRow();
    if (row < 0) return;
    strbuf path = column_path_from_text(s8(list->item(row)->text()));
    delete list->takeItem(row);
    if (list->count() > 0) list->setCurrentRow(std::min(row, list->count() - 1));
    // The column goes back as the first child of its section.
    if (path.size() >= 2 && tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* at = tree->topLevelItem(0);
        bool found = s8(at->text(0)) == *path.get(path.size() - 1);
        for (int level = path.size() - 2; found && level >= 1; --level) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < at->childCount() && !next; ++i)
                if (s8(at->child(i)->text(0)) == *path.get(level) && at->child(i)->childCount() > 0) next = at->child(i);
            if (!next) {
                found = false;
                break;
            }
            at = next;
        }
        if (found) {
            auto* ci = new QTreeWidgetItem(QStringList(q(*path.get(0))));
            ci->setData(0, Qt::UserRole, ++item_number_);
            at->insertChild(0, ci);
            at->setExpanded(true);
            tree->scrollToItem(ci, QAbstractItemView::PositionAtTop);
        }
    }
    store();
    m_.modified = 1;
}

void select_columns_page::on_remove_all() {
    list->clear();
    build_tree();
    store();
    m_.modified = 1;
}

bool select_columns_page::leave(int code) {
    store();
    if ((code == result_next || code == result_finish || code == 0) && m_.selected.size() == 0) {
        box("Please select columns.", box_warning);
        return false;
    }
    return true;
}

bool select_columns_page::cancel_asks() const { return m_.modified != 0; }
void select_columns_page::on_finish() { wizard_page::on_finish(); }

output_format_page::output_format_page(QWidget* parent, full_export& m)
    : wizard_page(parent, m, 0, 4, "Choose Report Output Format"), m_(m) {
    auto* v = new QVBoxLayout(body);
    per_line = new QRadioButton("One output line per report line", body);
    merged = new QRadioButton("Merge report lines to produce one output line per report detail line.", body);
    field_names = new QCheckBox("Include field names in output.", body);
    formatted = new QCheckBox("Produce formatted output.", body);
    per_line->setObjectName("per_line");
    merged->setObjectName("merged");
    field_names->setObjectName("field_names");
    formatted->setObjectName("formatted");
    QFont big("Verdana");
    big.setBold(true);
    per_line->setFont(big);
    merged->setFont(big);
    for (QWidget* w : {static_cast<QWidget*>(per_line), static_cast<QWidget*>(merged),
                       static_cast<QWidget*>(field_names), static_cast<QWidget*>(formatted)})
        v->addWidget(w);
    next->setEnabled(false);
    bind_click(per_line, m_.merge, 0);
    bind_click(merged, m_.merge, 1);
    bind_click(field_names, m_.field_names);
    bind_click(formatted, m_.formatted);
}

void output_format_page::refresh() {
    show_template_title();
    (m_.merge == 1 ? merged : per_line)->setChecked(true);
    field_names->setChecked(m_.field_names != 0);
    formatted->setChecked(m_.formatted != 0);
}

bool output_format_page::cancel_asks() const { return m_.modified != 0; }

void output_format_page::on_finish() {
    if (m_.selected.size() == 0) {
        box("Please select columns in step 3.", box_warning);
        return;
    }
    wizard_page::on_finish();
}
