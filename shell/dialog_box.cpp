#include "shell/dialog_box.h"

#include "screen/gui/qt_gui.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMessageBox>

void (*dialog_box)(const char*, const char*, box_kind) = dialog_box_modal;

void dialog_box_modal(const char* caption, const char* text, box_kind kind) {
    QMessageBox box(kind == box_kind::warning ? QMessageBox::Warning : QMessageBox::NoIcon, q_text(caption),
                    q_text(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QDialogButtonBox* ok_cancel_buttons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
