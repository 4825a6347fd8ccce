/*
 * Moves a data grid's view between three forms: the live grid, the plain grid_view_data and text
 * values in the key store. Saving takes a snapshot with view_of and hands it to view_write.
 * Loading takes the same snapshot, then runs view_clear, view_read and view_apply_layout in that
 * order, and copies the result back to the columns, the header and the engine's shared filter and
 * sort lists. Inside a snapshot, sort keys and header items name a column by its index, while
 * stored texts use column ids, so find_column translates whatever is read.
 */
#include "screen/gui/grid_views.h"

#include "platform/registry/keystore.h"
#include "screen/gui/cp1252.h"
#include "screen/gui/grid_navigator.h"
#include "screen/gui/qt_gui.h"
#include "screen/grid_lists.h"
#include "screen/gui.h"
#include "screen/keyq.h"
#include "screen/msg.h"
#include "screen/keys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <strings.h>

namespace {

constexpr ks_root user = ks_root::current_user;

// A name that begins with the prefix (letter case aside): the text after it, else null.
const char* after_prefix(const std::string& name, const char* prefix) {
    // The result points into the name, so it lasts only as long as that string. A name equal to
    // the prefix gives an empty text, not null.
    size_t n = std::strlen(prefix);
    if (name.size() < n || strncasecmp(name.c_str(), prefix, n) != 0) return nullptr;
    return name.c_str() + n;
}

// "T/B": the first number, and the second when there is a '/'.
void read_colours(const std::string& text, uint32_t& first, uint32_t& second) {
    // "255/128" gives 255 and 128; "255" alone sets the first number and leaves the second as the
    // caller had it.
    first = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    size_t slash = text.find('/');
    if (slash != std::string::npos) second = uint32_t(std::strtoul(text.c_str() + slash + 1, nullptr, 10));
}

std::string colour_pair(uint32_t text, uint32_t back) { return std::to_string(text) + "/" + std::to_string(back); }

std::string slot_suffix(int id, int slot) { return std::to_string(id) + "_" + std::to_string(slot); }

void box_modal(const char* caption, const char* text, bool warning) {
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon, q_text(caption), q_text(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace

const char* const INVALID_VIEW_NAME_TEXT = "Invalid view name";
void (*view_box)(const char* caption, const char* text, bool warning) = box_modal;

// The first match wins, so when two columns share an id, values read for that id reach only the
// earlier one.
int grid_view_data::find_column(int id) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].id == id) return int(i);
    return -1;
}

// "3/80 12/64 " gives (3,80) and (12,64). A number without a slash becomes the second of its pair,
// so "5 " gives (0,5), and a doubled space adds a (0,0).
std::vector<std::pair<int, int>> view_pairs(const std::string& text) {
    std::vector<std::pair<int, int>> pairs;
    int first = 0, number = 0;
    for (char c : text) {
        // The cast keeps characters above 127 from reaching isdigit as negative values, for which
        // it is undefined.
        if (std::isdigit((unsigned char)c)) {
            number = number * 10 + (c - '0');
        } else if (c == '/') {
            first = number, number = 0;
        } else {
            pairs.emplace_back(first, number);
            first = number = 0;
        }
    }
    return pairs;
}

std::string view_layout_text(const grid_view_data& view) {
    std::string text;
    for (size_t k = 0; k < view.header.size(); ++k) {
        const grid_view_data::header_item& item = view.header[k];
        // An item without a column writes its own place as the id, so that it still takes up one
        // pair in the text.
        int id = item.column >= 0 ? view.columns[size_t(item.column)].id : int(k);
        std::string pair = std::to_string(id) + "/" + std::to_string(item.width) + " ";
        // Only whole pairs are written and the text stays below VIEW_TEXT_MAX, because view_read
        // stops at a value of that length or more.
        if (text.size() + pair.size() >= VIEW_TEXT_MAX) break;
        text += pair;
    }
    return text;
}

bool view_write_layout(const std::string& key, const grid_view_data& view) {
    return !key.empty() && ks_set(user, key, "DataGrid", view_layout_text(view));
}

