#include "shell/font_dialog.h"

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int FIXED_PITCH = 0x01;

void refresh_fonts() {
    if (auto* qt = dynamic_cast<qt_gui*>(gui_get_backend())) {
        qt->measure_cell();
        qt->fonts_reset(scr_root);
    }
}

int number_of(QLineEdit* e) { return std::atoi(e->text().toLatin1().constData()); }
}  // namespace

void (*fonts_changed)() = refresh_fonts;

std::string font_desc_text(const font_desc& d) {
    return d.face + "," + std::to_string(d.height) + "," + std::to_string(d.weight) + "," + std::to_string(d.charset) +
           "," + std::to_string(d.pitch_family) + "," + std::to_string(d.width);
}

font_desc current_font_desc(bool fixed) {
    bool small = QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->size().width() <= 640;
    font_desc d = font_default(fixed, small);
    std::string text;
    if (ks_get(ks_root::current_user, settings_key, fixed ? "font_fixed" : "font_norm", text)) parse_font_desc(text, d);
    return d;
}

font_dialog::font_dialog(font_desc* desc, bool fixed, QWidget* parent) : QDialog(parent), desc_(desc), fixed_(fixed) {
    setWindowTitle("Fonts");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Type Face:", this), 0, 0);
    faces_ = new QListWidget(this);
    faces_->setObjectName(QString::number(FONT_FACES));
    faces_->setSortingEnabled(true);
    grid->addWidget(faces_, 1, 0, 4, 1);
    grid->addWidget(new QLabel("Size:", this), 0, 1);
    sizes_ = new QListWidget(this);
    sizes_->setObjectName(QString::number(FONT_SIZES));
    grid->addWidget(sizes_, 1, 1, 4, 1);
    grid->addWidget(new QLabel("Width:", this), 0, 2);
    width_ = new QLineEdit(this);
    width_->setObjectName(QString::number(FONT_WIDTH));
    grid->addWidget(width_, 1, 2);
    grid->addWidget(new QLabel("Height:", this), 2, 2);
    height_ = new QLineEdit(this);
    height_->setObjectName(QString::number(FONT_HEIGHT));
    grid->addWidget(height_, 3, 2);
    grid->addWidget(new QLabel("Style:", this), 5, 0);
    styles_ = new QComboBox(this);
    styles_->setObjectName(QString::number(FONT_STYLES));
    grid->addWidget(styles_, 6, 0);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("1");
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("2");
    QPushButton* apply = buttons->addButton("Apply", QDialogButtonBox::ApplyRole);
    apply->setObjectName(QString::number(FONT_APPLY));
    grid->addWidget(buttons, 7, 0, 1, 3);

    // The faces offered: every variable-pitch face, and fixed-pitch faces for the fixed font.
    for (const QString& family : QFontDatabase::families()) {
        bool is_fixed = QFontDatabase::isFixedPitch(family);
        if (is_fixed && !fixed_) continue;
        face_entry face{tvx_text(family), {}};
        int pf = is_fixed ? 0x31 : 0x22;
        auto add = [&](int h, int w) {
            if (h < 6 || h > 30) return;
            for (const size_entry& s : face.sizes)
                if (s.height == h && s.width == w) return;
            face.sizes.push_back({h, w, pf});
        };
        if (QFontDatabase::isScalable(family)) {
            for (int h = 8; h <= 26; ++h) add(h, 0);
            add(desc_->height, desc_->width);
            add(16, 5), add(16, 8), add(18, 6), add(18, 10);
        } else {
            for (int pt : QFontDatabase::pointSizes(family)) {
                if (face.name == desc_->face && pt != desc_->height) add(desc_->height, desc_->width);
                add(pt, 0);
            }
        }
        list_.push_back(std::move(face));
    }
    for (size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].sizes.empty()) continue;
        auto* item = new QListWidgetItem(q_text(list_[i].name), faces_);
        item->setData(Qt::UserRole, int(i));
    }
    for (int i = 0; i < faces_->count(); ++i)
        if (tvx_text(faces_->item(i)->text()) == desc_->face) {
            faces_->setCurrentRow(i);
            face_ = faces_->item(i)->data(Qt::UserRole).toInt();
        }
    fill_sizes();
    width_->setText(QString::number(desc_->width));
    height_->setText(QString::number(desc_->height));
    styles_->addItem("Regular", 400);
    styles_->addItem("Bold", 700);
    styles_->setCurrentIndex(desc_->weight < 700 ? 0 : 1);

    connect(faces_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item) return;
        face_ = item->data(Qt::UserRole).toInt();
        fill_sizes();
    });
    connect(sizes_, &QListWidget::currentRowChanged, this, [this] { size_chosen(); });
    connect(apply, &QPushButton::clicked, this, [this] { store(); });
    connect(ok, &QPushButton::clicked, this, &font_dialog::accept);
    connect(cancel, &QPushButton::clicked, this, &font_dialog::reject);
}

void font_dialog::fill_sizes() {
    QSignalBlocker quiet(sizes_);
    sizes_->clear();
    if (face_ < 0 || size_t(face_) >= list_.size()) return;
    int chosen = 0;
    for (const size_entry& s : list_[size_t(face_)].sizes) {
        QString text = s.width <= 0 ? QString::number(s.height) : QString("%1x%2").arg(s.width).arg(s.height);
        auto* item = new QListWidgetItem(text, sizes_);
        item->setData(Qt::UserRole, int(uint32_t(s.pitch_family) << 24 | uint32_t(s.width & 0xFF) << 16 |
                                        uint32_t(s.height & 0xFFFF)));
        if (s.height == desc_->height && s.width == desc_->width) chosen = sizes_->count() - 1;
    }
    sizes_->setCurrentRow(chosen);
    size_chosen();
}

void font_dialog::size_chosen() {
    QListWidgetItem* item = sizes_->currentItem();
    if (!item) return;
    uint32_t data = uint32_t(item->data(Qt::UserRole).toInt());
    width_->setText(QString::number((data >> 16) & 0xFF));
    height_->setText(QString::number(data & 0xFFFF));
    pitch_family_ = int(data >> 24);
}

void font_dialog::store() {
    if (fixed_ && !(pitch_family_ & FIXED_PITCH))
        dialog_box("TALVEX", "WARNING: This is not a fixed width font!\nCharacter alignment problems may occur.",
                   box_kind::warning);
    font_desc d;
    QListWidgetItem* face = faces_->currentItem();
    d.face = face ? tvx_text(face->text()) : desc_->face;
    d.height = number_of(height_);
    d.width = number_of(width_);
    d.weight = styles_->currentData().toInt();
    d.charset = 1;
    d.pitch_family = pitch_family_;
    *desc_ = d;
    if (!ks_create_key(ks_root::current_user, settings_key)) {
        dialog_box("TALVEX", "Can't create registry sub key", box_kind::warning);
    } else {
        ks_set(ks_root::current_user, settings_key, fixed_ ? "font_fixed" : "font_norm", font_desc_text(d));
    }
    fonts_changed();
}

void font_dialog::accept() {
    store();
    QDialog::accept();
}

void run_font_settings(bool fixed, QWidget* parent) {
    font_desc desc = current_font_desc(fixed);
    font_dialog d(&desc, fixed, parent);
    d.exec();
}
