// tvxrun with a user at a data grid: in the main frame under the offscreen platform, the steps of
// TVXGRIDSTEPS (separated by ';') are carried out one after the other on the grid of the running
// screen, with QTest clicks and keys on its header, column menus and dialogs, and what the
// window shows is written to the file TVXGRIDREPORT, one line per reading step:
//   rows                       "rows" and the texts of each data row, cells joined by ','
//                              in display order, rows by " | " (blank rows left out)
//   colours N                  "colours N" and the background painted in each data row of
//                              display column N (1-based), as #rrggbb
//   menu N A/B/...             clicks the header of display column N and chooses A, then B ...
//                              from its menu (item texts without their '&')
//   filter C|V                 in the open "Column Filter": comparison C, values V, then OK
//   highlight C|V|#fg|#bg      in the open "Conditional Highlighting": the first rule's
//                              comparison, values and colours, then OK
//   answer Yes|No              answers the open question box ("asked" and its text)
//   name TEXT                  in the open "Save Screen View": the name, then OK
//   width                      "width" and the grid's width in pixels
//   widen N                    makes the grid's window N pixels wider, as the user dragging
//                              its frame's edge
//   key NAME                   presses a key (Escape, Return, Down, Up) in the focused control
// Each step waits until it can act (a reading or a click waits for the program to wait for
// input with no key queued, and after a step that gave it a key, to have taken it); a step that cannot act within 20 seconds, or a dialog left open
// that long after the last step, ends the program with 3.
#include "tests/gui_run/driven_engine.h"
#include "engine/tvxrun/hooks.h"
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/start.h"
#include "engine/screen_rt/init.h"
#include "reports/init.h"
#include "screen/gui/filter_dialog.h"
#include "screen/gui/grid_view.h"
#include "screen/gui/grid_views.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/screen.h"
#include "shell/app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string report_path;
std::deque<uint32_t> picked_colours;  // what the colour picker chooses next

void report(const std::string& line) {
    std::ofstream(report_path, std::ios::app) << line << "\n";
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

QString plain(QString text) { return text.remove('&'); }

grid_view* the_grid() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* g = dynamic_cast<grid_view*>(w); g && g->isVisible() && g->header()) return g;
    return nullptr;
}

// After a step that gives the program a key: the place of the key ring's reader then; the
// program has answered only once it has taken a key since.
bool awaiting = false;
int awaiting_from = 0;
void await_key() {
    awaiting = true;
    awaiting_from = key_ring_read;
}

// The program waits for input with nothing queued, and no menu or dialog is open.
bool settled() {
    if (awaiting) {
        if (key_ring_read == awaiting_from) return false;
        awaiting = false;
    }
    return the_grid() && input_mode != 0 && key_ring_read == key_ring_write && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget();
}

// Runs an action from the event loop, after the step's tick has returned: a click that opens a
// menu or dialog waits in it, and the steps go on in that wait.
void later(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

std::string hex(QColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red(), c.green(), c.blue());
    return buf;
}

