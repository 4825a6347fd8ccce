/*
 * Edits current_colours in place: the swatches point into it, so a picked colour, a scheme or the
 * theme box changes the live values at once. OK, Apply and Cancel then decide which values stay,
 * and run_colour_settings() saves them or puts the earlier ones back. Apply keeps a copy in
 * working_, and a later Cancel returns to that copy while still reporting acceptance. The picker
 * and the name question go through function pointers, so they can be replaced without touching the
 * dialog.
 */
#include "shell/colour_dialog.h"

#include "platform/registry/keystore.h"
#include "screen/gui.h"
#include "screen/gui/qt_gui.h"
#include "shell/dialog_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <strings.h>

uint32_t custom_colours[16] = {0x000000, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x008000, 0x808080, 0x00FF00, 0x000080,
                               0x800000, 0x008080, 0x800080, 0x0000FF, 0xC0C0C0, 0x808000, 0x00FFFF, 0xFFFFFF};
bool full_colour = true;

namespace {
// Colours are packed with red in the lowest byte, so 0xFF0000 is blue and 0x0000FF is red.
// from_q() packs the same way and drops any alpha.
QColor to_q(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t from_q(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

int default_picker(QWidget* owner, uint32_t& colour) { return choose_color(owner, colour); }

// The name changes only when the dialog is accepted, since scheme_name_dialog writes through the
// pointer at that moment.
bool ask_name(QWidget* parent, std::string& name) {
    scheme_name_dialog d(&name, parent);
    return d.exec() == QDialog::Accepted;
}

// The swatches and the colour each edits.
struct swatch_entry {
    int id;
    const char* label;
    // Each entry sets either single or pair and leaves the other null; colour_of() tests single
    // first.
    uint32_t attr_colours::*single;
    colour_pair attr_colours::*pair;
    // Chooses the half of the pair: its background when true, its text colour when false.
    bool back;
};
// Order matters to the dialog's layout: the text colour of a pair comes first with the label, and
// its background follows directly, to land on the same row. The ids become the swatches' object
// names.
const swatch_entry swatches[] = {
    {1011, "&Normal :", nullptr, &attr_colours::normal, false},
    {1013, "", nullptr, &attr_colours::normal, true},
    {1015, "&Dim (Prompts) :", &attr_colours::dim, nullptr, false},
    {1071, "&Input area :", nullptr, &attr_colours::datacurr, false},
    {1074, "", nullptr, &attr_colours::datacurr, true},
    {1072, "Normal D&ata :", nullptr, &attr_colours::datanorm, false},
    {1075, "", nullptr, &attr_colours::datanorm, true},
    {1073, "&Static Data :", nullptr, &attr_colours::datastatic, false},
    {1076, "", nullptr, &attr_colours::datastatic, true},
    {1077, "&Current Row :", nullptr, &attr_colours::datareview, false},
    {1078, "", nullptr, &attr_colours::datareview, true},
    {1128, "A&lternate Row :", nullptr, &attr_colours::dataaltrow, false},
    {1129, "", nullptr, &attr_colours::dataaltrow, true},
    {1063, "&Button :", nullptr, &attr_colours::button, false},
    {1065, "", nullptr, &attr_colours::button, true},
    {1064, "De&fault Button :", nullptr, &attr_colours::defbutton, false},
    {1066, "", nullptr, &attr_colours::defbutton, true},
    {1020, "&Reverse :", nullptr, &attr_colours::reverse, false},
    {1021, "", nullptr, &attr_colours::reverse, true},
    {1023, "&Flashing :", nullptr, &attr_colours::blink, false},
    {1024, "", nullptr, &attr_colours::blink, true},
};

// Returns an address inside current_colours, not a copy. It stays good when a scheme is picked,
// because the members are overwritten where they are.
uint32_t* colour_of(const swatch_entry& s) {
    if (s.single) return &(current_colours.*s.single);
    colour_pair& p = current_colours.*s.pair;
    return s.back ? &p.back : &p.text;
}
}  // namespace

int (*colour_picker)(QWidget*, uint32_t&) = default_picker;
bool (*scheme_name_asker)(QWidget*, std::string&) = ask_name;

// Qt keeps one set of custom colours for all its colour dialogs, so ours are loaded before each
// run. They are copied back only on acceptance; a cancel leaves both custom_colours and the
// caller's colour as they were.
int choose_color(QWidget* owner, uint32_t& colour) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, to_q(custom_colours[i]));
    QColorDialog d(to_q(colour), owner);
    d.setOption(QColorDialog::DontUseNativeDialog, true);
    if (d.exec() != QDialog::Accepted) return 0;
    for (int i = 0; i < 16; ++i) custom_colours[i] = from_q(QColorDialog::customColor(i));
    colour = from_q(d.selectedColor());
    return 1;
}

