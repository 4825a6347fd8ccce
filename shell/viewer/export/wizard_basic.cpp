// The basic-report steps 3 to 8: heading lines, column breaks on a ruler, excluded lines,
// merged header sections, column definitions and the output format.
#include "shell/viewer/export/wizard.h"

#include "shell/viewer/viewer_window.h"
#include "viewer/export/basic.h"
#include "viewer/program/services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace wizard_util;

namespace {

// The pages that show report text need characters of equal width, so that columns line up; the
// ruler also turns pixels into columns by dividing by one width.
QFont fixed_font() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
    return f;
}

// The page text as pages of lines: a line that starts with a form feed ends a page.
bool read_pages(const std::string& path, std::vector<std::vector<std::string>>& pages) {
    // There is at least one page, even for an empty file. The line with the form feed is dropped
    // and starts the next page's list.
    pages.assign(1, {});
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    // A line of more than 511 characters arrives in pieces, each stored as a line of its own. The
    // stored lines keep their '\n', which the pages strip for display or count in their positions.
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        if (buf[0] == '\f') pages.emplace_back();
        else pages.back().emplace_back(buf);
    }
    std::fclose(f);
    return true;
}

// The first entry of the break list as a number. 0 also stands for an empty list, and the callers
// then skip their test of the first column.
int first_break(const basic_export& m) { return m.breaks.empty() ? 0 : std::atoi(m.breaks[0].c_str()); }

}  // namespace

// Step 3.
heading_lines_page::heading_lines_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 3, "Choose Heading Lines"), m_(m) {
    auto* g = help_grid("Use the checkboxes to mark the lines you want to export to Excel. You can use the scroll "
                        "bars to move through the heading section of the report.",
                        body);
    // The five rows are a window on the heading lines: row k shows the line k places below the
    // scroll position.
    for (int k = 0; k < 5; ++k) {
        checks[k] = new QCheckBox(body);
        checks[k]->setObjectName(QString("heading_check%1").arg(k));
        rows[k] = new QLabel(body);
        rows[k]->setFont(fixed_font());
        rows[k]->setMinimumWidth(420);
        g->addWidget(checks[k], k + 1, 0);
        g->addWidget(rows[k], k + 1, 1);
        connect(checks[k], &QCheckBox::clicked, this, [this, k](bool on) {
            int line = k + down->value();
            if (line < static_cast<int>(m_.heading_flags.size()))
                m_.heading_flags[static_cast<size_t>(line)].assign(1, on ? '1' : '0');
            else checks[k]->setChecked(false);
            m_.modified = 1;
            m_.columns.undefined = 1;
        });
    }
    down = new QScrollBar(Qt::Vertical, body);
    across = new QScrollBar(Qt::Horizontal, body);
    down->setPageStep(5);
    across->setPageStep(10);
    g->addWidget(down, 1, 2, 5, 1);
    g->addWidget(across, 6, 1);
    connect(down, &QScrollBar::valueChanged, this, [this] { show_lines(); });
    connect(across, &QScrollBar::valueChanged, this, [this] { show_lines(); });
}

// The bars go by the model's current counts, which may differ from the last showing. Each range
// ends at the last line or column, so that one can still be scrolled to the first place.
void heading_lines_page::refresh() {
    show_template_title();
    across->setRange(0, std::max(0, m_.heading_width - 1));
    down->setRange(0, std::max(0, m_.heading_count - 1));
    across->setValue(0);
    down->setValue(0);
    // Saving is possible once settings is set, which the refresh of step 4, 5 or 6 does.
    save->setEnabled(m_.settings != 0);
    // Needed although the bars are connected to show_lines: a bar that already stands at 0 sends
    // no signal.
    show_lines();
}

void heading_lines_page::show_lines() {
    int first = down->value(), column = across->value();
    if (first >= m_.heading_count && m_.heading_count > 0) return;
    for (int k = 0; k < 5; ++k) {
        size_t line = static_cast<size_t>(first + k);
        std::string t = line < m_.heading_lines.size() ? without_line_end(m_.heading_lines[line]) : "";
        // Scrolling sideways cuts the front off: at column 2 "ABCDEF" shows as "CDEF", and a line
        // of two characters or fewer shows as empty.
        rows[k]->setText(static_cast<int>(t.size()) > column ? q(t.substr(static_cast<size_t>(column))) : QString());
        checks[k]->setChecked(line < m_.heading_flags.size() && m_.heading_flags[line] == "1");
    }
}