uint32_t colour_of(const std::string& hex_text) {  // "#rrggbb" as 0x00BBGGRR
    unsigned v = unsigned(std::strtoul(hex_text.c_str() + (hex_text[0] == '#' ? 1 : 0), nullptr, 16));
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

std::string rows_line() {
    grid_view* g = the_grid();
    std::string line = "rows";
    std::vector<std::string> rows;
    int count = 0;
    for (int v = 0; v < g->header()->count(); ++v)
        if (grid_column* c = g->column_at(v)) count = std::max(count, c->row_count());
    for (int r = 1; r <= count; ++r) {
        std::string row;
        bool any = false;
        for (int v = 0; v < g->header()->count(); ++v) {
            grid_column* c = g->column_at(v);
            std::string text = c ? trim(c->row_text(r)) : std::string();
            any |= !text.empty();
            row += (v ? "," : "") + text;
        }
        if (any) rows.push_back(row);
    }
    for (size_t i = 0; i < rows.size(); ++i) line += (i ? " | " : " ") + rows[i];
    return line;
}

std::string colours_line(int display) {
    grid_view* g = the_grid();
    grid_column* c = g->column_at(display - 1);
    std::string line = "colours " + std::to_string(display);
    if (!c) return line + " none";
    QImage shot = c->grab().toImage();
    const int pitch = g->row_pitch();
    for (int r = 1; r <= c->row_count(); ++r) line += " " + hex(shot.pixelColor(1, (r - 1) * pitch + pitch / 2));
    return line;
}

// One step: called on every tick until it answers true.
using step = std::function<bool()>;

step menu_step(int display, const std::string& path) {
    auto items = std::make_shared<std::vector<std::string>>(split(path, '/'));
    auto at = std::make_shared<int>(-1);
    return [=]() -> bool {
        if (*at < 0) {
            if (!settled()) return false;
            grid_view* g = the_grid();
            QHeaderView* h = g->header();
            int logical = h->logicalIndex(display - 1);
            if (logical < 0) return false;
            QPoint p(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
            later([h, p] { QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p); });
            *at = 0;
            return false;
        }
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m) return false;
        QString want = QString::fromStdString((*items)[size_t(*at)]);
        for (QAction* a : m->actions()) {
            if (plain(a->text()) != want) continue;
            if (!a->isEnabled()) {
                grid_view* g = the_grid();
                grid_column* c = g ? g->column_at(display - 1) : nullptr;
                scr_window* w = c ? c->object()->window : nullptr;
                char buf[200];
                std::snprintf(buf, sizeof buf, " input=%d wflags=%x oflags=%x mode=%x", w == scr_input_window,
                              w ? w->flags : 0, c ? c->object()->flags : 0, input_mode);
                report("disabled " + want.toStdString() + buf);
                std::_Exit(3);
            }
            m->setActiveAction(a);
            later([m] { QTest::keyClick(m, Qt::Key_Return); });
            if (++*at < int(items->size())) return false;
            await_key();  // the column command pushes its key
            return true;
        }
        return false;
    };
}

// A condition row of either dialog: the comparison named by a[0], then a[1] typed as the values.
void fill_condition(QComboBox* comparison, QLineEdit* values, const std::vector<std::string>& a) {
    comparison->setCurrentIndex(comparison->findText(QString::fromStdString(a[0])));
    values->clear();
    QTest::keyClicks(values, QString::fromStdString(a.size() > 1 ? a[1] : ""));
}