// Draws the button bevel first, then the colour box, the arrow and the focus frame on top. The box
// ends one button height short of the right edge, which leaves room for the arrow.
void draw_colour_swatch(QPainter& p, const QRect& r, bool pushed, bool disabled, bool focus, uint32_t colour) {
    QStyleOptionButton frame;
    frame.rect = r;
    frame.state = QStyle::State_Raised | (pushed ? QStyle::State_Sunken : QStyle::State_None) |
                  (disabled ? QStyle::State_None : QStyle::State_Enabled);
    QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &frame, &p);
    int h = r.height();
    // The grey pen set here also draws the arrow, so a disabled swatch is grey throughout and
    // shows no colour.
    if (disabled) {
        p.setPen(QPen(to_q(0x808080), 1));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(to_q(colour));
    }
    p.drawRect(QRect(QPoint(r.left() + 4, r.top() + 4), QPoint(r.right() - h, r.bottom() - 4)));
    // The arrow's height in rows, a quarter of the button's: a height of 22 gives 5 rows, while 32
    // gives 8, reduced to 6.
    int c = h / 4;
    if (c >= 6) c -= 2;
    int x = r.right() - h / 2 - 2, y = r.bottom() - (h - c) / 2;
    // Builds a triangle pointing down, from its tip upwards. Each row is one pixel wider on both
    // sides, so five rows end in a line of nine pixels.
    for (int i = 0; i < c; ++i) p.drawLine(x - i, y - i, x + i, y - i);
    if (focus) {
        QStyleOptionFocusRect f;
        f.rect = QRect(QPoint(r.left() + 3, r.top() + 3), QPoint(r.right() - 3, r.bottom() - 3));
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, &p);
    }
}

// Reads the colour through the pointer at every paint, so after a change an update() is enough.
void colour_swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw_colour_swatch(p, rect(), isDown(), !isEnabled(), hasFocus(), *colour_);
}

// Compares without regard to case, so "default" is protected as well.
bool protected_scheme(const std::string& name) {
    for (const char* n : {"Default", "*Default Scheme", "*Scheme 1", "*Scheme 2"})
        if (strcasecmp(n, name.c_str()) == 0) return true;
    return false;
}