bool heading_lines_page::leave(int code) {
    // Going forward takes the ticked lines over for the later steps; with Back the flags stay in
    // the model but the selection is not made again.
    if (code == result_next || code == result_finish) select_heading_lines(m_);
    return true;
}

break_ruler::break_ruler(QWidget* parent, basic_export& m) : QWidget(parent), m_(m) {
    setObjectName("ruler");
    setFont(fixed_font());
    QFontMetricsF fm(font());
    // Averaging over 65 letters keeps the fraction of the character width; a rounded width would
    // put breaks far to the right beside the wrong character.
    char_width = fm.horizontalAdvance(QString(65, 'M')) / 65.0;
    // The width must stay above zero, because visible_columns and column_at divide by it.
    if (char_width <= 0) char_width = 2.4375;
    row_height = static_cast<int>(fm.height()) + 2;
    // Room for 80 columns and nine rows: three heading lines, five sample lines and one row to
    // spare below the last baseline.
    setMinimumSize(static_cast<int>(char_width * 80) + 2 * margin, row_height * 9);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over a break.
    setMouseTracking(true);
}

int break_ruler::visible_columns() const { return static_cast<int>((width() - 2 * margin) / char_width); }
// With a character width of 6.5, visible column 10 starts at 4 + 65 = 69, and column_at turns x =
// 69 back into 65 / 6.5 = 10. Both count from the scrolled left edge, so callers add column0 to
// get the report's column.
int break_ruler::x_of(int visible) const { return margin + static_cast<int>(visible * char_width); }
int break_ruler::column_at(QPoint p) const {
    // The margins count as outside, and so does a pointer dragged off the widget; callers must
    // test for -1 before they add column0.
    if (p.x() < margin || p.x() >= width() - margin || p.y() < 0 || p.y() >= height()) return -1;
    return static_cast<int>((p.x() - margin) / char_width);
}
bool break_ruler::has_break(int column) const {
    // Breaks are kept as decimal strings and compared as text, so each entry has to be written the
    // way std::to_string writes it, without blanks or leading zeros.
    return std::find(m_.breaks.begin(), m_.breaks.end(), std::to_string(column)) != m_.breaks.end();
}

void break_ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    // y is the text's baseline and not its top, which is why the first row is drawn at one row
    // height instead of at 0.
    auto row_text = [&](const std::string& line, int y) {
        std::string t = without_line_end(line);
        if (static_cast<int>(t.size()) > column0) p.drawText(margin, y, q(t.substr(static_cast<size_t>(column0))));
    };
    // Headings take the first three baselines and samples the next five. Each group has its own
    // scroll position, while column0 moves both sideways together.
    for (int k = 0; k < 3; ++k) {
        size_t i = static_cast<size_t>(heading0 + k);
        if (i < m_.selected_headings.size()) row_text(m_.selected_headings[i], row_height * (k + 1));
    }
    for (int k = 0; k < 5; ++k) {
        size_t i = static_cast<size_t>(sample0 + k);
        if (i < m_.sample_lines.size()) row_text(m_.sample_lines[i], row_height * (k + 4));
    }
    p.setPen(Qt::black);
    for (const std::string& b : m_.breaks) {
        int v = std::atoi(b.c_str()) - column0;
        // A break lies behind its column: break 9 with no scrolling is drawn at x_of(10), between
        // the tenth and the eleventh character.
        if (v >= 0 && v < visible_columns()) p.drawLine(x_of(v + 1), 0, x_of(v + 1), height());
    }
    if (drag_mark_ >= 0) {
        p.setPen(Qt::red);
        // Draws the drag mark as a dashed line, 13 pixels drawn and 13 left out, to tell it from
        // the solid breaks.
        for (int y = 0; y < height(); y += 26) p.drawLine(x_of(drag_mark_ + 1), y, x_of(drag_mark_ + 1), y + 13);
    }
}

void break_ruler::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    int c = column_at(e->position().toPoint());
    if (c < 0) return;
    int column = c + column0;
    // A press on an empty column makes a break at once; a press on an existing one only starts a
    // drag, and the break moves when the button is released.
    if (!has_break(column)) m_.breaks.push_back(std::to_string(column));
    else dragging_ = column;
    m_.columns.undefined = 1;
    update();
}