// OK clicked from the event loop; the next steps wait until the program has taken a key.
void ok_later(QAbstractButton* ok) {
    later([ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    await_key();
}

step filter_step(const std::string& args) {
    std::vector<std::string> a = split(args, '|');
    return [a]() -> bool {
        auto* d = dynamic_cast<filter_dialog*>(QApplication::activeModalWidget());
        if (!d) return false;
        fill_condition(d->comparison(), d->values_edit(), a);
        ok_later(d->button(1));
        return true;
    };
}

step highlight_step(const std::string& args) {
    std::vector<std::string> a = split(args, '|');
    return [a]() -> bool {
        auto* d = dynamic_cast<highlight_dialog*>(QApplication::activeModalWidget());
        if (!d) return false;
        fill_condition(d->comparison(0), d->values_edit(0), a);
        if (a.size() > 3) {
            picked_colours = {colour_of(a[2]), colour_of(a[3])};
            QTest::mouseClick(d->text_swatch(0), Qt::LeftButton);
            QTest::mouseClick(d->back_swatch(0), Qt::LeftButton);
        }
        ok_later(d->findChild<QAbstractButton*>("1"));
        return true;
    };
}

step answer_step(const std::string& answer) {
    return [answer]() -> bool {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        report("asked " + plain(box->text()).replace('\n', ' ').toStdString());
        QAbstractButton* b = box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No);
        if (!b) return false;
        later([b] { QTest::mouseClick(b, Qt::LeftButton); });
        return true;
    };
}

step name_step(const std::string& name) {
    return [name]() -> bool {
        auto* d = dynamic_cast<view_name_dialog*>(QApplication::activeModalWidget());
        if (!d) return false;
        d->edit()->clear();
        QTest::keyClicks(d->edit(), QString::fromStdString(name));
        later([d] { QTest::keyClick(d->edit(), Qt::Key_Return); });
        return true;
    };
}

step key_step(const std::string& name) {
    static const std::pair<const char*, Qt::Key> keys[] = {
        {"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return}, {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}};
    Qt::Key key = Qt::Key_unknown;
    for (const auto& k : keys)
        if (name == k.first) key = k.second;
    return [key]() -> bool {
        if (!settled()) return false;
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            // Nothing has the focus once a dialog has gone: the user clicks the grid's window.
            for (QWidget* p = the_grid(); p && !w; p = p->parentWidget())
                if (dynamic_cast<term_window*>(p)) w = p;
            if (!w) return false;
            QApplication::setActiveWindow(w->window());
            w->setFocus();
        }
        later([w, key] { QTest::keyClick(w, key); });
        await_key();
        return true;
    };
}

// The frame of the grid's terminal window (or the terminal window when it has none).
QWidget* grid_frame() {
    for (QWidget* p = the_grid(); p; p = p->parentWidget())
        if (auto* t = dynamic_cast<term_window*>(p)) return t->frame ? static_cast<QWidget*>(t->frame) : t;
    return nullptr;
}

step parse(const std::string& text) {
    std::string s = trim(text);
    size_t blank = s.find(' ');
    std::string word = s.substr(0, blank), rest = blank == std::string::npos ? "" : trim(s.substr(blank + 1));
    if (word == "rows")
        return [] {
            if (!settled()) return false;
            report(rows_line());
            return true;
        };
    if (word == "colours") {
        int n = std::atoi(rest.c_str());
        return [n] {
            if (!settled()) return false;
            report(colours_line(n));
            return true;
        };
    }
    if (word == "menu") {
        size_t b = rest.find(' ');
        return menu_step(std::atoi(rest.c_str()), trim(rest.substr(b == std::string::npos ? rest.size() : b)));
    }
    if (word == "filter") return filter_step(rest);
    if (word == "highlight") return highlight_step(rest);
    if (word == "answer") return answer_step(rest);
    if (word == "key") return key_step(rest);
    if (word == "name") return name_step(rest);
    if (word == "width")
        return [] {
            if (!settled()) return false;
            report("width " + std::to_string(the_grid()->width()));
            return true;
        };
    if (word == "widen") {
        int n = std::atoi(rest.c_str());
        return [n] {
            if (!settled()) return false;
            QWidget* f = grid_frame();
            if (!f) return false;
            later([f, n] { f->resize(f->width() + n, f->height()); });
            return true;
        };
    }
    report("unknown step " + s);
    std::_Exit(3);
}

int driven_main(int argc, char** argv) {
    const char* path = std::getenv("TVXGRIDREPORT");
    report_path = path ? path : "grid_report.txt";
    const char* steps_text = std::getenv("TVXGRIDSTEPS");
    auto steps = std::make_shared<std::deque<std::pair<std::string, step>>>();
    for (const std::string& s : split(steps_text ? steps_text : "", ';'))
        if (!trim(s).empty()) steps->emplace_back(trim(s), parse(s));
    filter_colour_picker = [](QWidget*, uint32_t& colour) {
        if (picked_colours.empty()) return 0;
        colour = picked_colours.front();
        picked_colours.pop_front();
        return 1;
    };
    auto* poll = new QTimer(qApp);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [steps, since] {
        if (steps->empty()) {
            QWidget* open = QApplication::activeModalWidget();
            if (!open) {
                since->restart();
            } else if (since->elapsed() > 20000) {
                auto* box = qobject_cast<QMessageBox*>(open);
                report("left open " + (box ? box->text() : open->windowTitle()).replace('\n', ' ').toStdString());
                std::_Exit(3);
            }
            return;
        }
        if (steps->front().second()) {
            steps->pop_front();
            since->restart();
        } else if (since->elapsed() > 20000) {
            QWidget* open = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(open);
            std::string shown = box ? " (" + box->text().replace('\n', ' ').toStdString() + ")"
                                    : open ? " (" + open->windowTitle().toStdString() + ")" : "";
            char state[80];
            std::snprintf(state, sizeof state, " grid %d input %x keys %d", the_grid() != nullptr, input_mode,
                          (key_ring_write - key_ring_read + KEY_RING_SLOTS) % KEY_RING_SLOTS);
            report("stuck at " + steps->front().first + shown + state);
            std::_Exit(3);
        }
    });
    poll->start();
    return engine_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) { run_driven_engine(argc, argv, driven_main); }