// Fills c and returns true for a known name, matched with exact case. For other names c is left
// untouched, which lets pick_scheme() go on to load a saved scheme.
bool builtin_scheme(const std::string& name, attr_colours& c) {
    if (name == "*Default Scheme") {
        // The theme flag is carried over the reset, so this scheme changes colours but not the
        // button style.
        bool theme = c.button_theme;
        c = attr_colours{};
        c.button_theme = theme;
        return true;
    }
    if (name == "*Current Windows Scheme") {
        // Takes the colours from the application's Qt palette at the time of the call; only the
        // flashing pair is fixed, as white on green.
        QPalette pal = QApplication::palette();
        auto sys = [&](QPalette::ColorRole role) { return from_q(pal.color(role)); };
        uint32_t text = sys(QPalette::WindowText), face = sys(QPalette::Button), menu = sys(QPalette::ButtonText),
                 window = sys(QPalette::Base), hl = sys(QPalette::Highlight), hl_text = sys(QPalette::HighlightedText);
        c.normal = {text, face};
        c.dim = menu;
        c.reverse = {hl_text, hl};
        c.blink = {0xFFFFFF, 0x008000};
        c.datacurr = c.datanorm = c.dataaltrow = {text, window};
        c.datareview = {hl_text, hl};
        c.datastatic = c.button = c.defbutton = {menu, face};
        c.button_theme = true;
        return true;
    }
    // The two schemes share their layout and most text colours; "one" picks between them where
    // they differ, mainly in the backgrounds.
    bool one = name == "*Scheme 1";
    if (!one && name != "*Scheme 2") return false;
    c.normal = {0x800000, 0xE8F4F4};
    c.dim = 0x000000;
    c.reverse = {0xFFFFFF, one ? 0xE55500u : 0x5F9685u};
    c.blink = {0xFFFFFF, 0x002FEA};
    c.datacurr = c.datanorm = {0x800000, 0xFFFFFF};
    c.datareview = {0x800000, one ? 0xEED2C1u : 0xCCDDD9u};
    c.dataaltrow = {0x000000, 0xFFFFFF};
    c.datastatic = {0x000000, one ? 0xEEEEEEu : 0xF0F4F3u};
    c.button = one ? colour_pair{0x800000, 0xEED2C1} : colour_pair{0x000000, 0xD2E3DF};
    c.defbutton = {0xFFFFFF, one ? 0xE55500u : 0x5F9685u};
    c.button_theme = true;
    return true;
}

// ---- the dialog