void break_ruler::mouseMoveEvent(QMouseEvent* e) {
    int c = column_at(e->position().toPoint());
    if (dragging_ >= 0) {
        // Off the ruler this is -1, which hides the mark while the drag itself goes on.
        drag_mark_ = c;
        update();
        return;
    }
    setCursor(c >= 0 && has_break(c + column0) ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void break_ruler::mouseReleaseEvent(QMouseEvent* e) {
    int c = column_at(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        if (c >= 0) remove_break(c + column0);
        return;
    }
    if (e->button() != Qt::LeftButton || dragging_ < 0) return;
    int from = dragging_;
    // The drag ends before the target is looked at, so a release off the ruler or on the starting
    // column leaves the break where it was.
    dragging_ = drag_mark_ = -1;
    if (c >= 0 && c + column0 != from) {
        m_.breaks.erase(std::find(m_.breaks.begin(), m_.breaks.end(), std::to_string(from)));
        // Two breaks cannot share a column: dragging 12 onto an existing 20 removes 12 and leaves
        // the one 20.
        if (!has_break(c + column0)) m_.breaks.push_back(std::to_string(c + column0));
        m_.modified = 1;
        m_.columns.undefined = 1;
    }
    update();
}

// The first press of a double click has already made a break when the column was empty, so
// double-clicking there makes and removes it, and on an existing break it just removes it.
void break_ruler::mouseDoubleClickEvent(QMouseEvent* e) {
    int c = column_at(e->position().toPoint());
    if (e->button() == Qt::LeftButton && c >= 0) remove_break(c + column0);
}

void break_ruler::remove_break(int column) {
    auto at = std::find(m_.breaks.begin(), m_.breaks.end(), std::to_string(column));
    if (at == m_.breaks.end()) return;
    m_.breaks.erase(at);
    // A drag must not outlive its break: the left button's release would otherwise look for an
    // entry that is gone and erase at the end of the list.
    dragging_ = drag_mark_ = -1;
    m_.modified = 1;
    m_.columns.undefined = 1;
    update();
}

// Step 4.
column_breaks_page::column_breaks_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 4, "Select Report Columns to Export"), m_(m) {
    auto* g = help_grid("Click within the report lines at the point you want to create a new column break. Right "
                        "click on a break line to remove the break. You can also drag break lines to move them.",
                        body);
    ruler = new break_ruler(body, m);
    g->addWidget(ruler, 1, 0, 2, 1);
    headings = new QScrollBar(Qt::Vertical, body);
    samples = new QScrollBar(Qt::Vertical, body);
    across = new QScrollBar(Qt::Horizontal, body);
    across->setPageStep(10);
    samples->setPageStep(5);
    g->addWidget(headings, 1, 1);
    g->addWidget(samples, 2, 1);
    g->addWidget(across, 3, 0);
    // One handler serves the three bars and copies all their positions, so it does not matter
    // which bar moved.
    auto moved = [this] {
        ruler->column0 = across->value();
        ruler->heading0 = headings->value();
        ruler->sample0 = samples->value();
        ruler->update();
    };
    connect(across, &QScrollBar::valueChanged, this, moved);
    connect(headings, &QScrollBar::valueChanged, this, moved);
    connect(samples, &QScrollBar::valueChanged, this, moved);
}

void column_breaks_page::refresh() {
    show_template_title();
    // From this step on there is something to save; the pages that test settings enable their Save
    // button by it.
    m_.settings = 1;
    across->setRange(0, std::max(0, m_.sample_width - 1));
    samples->setRange(0, std::max(0, m_.sample_count - 1));
    headings->setRange(0, std::max(0, m_.selected_count - 1));
    across->setValue(0);
    samples->setValue(0);
    headings->setValue(0);
    save->setEnabled(true);
    // The heading lines may have changed in step 3 while the bars stayed at 0 and sent no signal,
    // so the ruler is repainted in any case.
    ruler->update();
}

// Step 5.
exclude_lines_page::exclude_lines_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 5, "Exclude Lines from Export"), m_(m) {
    auto* g = help_grid("Highlight text within the report and press the Exclude Line button to remove the line "
                        "that contains that text from the Excel export. Use the Undo button to reverse your last "
                        "selection.",
                        body);
    for (int k = 0; k < 8; ++k) {
        rows[k] = new QLineEdit(body);
        rows[k]->setObjectName(QString("exclude_row%1").arg(k));
        // Read-only edit fields serve instead of labels because the user has to select text in
        // them.
        rows[k]->setReadOnly(true);
        rows[k]->setFont(fixed_font());
        rows[k]->setFrame(false);
        g->addWidget(rows[k], k + 1, 0);
    }
    down = new QScrollBar(Qt::Vertical, body);
    across = new QScrollBar(Qt::Horizontal, body);
    down->setPageStep(8);
    across->setPageStep(10);
    g->addWidget(down, 1, 1, 8, 1);
    g->addWidget(across, 9, 0);
    auto* h = new QHBoxLayout;
    page_buttons(body, h,
                 {{exclude, "&Exclude Line", "exclude"},
                  {undo, "&Undo", "undo"},
                  {clear_all, "&Clear All", "clear_all"},
                  {first_page, "|<", "first_page"},
                  {prev_page, "<", "prev_page"},
                  {next_page, ">", "next_page"},
                  {last_page, ">|", "last_page"}});
    blank_lines = new QCheckBox("&Remove blank lines", body);
    blank_lines->setObjectName("blank_lines");
    h->addWidget(blank_lines);
    g->addLayout(h, 10, 0, 1, 2);
    // Shows the same page again at the bars' positions. Before a page has been shown it passes -1,
    // which show_page turns away.
    auto again = [this] { show_page(shown_page, down->value(), across->value()); };
    connect(down, &QScrollBar::valueChanged, this, again);
    connect(across, &QScrollBar::valueChanged, this, again);
    connect(exclude, &QPushButton::clicked, this, [this, again] {
        // The first row with a selection counts. What is stored is a piece of text and not a line
        // number, so excluding "Total" leaves out each line that contains "Total", on all pages.
        for (QLineEdit* r : rows)
            if (r->hasSelectedText()) {
                m_.add_exclusion(s8(r->selectedText()));
                break;
            }
        again();
        for (QLineEdit* r : rows) r->deselect();
        m_.modified = 1;
        m_.columns.undefined = 1;
    });
    connect(undo, &QPushButton::clicked, this, [this, again] {
        // Takes back the newest exclusion text only; the blank-line setting is not part of the
        // undo list.
        if (!m_.exclusions.empty()) m_.exclusions.pop_back();
        again();
        m_.modified = 1;
        m_.columns.undefined = 1;
    });
    connect(clear_all, &QPushButton::clicked, this, [this, again] {
        m_.exclusions.clear();
        // The flags are reset by hand because setChecked does not send clicked, so the check box's
        // own handler does not run.
        m_.remove_blank_lines = 0;
        m_.drop_blank_first = 0;
        blank_lines->setChecked(false);
        again();
        m_.modified = 1;
        m_.columns.undefined = 1;
    });
    connect(blank_lines, &QCheckBox::clicked, this, [this, again](bool on) {
        m_.remove_blank_lines = on;
        again();
    });
    // The page number and the page list go in by reference, since the list is still empty here and
    // is filled at the first show_page.
    connect_page_moves(this, first_page, prev_page, next_page, last_page, shown_page, pages_,
                       [this](int page) { show_page(page, 0, 0); });
}

