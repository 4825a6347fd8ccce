// The entry control of a field: a one-line edit for fields of one row, a multi-line one for
// fields of several rows (with a vertical scroll bar, taking Enter and Tab as text) or of one
// column. The functions below work on either, with the field's line ends as CR LF.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QWidget;

class multi_edit : public QPlainTextEdit {
public:
    // `several_rows`: the field has several rows (and so a vertical scroll bar).
    multi_edit(QWidget* parent, bool several_rows);
    int max_length = 32767;  // characters, a line end counting two

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

bool is_edit(const QWidget* widget);
QString edit_text(const QWidget* edit);
void edit_set_text(QWidget* edit, const QString& text);
int edit_length(const QWidget* edit);
void edit_select_all(QWidget* edit);
void edit_deselect(QWidget* edit);
void edit_to_end(QWidget* edit);
bool edit_has_selection(const QWidget* edit);
void edit_set_max_length(QWidget* edit, int length);
int edit_max_length(const QWidget* edit);
// Types text at the caret (over the selection), as far as the length limit allows.
void edit_insert(QWidget* edit, const QString& text);
void edit_backspace(QWidget* edit);
void edit_set_read_only(QWidget* edit, bool read_only);
void edit_cut(QWidget* edit);
void edit_copy(QWidget* edit);