colour_dialog::colour_dialog(int mode, const std::string& data_area, QWidget* parent) : QDialog(parent), mode_(mode) {
    if (QScreen* s = QGuiApplication::primaryScreen(); s && s->depth() < 15) full_colour = false;
    // Only mode 0 with a named data area edits that area's scheme; otherwise the dialog works
    // under the name "Default".
    scheme_ = mode == 0 && !data_area.empty() ? data_area : "Default";
    setWindowTitle(q_text("Color - " + scheme_));
    // The toolkit's style always draws the themed buttons.
    themes_ = true;

    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const swatch_entry& s : swatches) {
        auto* swatch = new colour_swatch(this, colour_of(s));
        swatch->setObjectName(QString::number(s.id));
        swatch->setMinimumSize(60, 22);
        if (*s.label) {
            // The '&' marks the label's hot letter, which moves to its swatch.
            auto* label = new QLabel(s.label, this);
            label->setBuddy(swatch);
            grid->addWidget(label, row, 0);
            grid->addWidget(swatch, row, 1);
            if (s.pair) grid->addWidget(new QLabel("on", this), row, 2);
        } else {
            grid->addWidget(swatch, row++, 3);
            continue;
        }
        // A pair's row is closed by its background entry, in the branch above. A single colour has
        // no such entry, so it moves to the next row here.
        if (!s.pair) ++row;
    }
    for (auto* w : findChildren<colour_swatch*>())
        connect(w, &QPushButton::clicked, this, [this, w] {
            // The picker writes straight into current_colours through the swatch's pointer, so a
            // repaint is all that has to follow.
            colour_picker(this, *w->colour());
            for (auto* c : findChildren<colour_swatch*>()) c->update();
        });
    box->addLayout(grid);
    theme_ = new QCheckBox("XP Button Theme", this);
    theme_->setObjectName(QString::number(COL_THEME));
    box->addWidget(theme_);
    auto* group = new QGroupBox("Color Schemes", this);
    auto* gl = new QGridLayout(group);
    schemes_ = new QComboBox(group);
    schemes_->setObjectName(QString::number(COL_SCHEMES));
    gl->addWidget(schemes_, 0, 0, 1, 2);
    auto* save = new QPushButton("Save As", group);
    save->setObjectName(QString::number(COL_SAVE_AS));
    auto* remove = new QPushButton("Delete", group);
    remove->setObjectName(QString::number(COL_DELETE));
    gl->addWidget(save, 1, 0);
    gl->addWidget(remove, 1, 1);
    box->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    // OK and Cancel are named "1" and "2", so button(1) and button(2) find them.
    ok->setObjectName("1");
    QPushButton* applyb = buttons->addButton("Apply", QDialogButtonBox::ApplyRole);
    applyb->setObjectName(QString::number(COL_APPLY));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("2");
    box->addWidget(buttons);

    if (!themes_) current_colours.button_theme = false;
    theme_->setEnabled(themes_);
    // Saved schemes are the subkeys found here. Names over 99 characters are passed over, the same
    // limit that scheme_name_dialog sets on new ones.
    for (const std::string& n : ks_subkey_names(ks_root::current_user, "Software\\TALVEX\\Color"))
        if (n.size() <= 99) add_scheme(q_text(n));
    add_scheme("*Default Scheme");
    add_scheme("*Current Windows Scheme");
    if (full_colour) {
        add_scheme("*Scheme 1");
        add_scheme("*Scheme 2");
    }
    // Makes sure the scheme being edited is in the list even if it was never saved, so that there
    // is an entry to select.
    add_scheme(q_text(scheme_));
    schemes_->setCurrentIndex(find_prefix(q_text(scheme_)));
    theme_follows();
    remove->setEnabled(false);
    applied_ = false;

    // Connected after the first theme_follows(), so setting up the box does not fire it. The
    // nested theme_follows() ends by itself, because setChecked() with an unchanged value emits
    // nothing.
    connect(theme_, &QCheckBox::toggled, this, [this](bool on) {
        current_colours.button_theme = on;
        theme_follows();
    });
    // activated comes only from the user's choice, not from setCurrentIndex(), so pick_scheme()
    // can move the selection without being called again.
    connect(schemes_, &QComboBox::activated, this, [this](int i) { pick_scheme(schemes_->itemText(i)); });
    connect(save, &QPushButton::clicked, this, [this] { save_as(); });
    connect(remove, &QPushButton::clicked, this, [this] { remove_scheme(); });
    connect(applyb, &QPushButton::clicked, this, [this] { apply(); });
    connect(ok, &QPushButton::clicked, this, &colour_dialog::accept);
    connect(cancel, &QPushButton::clicked, this, &colour_dialog::reject);
}

colour_swatch* colour_dialog::swatch(int id) const { return findChild<colour_swatch*>(QString::number(id)); }
QPushButton* colour_dialog::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// Ignores case and returns the first entry that starts with the name, which may be a longer one:
// "Blue" also finds "Blue Night".
int colour_dialog::find_prefix(const QString& name) const {
    for (int i = 0; i < schemes_->count(); ++i)
        if (schemes_->itemText(i).startsWith(name, Qt::CaseInsensitive)) return i;
    return -1;
}

// Adds a name in sorted place unless an entry begins with it.
void colour_dialog::add_scheme(const QString& name) {
    if (find_prefix(name) >= 0) return;
    int at = 0;
    while (at < schemes_->count() && schemes_->itemText(at).compare(name, Qt::CaseInsensitive) < 0) ++at;
    schemes_->insertItem(at, name);
}

void colour_dialog::theme_follows() {
    theme_->setChecked(current_colours.button_theme);
    // With themed buttons on, the button background and both default button colours cannot be
    // edited; the normal button's text colour still can.
    for (int id : {1065, 1064, 1066}) swatch(id)->setEnabled(!current_colours.button_theme);
    for (auto* w : findChildren<colour_swatch*>()) w->update();
}