void exclude_lines_page::refresh() {
    show_template_title();
    blank_lines->setChecked(m_.remove_blank_lines != 0);
    // Makes show_page treat page 1 as a new page, so the bars get their ranges and go back to the
    // start even if page 1 was the last one shown.
    shown_page = -1;
    show_page(1, 0, 0);
    m_.settings = 1;
}

// Tells whether a raw page line is left out, by an exclusion text, as a blank line, or for having
// nothing in its first column. One matching reason is enough.
bool exclude_lines_page::row_excluded(const std::string& line) const {
    for (const std::string& e : m_.exclusions)
        if (!e.empty() && line.find(e) != std::string::npos) return true;
    if (m_.remove_blank_lines && !line.empty() &&
        (line[0] == '\n' || line[0] == '\f' || line[0] == '\r' || only_blank(line, line.size())))
        return true;
    int n = first_break(m_);
    if (m_.drop_blank_first && n > 0) {
        if (line.empty()) return true;
        // Tests the characters up to and including the break's column: for a long line and a first
        // break of 9 these are characters 0 to 9, and one that is not a space keeps the line.
        for (size_t i = 0; i < static_cast<size_t>(n) + 1 && i < line.size(); ++i)
            if (line[i] != ' ') return false;
        return true;
    }
    return false;
}