// True means that the key could be created; the results of the single writes are not passed on.
// Values that no longer apply are deleted, since the key may hold them from an earlier save.
bool view_write(const std::string& key, const grid_view_data& view, bool layout) {
    if (key.empty()) return false;
    if (layout) view_write_layout(key, view);
    if (!ks_create_key(user, key)) return false;
    std::string sort;
    // A descending sort on column id 12 is written "12/1 ". The closing space matters: view_pairs
    // drops a pair that nothing ends.
    for (size_t i = 0; i < view.sort.size() && i < MAX_SORT_KEYS; ++i)
        sort += std::to_string(view.columns[size_t(view.sort[i].first)].id) + "/" +
                std::to_string(view.sort[i].second) + " ";
    ks_set(user, key, "SortCols", sort);
    for (const view_column& c : view.columns) {
        std::string n = std::to_string(c.id);
        if (c.filter_op > 0) {
            ks_set(user, key, "FilterOp_" + n, std::to_string(c.filter_op));
            ks_set(user, key, "FilterValues_" + n, c.filter_value);
        } else {
            // The operator alone decides whether a column is filtered, so removing it is enough; a
            // stored FilterValues text has no effect on filter_op when read.
            ks_delete_value(user, key, "FilterOp_" + n);
        }
        int slot = 0;
        // Slots in use are expected to come first. The first one without a positive operator ends
        // the run and the rest are deleted: operators 2, 0, 5, 0 keep slot 0 and remove slots 1 to
        // 3.
        for (; slot < 4 && c.hilites[size_t(slot)].op > 0; ++slot) {
            const grid_hilite& h = c.hilites[size_t(slot)];
            std::string s = slot_suffix(c.id, slot);
            ks_set(user, key, "HiliteCol_" + s, std::to_string(h.op));
            ks_set(user, key, "HiliteVal_" + s, h.value);
            ks_set(user, key, "HiliteColColor_" + s, colour_pair(h.fg, h.bg));
        }
        for (; slot < 4; ++slot) {
            std::string s = slot_suffix(c.id, slot);
            ks_delete_value(user, key, "HiliteCol_" + s);
            ks_delete_value(user, key, "HiliteVal_" + s);
            ks_delete_value(user, key, "HiliteColColor_" + s);
        }
    }
    ks_set(user, key, "FilterHighlight", view.mark_mode == 1 ? "passed" : view.mark_mode == 2 ? "failed" : "false");
    // With marks off, a colour pair stored earlier stays in the key, and view_read will still
    // report it.
    if (view.mark_mode != 0) ks_set(user, key, "FilterHighlightColor", colour_pair(view.mark_fg, view.mark_bg));
    return true;
}

// An operator that is already 0 stays 0, so -1 marks only what was in use before. The mark colours
// are kept too, and change only when a stored pair replaces them.
void view_clear(grid_view_data& view) {
    for (view_column& c : view.columns) {
        if (c.filter_op != 0) {
            c.filter_op = -1;
            c.filter_value.clear();
        }
        for (grid_hilite& h : c.hilites) {
            if (h.op != 0) {
                h.op = -1;
                h.value.clear();
                h.fg = h.bg = 0;
            }
        }
    }
    view.sort.clear();
    view.layout.clear();
    view.has_layout = false;
    view.mark_mode = 0;
}

// Values are taken one by one in whatever order the store lists them, so a filter's operator and
// its text may arrive either way round. What the key does not mention stays as it was, hence the
// view_clear beforehand. An oversized name or value ends the loop, but what was applied before it
// stays and the result is still true.
bool view_read(const std::string& key, grid_view_data& view, bool* colours_read) {
    if (colours_read) *colours_read = false;
    if (key.empty() || !ks_key_exists(user, key)) return false;
    for (const std::string& name : ks_value_names(user, key)) {
        std::string value;
        if (!ks_get(user, key, name, value)) continue;
        if (name.size() > VIEW_NAME_MAX || value.size() >= VIEW_TEXT_MAX) break;  // does not fit: the end
        const char* rest;
        if ((rest = after_prefix(name, "FilterOp_"))) {
            int i = view.find_column(std::atoi(rest));
            if (i >= 0) view.columns[size_t(i)].filter_op = std::atoi(value.c_str());
        } else if ((rest = after_prefix(name, "FilterValues_"))) {
            int i = view.find_column(std::atoi(rest));
            if (i >= 0) view.columns[size_t(i)].filter_value = value;
        } else if (strcasecmp(name.c_str(), "SortCols") == 0) {
            // Ids without a column are dropped and later keys move up: "40/0 12/1 " in a grid
            // without column 40 leaves 12 as the first key.
            view.sort.clear();
            for (const auto& [id, direction] : view_pairs(value)) {
                int i = view.find_column(id);
                if (i >= 0 && view.sort.size() < MAX_SORT_KEYS) view.sort.emplace_back(i, direction);
            }
        } else if (strcasecmp(name.c_str(), "DataGrid") == 0) {
            view.layout = value;
            view.has_layout = true;
        } else if (strcasecmp(name.c_str(), "FilterHighlight") == 0) {
            const char* v = value.c_str();
            // Any other text, "false" included, means no marks.
            view.mark_mode = strcasecmp(v, "true") == 0 || strcasecmp(v, "passed") == 0 ? 1
                             : strcasecmp(v, "failed") == 0                              ? 2
                                                                                         : 0;
        } else if (strcasecmp(name.c_str(), "FilterHighlightColor") == 0) {
            if (!value.empty()) {
                read_colours(value, view.mark_fg, view.mark_bg);
                if (colours_read) *colours_read = true;
            }
        } else {
            int kind = 0;
            // The underscore belongs to each prefix, so "HiliteColColor_" names do not match
            // "HiliteCol_" and the order of these tests does not matter.
            if ((rest = after_prefix(name, "HiliteColColor_"))) kind = 3;
            else if ((rest = after_prefix(name, "HiliteCol_"))) kind = 1;
            else if ((rest = after_prefix(name, "HiliteVal_"))) kind = 2;
            if (!kind) continue;
            // For "HiliteCol_12_3" the rest is "12_3": the id is 12, end stops at "_3" and the
            // slot is 3. A name without the second underscore is skipped.
            char* end = nullptr;
            long id = std::strtol(rest, &end, 10);
            const char* under = std::strchr(end, '_');
            if (!under) continue;
            long slot = std::strtol(under + 1, nullptr, 10);
            int i = view.find_column(int(id));
            // The slot comes from stored text, so its range must be checked before it indexes the
            // four highlights.
            if (i < 0 || slot < 0 || slot > 3) continue;
            grid_hilite& h = view.columns[size_t(i)].hilites[size_t(slot)];
            if (kind == 1) h.op = std::atoi(value.c_str());
            else if (kind == 2) h.value = value;
            else if (!value.empty()) read_colours(value, h.fg, h.bg);
        }
    }
    return true;
}