// Loads the scheme into the live colours even when the name is not in the list; only the selection
// then stays where it was.
void colour_dialog::pick_scheme(const QString& name) {
    int i = schemes_->findText(name, Qt::MatchFixedString);
    if (i >= 0) schemes_->setCurrentIndex(i);
    std::string n = tvx_text(name);
    // The scheme being edited cannot be deleted, nor can a protected one.
    button(COL_DELETE)->setEnabled(!protected_scheme(n) && strcasecmp(n.c_str(), scheme_.c_str()) != 0);
    button(COL_SAVE_AS)->setEnabled(true);
    if (!builtin_scheme(n, current_colours)) {
        colour_scheme saved;
        saved.load(strcasecmp(n.c_str(), "Default") == 0 ? std::string() : n);
    }
    if (!themes_) current_colours.button_theme = false;
    theme_follows();
    update();
}

void colour_dialog::save_as() {
    std::string name = tvx_text(schemes_->currentText());
    // A protected name is not offered as the suggestion. The answer is tested again below, because
    // the user may type one.
    if (protected_scheme(name)) name = "Custom Scheme";
    if (!scheme_name_asker(this, name)) return;
    if (protected_scheme(name)) {
        dialog_box("Scheme Save AS", "Can't overwrite predefined color schemes!", box_kind::warning);
        return;
    }
    add_scheme(q_text(name));
    int i = schemes_->findText(q_text(name), Qt::MatchFixedString);
    // If add_scheme() left the name out because a longer entry begins with it, that longer entry
    // is selected instead.
    schemes_->setCurrentIndex(i >= 0 ? i : find_prefix(q_text(name)));
    colour_scheme().save(name);
}

void colour_dialog::remove_scheme() {
    int i = schemes_->currentIndex();
    if (i < 0) return;
    // The name must be read before the entry goes, since the index then belongs to another entry
    // or to none.
    std::string name = tvx_text(schemes_->itemText(i));
    schemes_->removeItem(i);
    delete_scheme(name);
}

void colour_dialog::apply() {
    // This copy is what reject() returns to. Each Apply replaces it, so only the latest one
    // counts.
    working_.from_current();
    applied_ = true;
    gui_colours_reset(1);
}

void colour_dialog::accept() {
    gui_colours_reset(1);
    QDialog::accept();
}

// Changes made after the last Apply are dropped: apply red, pick blue, cancel, and red stays.
// Without an Apply the dialog restores nothing itself and leaves that to its caller.
void colour_dialog::reject() {
    if (!applied_) {
        QDialog::reject();
        return;
    }
    // After an Apply the applied colours stay, and the caller is told to save them.
    working_.apply();
    gui_colours_reset(1);
    QDialog::accept();
}

void run_colour_settings(int mode, const std::string& data_area, QWidget* parent) {
    // Must be created before the dialog, whose swatches change the live colours directly; it is
    // what undoes them after a plain cancel.
    colour_scheme before;
    colour_dialog d(mode, data_area, parent);
    if (d.exec() == QDialog::Accepted) {
        if (mode == 1) colour_scheme().save("");
        else if (!data_area.empty()) colour_scheme().save(data_area);
    } else {
        before.apply();
        gui_colours_reset(1);
    }
}

// ---- the scheme's name

scheme_name_dialog::scheme_name_dialog(std::string* name, QWidget* parent) : QDialog(parent), name_(name) {
    setWindowTitle("Save Scheme As");
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel("Save current color scheme as:", this));
    edit_ = new QLineEdit(q_text(*name), this);
    edit_->setObjectName(QString::number(COL_SCHEME_NAME));
    box->addWidget(edit_);
    box->addWidget(ok_cancel_buttons(this));
}

void scheme_name_dialog::accept() {
    // Cut to 99 first and trimmed afterwards, so a cut that falls just behind a space leaves no
    // trailing space. Leading spaces are kept.
    std::string text = tvx_text(edit_->text()).substr(0, 99);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A name of nothing but spaces ends up here: the warning is shown, the dialog stays open and
    // the caller's string is unchanged.
    if (text.empty()) {
        dialog_box("Scheme Save As", "Scheme name not valid", box_kind::warning);
        return;
    }
    *name_ = text;
    QDialog::accept();
}