void exclude_lines_page::show_page(int page, int line, int column) {
    // The file is read once for the life of the page. After a failure loaded_ stays false, so the
    // next call tries again.
    if (!loaded_) {
        if (!read_pages(m_.page_text, pages_)) {
            box("Can't open " + m_.page_text + " to read", box_plain);
            return;
        }
        loaded_ = true;
    }
    // Turns away pages outside the text.
    if (page < 1 || page > static_cast<int>(pages_.size())) return;
    const std::vector<std::string>& lines = pages_[static_cast<size_t>(page - 1)];
    if (page != shown_page) {
        shown_page = page;
        size_t longest = 0;
        for (const std::string& l : lines) longest = std::max(longest, l.size());
        // Setting ranges and values would call show_page again through the bars' signals while
        // this page is half set up.
        QSignalBlocker b1(down), b2(across);
        down->setRange(0, std::max(0, static_cast<int>(lines.size()) - 1));
        across->setRange(0, std::max(0, static_cast<int>(longest) - 1));
        down->setValue(0);
        across->setValue(0);
        // A new page starts at its top left, whatever position the caller passed.
        line = column = 0;
    }
    for (int k = 0; k < 8; ++k) {
        size_t i = static_cast<size_t>(line + k);
        std::string t = i < lines.size() ? without_line_end(lines[i]) : "";
        rows[k]->setText(static_cast<int>(t.size()) > column ? q(t.substr(static_cast<size_t>(column))) : QString());
        // The test gets the raw line, not the scrolled text, so a row stays marked when the
        // excluded words are scrolled out of view.
        bool ex = i < lines.size() && row_excluded(lines[i]);
        rows[k]->setStyleSheet(ex ? "background-color: rgb(71, 102, 250)" : "background-color: white");
        rows[k]->setProperty("excluded", ex);
    }
}

// Nothing is left to store, as the buttons write to the model at once.
bool exclude_lines_page::leave(int) { return true; }

// Step 6.
merge_header_page::merge_header_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 6, "Merge Header Sections into Rows"), m_(m) {
    auto* v = new QVBoxLayout(body);
    v->addWidget(help_text("Highlight text, then use the select button to select it. Highlight a field then use the "
                            "add column button to add it to the list. Press the remove column button to remove a "
                            "column from the list or press clear button to remove all columns.", body));
    text = new QTextEdit(body);
    text->setObjectName("merge_text");
    text->setReadOnly(true);
    text->setFont(fixed_font());
    // Wrapping would break a report line in two on the screen and spoil the columns the user
    // selects by.
    text->setLineWrapMode(QTextEdit::NoWrap);
    v->addWidget(text);
    auto* h = new QHBoxLayout;
    page_buttons(body, h,
                 {{select, "&Select", "select"},
                  {remove_select, "&Remove Select", "remove_select"},
                  {add_column, "&Add Column", "add_column"},
                  {remove_column, "&Remove Column", "remove_column"},
                  {clear_all, "&Clear All", "clear_all"},
                  {first_page, "|<", "first_page"},
                  {prev_page, "<", "prev_page"},
                  {next_page, ">", "next_page"},
                  {last_page, ">|", "last_page"}});
    v->addLayout(h);
    // Ends each edit of the records. It renews the colours only and does not set the text again,
    // which would lose the user's selection and scroll position.
    auto edited = [this] {
        m_.modified = 1;
        m_.columns.undefined = 1;
        highlight();
    };
    connect(select, &QPushButton::clicked, this, [this, edited] {
        int start, line, rec;
        std::string sel;
        if (!selection(start, sel, line, rec)) return;
        // A line that already has a record gets no second one.
        if (rec < 0) {
            merge_header_record r;
            r.text = sel.substr(0, 511);
            int line_start = 0;
            for (int i = 0; i < line; ++i) line_start += static_cast<int>(lines_[static_cast<size_t>(i)].size());
            r.column = std::max(0, start - line_start);
            m_.add_record(r);
        }
        edited();
    });
    connect(add_column, &QPushButton::clicked, this, [this, edited] {
        int start, line, rec;
        std::string sel;
        if (!selection(start, sel, line, rec)) return;
        // A field belongs to a record, so the line must have been selected before a column can be
        // added to it.
        if (rec < 0) {
            box("Please use select button to select text in same line first.", box_plain);
            return;
        }
        size_t at = lines_[static_cast<size_t>(line)].find(sel);
        if (at == std::string::npos) return;
        // The 0 is the field's row, counted from the record's own line; highlight adds it to the
        // line's index to find the place.
        m_.records[static_cast<size_t>(rec)].add_field(0, static_cast<int>(at), static_cast<int>(sel.size()));
        edited();
    });
    connect(remove_column, &QPushButton::clicked, this, [this, edited] {
        int start, line, rec;
        std::string sel;
        if (!selection(start, sel, line, rec) || rec < 0) return;
        size_t at = lines_[static_cast<size_t>(line)].find(sel);
        if (at == std::string::npos) return;
        // A field is known by its row and starting column, so the selection has to begin where the
        // field begins.
        m_.records[static_cast<size_t>(rec)].remove_field(0, static_cast<int>(at));
        edited();
    });
    connect(remove_select, &QPushButton::clicked, this, [this, edited] {
        int start, line, rec;
        std::string sel;
        if (!selection(start, sel, line, rec) || rec < 0) return;
        std::string t = m_.records[static_cast<size_t>(rec)].text;
        for (size_t i = 0; i < m_.records.size(); ++i)
            if (m_.records[i].text == t) {
                m_.records.erase(m_.records.begin() + static_cast<long>(i));
                break;
            }
        edited();
    });
    connect(clear_all, &QPushButton::clicked, this, [this, edited] {
        m_.records.clear();
        edited();
    });
    connect_page_moves(this, first_page, prev_page, next_page, last_page, shown_page, pages_,
                       [this](int page) { show_page(page); });
}

