/*
 * Gives one-line and multi-line entry controls a common set of functions, each of which finds out
 * the kind of control and acts on it. The multi-line control holds its text with LF ends, while
 * callers see CR LF, so text is converted on the way in and out. Its typed and pasted text both
 * pass through the same insert function, which enforces the length limit that QPlainTextEdit
 * lacks.
 */
#include "screen/gui/edit_control.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>

namespace {

QString crlf(QString text) { return text.replace('\n', "\r\n"); }
// CR LF must go first; replacing single CRs first would turn each pair into two line ends.
QString lf(QString text) { return text.replace("\r\n", "\n").replace('\r', '\n'); }

// Room left for typing in a multi-line edit: the limit less the text outside the selection.
int room(const multi_edit* m) {
    QTextCursor c = m->textCursor();
    // Qt returns selected line ends as U+2029, so they are turned back and counted as two. With a
    // limit of 10, 8 characters of text and 3 of them selected, 5 may be typed.
    return m->max_length - (edit_length(m) - int(crlf(c.selectedText().replace(QChar(0x2029), '\n')).size()));
}

// Moves or edits at a multi-line edit's cursor, then gives the cursor back to the control.
template <class F>
void at_cursor(multi_edit* m, F step) {
    // textCursor() returns a copy, so a changed position or selection shows only after
    // setTextCursor.
    QTextCursor c = m->textCursor();
    step(c);
    m->setTextCursor(c);
}

}  // namespace

multi_edit::multi_edit(QWidget* parent, bool several_rows) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(several_rows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void multi_edit::keyPressEvent(QKeyEvent* event) {
    QString t = event->text();
    // Backspace and other control characters are not typing and go to the base class, as do keys
    // with Ctrl held. A paste shortcut handled there comes back through insertFromMimeData.
    bool typing = !t.isEmpty() && (t[0] >= QChar(32) || t[0] == '\r' || t[0] == '\t');
    if (typing && !(event->modifiers() & Qt::ControlModifier)) {
        if (t[0] == '\r') t = "\n";
        edit_insert(this, t);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void multi_edit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) edit_insert(this, source->text());
}

bool is_edit(const QWidget* w) { return qobject_cast<const QLineEdit*>(w) || dynamic_cast<const multi_edit*>(w); }

QString edit_text(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = dynamic_cast<const multi_edit*>(w)) return crlf(m->toPlainText());
    return {};
}

void edit_set_text(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Setting equal text again would needlessly move the caret and lose the undo history.
        if (e->text() != text) e->setText(text);
    } else if (auto* m = dynamic_cast<multi_edit*>(w)) {
        QString plain = lf(text);
        if (m->toPlainText() != plain) m->setPlainText(plain);
    }
}

int edit_length(const QWidget* w) { return int(edit_text(w).size()); }

void edit_select_all(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    else if (auto* m = dynamic_cast<multi_edit*>(w)) m->selectAll();
}

void edit_deselect(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->deselect();
    } else if (auto* m = dynamic_cast<multi_edit*>(w)) {
        at_cursor(m, [](QTextCursor& c) { c.clearSelection(); });
    }
}

void edit_to_end(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->end(false);
    } else if (auto* m = dynamic_cast<multi_edit*>(w)) {
        m->moveCursor(QTextCursor::End);
        m->ensureCursorVisible();
    }
}

bool edit_has_selection(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->hasSelectedText();
    if (auto* m = dynamic_cast<const multi_edit*>(w)) return m->textCursor().hasSelection();
    return false;
}

void edit_set_max_length(QWidget* w, int length) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(length);
    else if (auto* m = dynamic_cast<multi_edit*>(w)) m->max_length = length;
}

int edit_max_length(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->maxLength();
    if (auto* m = dynamic_cast<const multi_edit*>(w)) return m->max_length;
    return 0;
}

void edit_insert(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->insert(text);  // the control keeps its own limit
        return;
    }
    auto* m = dynamic_cast<multi_edit*>(w);
    // insertPlainText works on a read-only control too, so the check has to be made here.
    if (!m || m->isReadOnly()) return;
    QString plain = lf(text);
    int left = room(m);
    QString fits;
    for (QChar c : plain) {
        int cost = c == '\n' ? 2 : 1;
        // Stops at the first character that does not fit, without trying later ones. With room for
        // 2, "a\nb" inserts just "a", since the line end needs 2 and 1 is left.
        if (cost > left) break;
        fits += c;
        left -= cost;
    }
    // Inserting an empty text still deletes the selection, as typing over it should.
    if (!fits.isEmpty() || m->textCursor().hasSelection()) m->insertPlainText(fits);
}

void edit_backspace(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->backspace();
    } else if (auto* m = dynamic_cast<multi_edit*>(w)) {
        at_cursor(m, [](QTextCursor& c) { c.deletePreviousChar(); });
    }
}

void edit_set_read_only(QWidget* w, bool read_only) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(read_only);
    else if (auto* m = dynamic_cast<multi_edit*>(w)) m->setReadOnly(read_only);
}

void edit_cut(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->cut();
    else if (auto* m = dynamic_cast<multi_edit*>(w)) m->cut();
}

void edit_copy(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->copy();
    else if (auto* m = dynamic_cast<multi_edit*>(w)) m->copy();
}