void view_apply_layout(grid_view_data& view) {
    if (!view.has_layout) {
        for (view_column& c : view.columns) c.index = c.id, c.width = c.natural_width;
        return;
    }
    // k also counts pairs whose column is not in the grid: "12/80 99/50 3/64 " without column 99
    // gives column 12 index 0 and column 3 index 2. Gaps do no harm, as only the order of the
    // indices is used. A column that the text lacks keeps the index and width it had.
    int k = 0;
    for (const auto& [id, width] : view_pairs(view.layout)) {
        int i = view.find_column(id);
        if (i >= 0) view.columns[size_t(i)].index = k, view.columns[size_t(i)].width = width;
        ++k;
    }
}

// Indices 2, 0, 2 give the order 1, 0, 2.
std::vector<int> view_display_order(const grid_view_data& view) {
    std::vector<int> order(view.columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return view.columns[size_t(a)].index < view.columns[size_t(b)].index;
    });
    return order;
}

// ---- Save Screen View -----------------------------------------------------------------------

view_name_dialog::view_name_dialog(std::string* name, QWidget* parent) : QDialog(parent), name_(name) {
    setWindowTitle("Save Screen View");
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("View name:", this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("1006");
    edit_->setMaxLength(40);
    edit_->setText(q_text(*name_));
    top->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // accept is virtual, so this connection runs the override below and its checks, not the plain
    // QDialog one.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty name is ignored without a message, and one with a slash brings up the box; both leave
// the dialog open. The caller's string is written only on success, so after Cancel it still holds
// the old name.
void view_name_dialog::accept() {
    std::string text = cp1252_from_utf8(edit_->text().toStdString());
    if (text.empty()) return;
    if (text.find_first_of("/\\") != std::string::npos) {
        view_box(app_title, INVALID_VIEW_NAME_TEXT, false);
        return;
    }
    *name_ = text;
    QDialog::accept();
}

// ---- on a grid ------------------------------------------------------------------------------

namespace {


// The view of a grid as it stands: its columns in list order, its header and its sort.
grid_view_data view_of(const grid_view& g, std::vector<int>* logical_of) {
    // The columns keep the order of g.columns(), which load_settings relies on to copy them back
    // by index.
    grid_view_data v;
    const std::vector<grid_column*>& cols = g.columns();
    for (const grid_column* c : cols) {
        view_column vc;
        vc.id = c->object()->col_c;
        vc.filter_op = c->filter_op;
        vc.filter_value = c->filter_value;
        vc.hilites = c->hilites;
        // A column that the header does not show has no display index and falls back on its own
        // position.
        int shown = g.display_index(c);
        vc.index = shown >= 0 ? shown : c->position;
        vc.width = c->width_px;
        vc.natural_width = c->object()->ctl_width;
        v.columns.push_back(vc);
    }
    // Gives each column its header section, or -1 when it has none.
    if (logical_of) logical_of->assign(cols.size(), -1);
    if (QHeaderView* h = g.header()) {
        for (int k = 0; k < h->count(); ++k) {
            int logical = h->logicalIndex(k);
            grid_column* c = g.column_at(k);
            auto it = std::find(cols.begin(), cols.end(), c);
            int i = c && it != cols.end() ? int(it - cols.begin()) : -1;
            v.header.push_back({i, h->sectionSize(logical)});
            if (logical_of && i >= 0) (*logical_of)[size_t(i)] = logical;
        }
    }
    for (const grid_view::sort_key& k : g.sort) {
        auto it = std::find(cols.begin(), cols.end(), k.column);
        if (it != cols.end()) v.sort.emplace_back(int(it - cols.begin()), k.descending);
    }
    v.mark_mode = g.row_mark_mode();
    v.mark_fg = g.mark_fg, v.mark_bg = g.mark_bg;
    v.layout = g.layout;
    v.has_layout = g.has_layout;
    return v;
}

// Both a non-empty settings key and a terminal are needed; without either, nothing is saved.
bool keeps_settings(const scr_object* o) {
    const scr_window* w = o ? o->window : nullptr;
    return w && w->settings_key && *w->settings_key && w->term;
}

}  // namespace

// view_write gets layout false here, so it leaves "DataGrid" alone.
void grid_view::save_settings() {
    if (!keeps_settings(object())) return;
    save_layout();
    view_write(settings_key(), view_of(*this, nullptr), false);
}

// Gives 0 only when there is no window or terminal. With nothing stored it still returns 1, after
// putting the grid in its default state. A non-zero initial holds back the keys that would tell
// the engine about the new filters and sort.
int grid_view::load_settings(int initial) {
    scr_object* o = object();
    if (!o || !o->window || !o->window->term) return 0;
    std::vector<int> logical_of;
    grid_view_data v = view_of(*this, &logical_of);
    view_clear(v);
    layout.clear();
    has_layout = false;
    if (has_marks() || row_mark_mode()) set_row_marks(0);

    scr_window* w = o->window;
    const char* view = gui_win_view_name(w);
    bool named = view && *view;
    bool colours = false;
    // While default_data_grid() is on, only a named view is read from the store; the unnamed one
    // gets the defaults.
    if (w->settings_key && *w->settings_key && (!default_data_grid() || named)) {
        if (view_read(settings_key(), v, &colours)) {
            if (v.mark_mode) set_row_marks(v.mark_mode);
            if (colours) {
                mark_fg = v.mark_fg, mark_bg = v.mark_bg;
                grid_mark_fg_shared = mark_fg, grid_mark_bg_shared = mark_bg;
            }
        }
    }
    layout = v.layout;
    has_layout = v.has_layout;
    view_apply_layout(v);

    // The columns take the view's filters, highlights, places and widths; the header follows.
    const std::vector<grid_column*> cols = columns();
    // v was built from the same list in the same order, so one index serves both; the column list
    // must not change in between.
    for (size_t i = 0; i < cols.size(); ++i) {
        grid_column* c = cols[i];
        c->filter_op = v.columns[i].filter_op;
        c->filter_value = v.columns[i].filter_value;
        c->hilites = v.columns[i].hilites;
        c->position = v.columns[i].index;
    }
    if (QHeaderView* h = header()) {
        // The header's signals stay off until the end of this block, so nothing connected to them
        // takes these moves for the user's.
        QSignalBlocker quiet(h);
        int place = 0;
        for (int i : view_display_order(v)) {
            int logical = logical_of[size_t(i)];
            if (logical < 0) continue;
            // Sections are placed from the left, so a later move never disturbs those already
            // placed. The visual index is looked up anew each time because earlier moves shift it,
            // while the logical one stays fixed. From A B C to C A B, moving C to place 0 already
            // puts A and B right.
            h->moveSection(h->visualIndex(logical), place++);
            h->resizeSection(logical, v.columns[size_t(i)].width);
        }
    }
    sort.clear();
    for (const auto& [i, descending] : v.sort) sort.push_back({cols[size_t(i)], descending});
    for (grid_column* c : cols) c->update_header();
    resize_columns();

    // The engine learns the filters and the sort at its next input wait.
    grid_rules_reset();
    grid_filter_list.highlight_mode = uint8_t(row_mark_mode());
    bool published = false;
    // The |= calls send_rules for every column; a short-circuiting || would stop at the first that
    // published something.
    for (grid_column* c : cols) published |= c->send_rules(false);
    if (published && !initial) key_push(KEY_GRID_FILTER, 0);
    // Emptied first, so places beyond the present sort keys hold nothing from the previous view.
    grid_sort_columns = {};
    for (size_t i = 0; i < sort.size() && i < MAX_SORT_KEYS; ++i) {
        grid_sort_columns.ids[i] = int32_t(sort[i].column->object()->id);
        grid_sort_columns.descending[i] = sort[i].descending ? 1 : 0;
    }
    // Unlike the filter key, this one is sent even with no sort keys, so the engine also hears
    // that a sort has gone.
    if (!initial) key_push(KEY_GRID_SORT, 0);
    if (navigator())
        if (nav_button* find = navigator()->button(nav_button::find)) find->set_enabled(!sort.empty());
    return 1;
}