void merge_header_page::refresh() {
    show_template_title();
    // Forces lines_ to be built again from the raw pages, because the exclusions or the first
    // break may have been changed on an earlier step.
    shown_page = -1;
    show_page(1);
    m_.settings = 1;
}

// A record holds for a line whose first occurrence of the text is exactly at the record's column.
// One record can so hold for many lines, on any page; with several matches the first in the list
// counts.
int merge_header_page::record_of_line(const std::string& line) const {
    for (size_t i = 0; i < m_.records.size(); ++i) {
        size_t at = line.find(m_.records[i].text);
        if (!m_.records[i].text.empty() && at != std::string::npos && at == static_cast<size_t>(m_.records[i].column))
            return static_cast<int>(i);
    }
    return -1;
}

// Builds lines_ for the page and puts it into the text field. Excluded lines are blanked and not
// taken out, so the distance between a record's line and its fields' rows stays as in the report.
void merge_header_page::show_page(int page) {
    if (!loaded_) {
        if (!read_pages(m_.page_text, pages_)) {
            box("Can't open " + m_.page_text + " to read", box_plain);
            return;
        }
        // The longest line is taken over all pages, so the padding does not change from one page
        // to the next.
        for (const auto& p : pages_)
            for (const std::string& l : p) longest_ = std::max(longest_, l.size());
        loaded_ = true;
    }
    if (page < 1 || page > static_cast<int>(pages_.size())) return;
    if (page != shown_page) {
        shown_page = page;
        lines_.clear();
        int f = first_break(m_);
        // Works on a copy of each line, so pages_ keeps the raw text for the next rebuild.
        for (std::string l : pages_[static_cast<size_t>(page - 1)]) {
            bool empty = false;
            for (const std::string& e : m_.exclusions)
                if (!e.empty() && l.find(e) != std::string::npos) empty = true;
            if (!empty && m_.remove_blank_lines && only_blank(l, l.size())) empty = true;
            if (!empty && m_.drop_blank_first && f > 0) {
                empty = true;
                for (size_t i = 0; i < static_cast<size_t>(f) && i < l.size(); ++i)
                    if (l[i] != ' ') empty = false;
            }
            // Both lengths count the line end. With a longest line of 81, "ABC\n" has 4 characters
            // and a pad of 77, and becomes 3 + 77 + 1 = 81 characters.
            size_t pad = longest_ > l.size() ? longest_ - l.size() : 0;
            if (empty) l = std::string(longest_, ' ') + "\n";
            else {
                if (!l.empty() && l.back() == '\n') l.pop_back();
                l += std::string(pad, ' ') + "\n";
            }
            lines_.push_back(l);
        }
    }
    // The field must hold exactly the joined lines_: selection and highlight turn cursor positions
    // into lines by adding up these lengths, with each line end counting as one position.
    std::string all;
    for (const std::string& l : lines_) all += l;
    text->setPlainText(q(all));
    highlight();
}

// Colours the records red and their fields blue as extra selections, which leave the document
// untouched. The whole list is replaced at the end, so marks of removed records disappear.
void merge_header_page::highlight() {
    QList<QTextEdit::ExtraSelection> marks;
    int line_start = 0;
    auto mark = [&](int from, int length, QColor colour) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(text->document());
        s.cursor.setPosition(from);
        s.cursor.setPosition(from + length, QTextCursor::KeepAnchor);
        s.format.setForeground(colour);
        marks.append(s);
    };
    for (size_t i = 0; i < lines_.size(); ++i) {
        for (const merge_header_record& r : m_.records) {
            size_t at = lines_[i].find(r.text);
            if (r.text.empty() || at == std::string::npos || at != static_cast<size_t>(r.column)) continue;
            mark(line_start + r.column, static_cast<int>(r.text.size()), QColor(255, 0, 0));
            for (int f = 0; f < r.fields(); ++f) {
                size_t target = i + static_cast<size_t>(r.row[static_cast<size_t>(f)]);
                int start = line_start;
                // Adds up the lines between the record and its field. With lines of 81, a record
                // line starting at 162 and a field two rows down at column 10, the mark starts at
                // 162 + 162 + 10 = 334.
                for (size_t k = i; k < target && k < lines_.size(); ++k) start += static_cast<int>(lines_[k].size());
                mark(start + r.col[static_cast<size_t>(f)], r.len[static_cast<size_t>(f)], QColor(2, 103, 250));
            }
        }
        line_start += static_cast<int>(lines_[i].size());
    }
    text->setExtraSelections(marks);
}

// Finds the selected text, its line and that line's record. It returns false for an empty
// selection or one of spaces only, and the callers must not use the line or record then.
bool merge_header_page::selection(int& start, std::string& selected, int& line, int& record) const {
    QTextCursor c = text->textCursor();
    start = c.selectionStart();
    selected = s8(c.selectedText()).substr(0, 502);
    if (selected.find_first_not_of(' ') == std::string::npos) return false;
    int end = 0;
    line = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        end += static_cast<int>(lines_[i].size());
        if (end > start) {
            line = static_cast<int>(i);
            break;
        }
    }
    if (line < 0) return false;
    record = record_of_line(lines_[static_cast<size_t>(line)]);
    return true;
}

// The buttons have already changed the records in the model, so leaving stores nothing.
bool merge_header_page::leave(int) { return true; }

// Step 7.
column_definition_page::column_definition_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 7, "Select Column Definition"), m_(m) {
    auto* g = new QGridLayout(body);
    // Six rows of controls are reused for all columns: row k stands for column top_ + k, and
    // scrolling stores the rows and fills them again.
    for (int k = 0; k < 6; ++k) {
        labels[k] = new QLabel(body);
        selects[k] = new QCheckBox("Select", body);
        names[k] = new QComboBox(body);
        names[k]->setEditable(true);
        types[k] = new QComboBox(body);
        types[k]->addItem("Default");
        types[k]->addItem("String");
        selects[k]->setObjectName(QString("column_select%1").arg(k));
        names[k]->setObjectName(QString("column_name%1").arg(k));
        types[k]->setObjectName(QString("column_type%1").arg(k));
        g->addWidget(labels[k], k, 0);
        g->addWidget(selects[k], k, 1);
        g->addWidget(names[k], k, 2);
        g->addWidget(types[k], k, 3);
        connect(selects[k], &QCheckBox::clicked, this, [this] { m_.modified = 1; });
        connect(types[k], &QComboBox::activated, this, [this] { m_.modified = 1; });
        connect(names[k], &QComboBox::activated, this, [this, k](int i) {
            size_t col = static_cast<size_t>(top_ + k);
            // chosen_ has 512 places; a column beyond them does not remember which of its names
            // was picked.
            if (col < 512) chosen_[col] = i < 0 ? 0 : i;
            m_.modified = 1;
        });
        connect(names[k], &QComboBox::editTextChanged, this, [this, k](const QString& t) {
            size_t col = static_cast<size_t>(top_ + k);
            if (col >= 512 || !names[k]->isVisible() || names[k]->count() == 0) return;
            names[k]->setItemText(chosen_[col], t);
            m_.modified = 1;
        });
    }
    down = new QScrollBar(Qt::Vertical, body);
    down->setPageStep(6);
    g->addWidget(down, 0, 4, 6, 1);
    connect(down, &QScrollBar::valueChanged, this, [this](int v) {
        // The rows must be stored while top_ still says which columns they show. After a move from
        // 0 to 6 the edits of columns 0 to 5 would otherwise land on columns 6 to 11.
        store_rows();
        top_ = v;
        show_rows();
    });
}

// The list is built first, as its size sets the bar's range.
void column_definition_page::refresh() {
    build_display_columns(m_);
    // Without the block, going back to 0 would run the bar's handler, and store_rows would write
    // the old rows over the list just built.
    QSignalBlocker b(down);
    down->setRange(0, std::max(0, static_cast<int>(m_.columns.list.size()) - 1));
    down->setValue(0);
    top_ = 0;
    save->setEnabled(m_.settings != 0);
    show_rows();
}

void column_definition_page::show_rows() {
    for (int k = 0; k < 6; ++k) {
        size_t i = static_cast<size_t>(top_ + k);
        bool shown = i < m_.columns.list.size();
        for (QWidget* w : {static_cast<QWidget*>(labels[k]), static_cast<QWidget*>(selects[k]),
                           static_cast<QWidget*>(names[k]), static_cast<QWidget*>(types[k])})
            w->setVisible(shown);
        if (!shown) continue;
        const display_column& c = m_.columns.list[i];
        // Emptying and filling the box changes its edit text, and the handler for that would write
        // the passing texts into the items and mark the settings changed.
        QSignalBlocker b(names[k]);
        names[k]->clear();
        for (const std::string& s : c.sub_lines) names[k]->addItem(q(s));
        // The remembered choice is held to the names there are; a column with no names gets -1,
        // which selects nothing.
        names[k]->setCurrentIndex(i < 512 ? std::min(chosen_[i], names[k]->count() - 1) : 0);
        selects[k]->setChecked(c.selected != 0);
        types[k]->setCurrentIndex(c.type == 1 ? 1 : 0);
        labels[k]->setText(QString("Column %1").arg(i + 1));
    }
}

// Writes the rows on show back into the model, at the columns given by top_.
void column_definition_page::store_rows() {
    for (int k = 0; k < 6; ++k) {
        size_t i = static_cast<size_t>(top_ + k);
        // isHidden is true only for a row that was hidden itself, so the rows are stored even when
        // the page as a whole is not on the screen.
        if (i >= m_.columns.list.size() || names[k]->isHidden()) continue;
        display_column& c = m_.columns.list[i];
        c.sub_lines.clear();
        for (int j = 0; j < names[k]->count(); ++j) {
            std::string s = s8(names[k]->itemText(j));
            // An emptied name is kept as one blank, so the column keeps its number of name lines.
            c.sub_lines.push_back(s.empty() ? " " : s);
        }
        c.selected = selects[k]->isChecked() ? 1 : 0;
        c.type = types[k]->currentIndex();
    }
}

bool column_definition_page::leave(int) {
    // Edits are otherwise stored only when the bar moves, so the rows now shown would be lost
    // without this, whichever button closes the page.
    store_rows();
    return true;
}

// Step 8.
format_output_page::format_output_page(QWidget* parent, basic_export& m)
    : wizard_page(parent, m, 1, 8, "Format Report Output"), m_(m) {
    auto* v = new QVBoxLayout(body);
    formatted = new QCheckBox("Produce Formatted Output", body);
    options_selected = new QCheckBox("Remove \"Options Selected\" Section", body);
    formatted->setObjectName("formatted");
    options_selected->setObjectName("options_selected");
    QFont big("Verdana");
    big.setBold(true);
    formatted->setFont(big);
    options_selected->setFont(big);
    v->addWidget(formatted);
    v->addWidget(options_selected);
    // This is the last step, so there is no page to go on to.
    next->setEnabled(false);
    // With no value given, bind_click stores the box's checked state in the field.
    bind_click(formatted, m_.formatted);
    bind_click(options_selected, m_.remove_options_selected);
}

// Setting the boxes from the model does not count as a click, so showing the page does not mark
// the settings as changed.
void format_output_page::refresh() {
    show_template_title();
    formatted->setChecked(m_.formatted != 0);
    options_selected->setChecked(m_.remove_options_selected != 0);
}
