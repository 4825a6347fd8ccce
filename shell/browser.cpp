/*
 * Fills the main frame's MDI area with a web page or a picture while no terminal window is on
 * screen. set_backdrop passes a web address to browse_url, which makes the browser view on demand
 * and navigates it; another path is loaded as the picture that paint_backdrop draws. An event
 * filter on the viewport does the painting and layout and has browser_terminals_changed recount
 * the terminals, which hides or shows the view. browser_attach must run first, as it sets the_gui
 * and the_mdi; browser_detach clears them last. apps_hidden records that the user put the browser
 * in front.
 */
#include "shell/browser.h"

#include "screen/gui/images.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"

#include <QChildEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cctype>

int gui_flag_backdrop = 1;
int visible_trees = 0;
int apps_hidden = 0;
std::string last_url;
browser_view* html_view_obj = nullptr;
int browser_navigations = 0;
std::function<int()> tree_right_edge;

namespace {

constexpr int REFOCUS_MS = 500;  // the refocus timer's tick

class web_engine_view : public html_view {
public:
    explicit web_engine_view(QWidget* parent) : view_(new QWebEngineView(parent)) {}
    ~web_engine_view() override { delete view_; }
    QWidget* widget() override { return view_; }
    void navigate(const QString& url) override { view_->setUrl(QUrl(url)); }
    QString location() const override { return view_->url().toString(); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void reload() override { view_->reload(); }
    void stop() override { view_->stop(); }
    QString title() const override { return view_->title(); }
    // The engine delivers the text asynchronously, so done may run after this call has returned;
    // the text browser's version calls it before returning.
    void page_text(std::function<void(const QString&)> done) override {
        view_->page()->toPlainText([done](const QString& text) { done(text); });
    }

private:
    // The viewport is the widget's parent and may delete it first. The QPointer is then null and
    // the delete in the destructor does nothing; the text browser's view relies on the same.
    QPointer<QWebEngineView> view_;
};

// Local pages only: what a plain rich-text browser can show.
class text_browser_view : public html_view {
public:
    explicit text_browser_view(QWidget* parent) : view_(new QTextBrowser(parent)) { view_->setOpenLinks(true); }
    ~text_browser_view() override { delete view_; }
    QWidget* widget() override { return view_; }
    void navigate(const QString& url) override { view_->setSource(QUrl(url)); }
    QString location() const override { return view_->source().toString(); }
    void back() override { view_->backward(); }
    void forward() override { view_->forward(); }
    void reload() override { view_->reload(); }
    void stop() override {}
    QString title() const override { return view_->documentTitle(); }
    void page_text(std::function<void(const QString&)> done) override { done(view_->toPlainText()); }

private:
    QPointer<QTextBrowser> view_;
};

qt_gui* the_gui = nullptr;
QPointer<QMdiArea> the_mdi;
QObject* the_filter = nullptr;
std::string backdrop;
void* backdrop_pic = nullptr;
// The count at the last check, which browser_terminals_changed compares with the new one.
int terminals_seen = 0;
bool logo_loaded = false;
QPixmap* logo = nullptr;  // made on the first paint: the toolkit exists by then

std::string lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, hence the cast for characters
    // above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int client_width() { return the_mdi ? the_mdi->viewport()->width() : 0; }
int client_height() { return the_mdi ? the_mdi->viewport()->height() : 0; }
// 0 when no tree has set the function or when it reports a negative edge.
int left_edge() { return tree_right_edge ? std::max(0, tree_right_edge()) : 0; }

// Paints the logo and the backdrop picture centred right of the tree, while no terminal
// window is on screen.
void paint_backdrop(QPainter& p, const QRect& area) {
    p.fillRect(area, Qt::white);
    if (!gui_flag_backdrop || !visible_trees) return;
    // While an address is in use the area stays plain white, even when the view itself is hidden.
    if (html_view_obj && !last_url.empty()) return;
    // The logo is tried once: a null result is not tried again until browser_detach resets the
    // flag.
    if (!logo_loaded && the_gui) {
        logo_loaded = true;
        QPixmap bits = the_gui->graphics().dib_from_resource(BMP_LOGO, nullptr);
        if (!bits.isNull()) logo = new QPixmap(bits);
    }
    if (terminals_on_screen() > 0 || (!logo && !backdrop_pic)) return;
    int W = client_width(), H = client_height(), T = left_edge();
    int lw = logo ? logo->width() : 0, lh = logo ? logo->height() : 0;
    int pw = 0, ph = 0;
    if (backdrop_pic && the_gui) the_gui->graphics().picture_size(backdrop_pic, pw, ph);
    // A picture too wide for the space beside the tree, or too high to fit together with the logo,
    // is left out and the logo is placed as if alone.
    if ((W - T - pw) / 2 < 0 || H - lh - ph < 0) pw = ph = 0;
    int logo_top = 0;
    if ((W - T - lw) / 2 >= 0) {
        int left = T + (W - T - lw) / 2;
        // The free height is split into three equal gaps. With H 600, a logo of 100 and a picture
        // of 200, logo_top is 100 and the picture starts at 100 + 2 * 100 = 300, leaving 100 below
        // it. Without a picture the logo is centred, at 250.
        logo_top = std::max(0, pw ? (H - lh - ph) / 3 : (H - lh) / 2);
        QRect r(left, logo_top, lw, lh);
        if (logo && r.intersects(area)) p.drawPixmap(r.topLeft(), *logo);
    }
    if (pw > 0 && (W - T - pw) / 2 >= 0) {
        QRect r(T + (W - T - pw) / 2, lh + 2 * logo_top, pw, ph);
        if (r.intersects(area)) the_gui->graphics().picture_draw(p, QRect(0, 0, W, H), backdrop_pic, &r, true, false);
    }
}

// Watches the MDI area: paints the backdrop, lays the browser out when the area changes size,
// and notices terminal windows coming and going.
class mdi_filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!the_mdi) return false;
        if (target == the_mdi->viewport()) {
            switch (event->type()) {
            case QEvent::Paint: {
                QPainter p(the_mdi->viewport());
                paint_backdrop(p, static_cast<QPaintEvent*>(event)->rect());
                // Consumes the event, so the viewport's own painting does not cover the backdrop.
                return true;
            }
            case QEvent::Resize:
                if (gui_flag_backdrop && html_view_obj) html_view_obj->layout();
                break;
            case QEvent::ChildAdded:
                // Terminal frames shown and hidden are noticed too.
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                    child->installEventFilter(this);
                // Qt sends ChildAdded while the child may still be under construction, so the
                // count waits until control is back in the event loop.
                QTimer::singleShot(0, [] { browser_terminals_changed(); });
                break;
            case QEvent::ChildRemoved:
                QTimer::singleShot(0, [] { browser_terminals_changed(); });
                break;
            default:
                break;
            }
        } else if (html_view_obj && html_view_obj->control() && event->type() == QEvent::MouseButtonPress) {
            html_view_obj->mouse_activate();
        } else if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
                   !(html_view_obj && html_view_obj->control() && target == html_view_obj->control()->widget())) {
            // The browser widget's own showing and hiding is excluded above, since it does not
            // change the number of terminals.
            QTimer::singleShot(0, [] { browser_terminals_changed(); });
        }
        return false;
    }
};

}  // namespace

std::function<std::unique_ptr<html_view>(QWidget*)> html_view_factory = make_web_engine_view;

std::unique_ptr<html_view> make_web_engine_view(QWidget* parent) { return std::make_unique<web_engine_view>(parent); }
std::unique_ptr<html_view> make_text_browser_view(QWidget* parent) {
    return std::make_unique<text_browser_view>(parent);
}

QString browser_url(const std::string& address) {
    QString a = q_text(address);
    QUrl url(a);
    // A scheme of one letter is a drive, as in "C:/x", and not an address.
    if (url.scheme().size() > 1) return url.toString();
    if (a.startsWith('/')) return QUrl::fromLocalFile(a).toString();
    // A relative path that exists becomes a file address, and otherwise it is taken as a host and
    // gets the http scheme. A bare word without slash or dot is returned as it stands.
    if (a.contains('/') || a.contains('.')) {
        QFileInfo local(a);
        if (local.exists()) return QUrl::fromLocalFile(local.absoluteFilePath()).toString();
        return "http://" + a;
    }
    return a;
}

bool is_web_address(const std::string& path) {
    size_t colon = path.find(':');
    while (colon != std::string::npos) {
        // A colon at index 1 follows a drive letter and says nothing; one anywhere else marks an
        // address.
        if (colon != 1) return true;
        colon = path.find(':', colon + 1);
    }
    size_t last = path.find_last_of("./\\");
    // Without an extension in its last component the path counts as an address. The empty path
    // does too, which set_backdrop relies on.
    if (last == std::string::npos || last == 0 || path[last] != '.') return true;
    std::string ext = lower(path.substr(last + 1, 99));
    // Only the start of the extension is compared, so "htm" and "html" both match.
    if (ext.compare(0, 2, "ht") == 0 || ext.compare(0, 3, "asp") == 0 || ext.compare(0, 3, "jsp") == 0) return true;
    std::string before = path.substr(0, last);
    size_t slash = before.find_last_of("/\\");
    std::string component = slash == std::string::npos ? before : before.substr(slash + 1);
    // A second dot in the last component suggests a host name: "a.b.c" leaves "a.b" and is an
    // address, while "c:\pic.bmp" leaves "pic" and is a picture.
    return component.find('.') != std::string::npos;
}

int terminals_on_screen() {
    if (!the_mdi) return 0;
    int n = 0;
    // The terminal window class has no meta-object of its own: told apart by its C++ type.
    for (QWidget* child : the_mdi->viewport()->findChildren<QWidget*>()) {
        auto* t = dynamic_cast<term_window*>(child);
        if (!t) continue;
        QWidget* outer = t->frame ? static_cast<QWidget*>(t->frame) : t;
        // isVisibleTo ignores whether the main window itself is shown, so a hidden main window
        // does not bring the count to 0.
        if (outer->isVisibleTo(the_mdi->window()) && !outer->isMinimized()) ++n;
    }
    return n;
}

void browser_terminals_changed() {
    int now = terminals_on_screen();
    int before = terminals_seen;
    // Updated even without a view, so that one made later is compared with the right count.
    terminals_seen = now;
    if (!html_view_obj) return;
    // Only the steps between none and some matter: 0 to 2 hides the view, 2 to 1 does nothing, 1
    // to 0 asks for it again. With apps_hidden set the user has the browser in front, so a new
    // terminal does not hide it.
    if (before == 0 && now > 0 && !apps_hidden) html_view_obj->hide_view();
    if (before > 0 && now == 0) html_view_obj->show_view(1, 1);
    if (the_mdi) the_mdi->viewport()->update();
}

bool focus_current() {
    scr_window* w = scr_input_window;
    if (!the_gui || !w || !w->term) return false;
    term_window* t = the_gui->term_of(w);
    // Activating a subwindow can move the focus by itself, so it comes before the focus is set.
    if (t->frame && the_mdi) the_mdi->setActiveSubWindow(t->frame);
    if (w->focus && w->focus->control)
        the_gui->control_of(w->focus)->setFocus();
    else
        t->setFocus();
    return true;
}

// Registers itself as the current view, which is why browse_url need not store the pointer it
// creates.
browser_view::browser_view(QMdiArea* mdi) : mdi_(mdi) { html_view_obj = this; }

browser_view::~browser_view() {
    // Cleared before the widgets go, so the event filter finds no half-destroyed view when their
    // deletion raises events.
    if (html_view_obj == this) html_view_obj = nullptr;
    delete timer_;
    view_.reset();
    if (dummy_) {
        if (mdi_) mdi_->removeSubWindow(dummy_);
        delete dummy_;
    }
}

void browser_view::create_view() {
    if (created_ || !mdi_) return;
    QWidget* client = mdi_->viewport();
    view_ = html_view_factory(client);
    // On failure created_ stays false: callers test it, and the next call tries again.
    if (!view_ || !view_->widget()) return;
    QWidget* w = view_->widget();
    w->hide();
    // Leaves two pixels beside the tree: with its edge at 200 in an area 800 wide, the view starts
    // at 202 and is 598 wide. The width is held at 0 when the tree covers the whole area.
    int left = left_edge() ? left_edge() + 2 : 0;
    w->setGeometry(left, 0, std::max(0, client->width() - left), client->height());
    w->lower();
    if (the_filter) w->installEventFilter(the_filter);
    created_ = true;
    hidden_ = true;
    // browse_url creates the view before it calls show_view, which then sees it as existing. This
    // flag still marks that first show, so it starts no refocus.
    just_created_ = true;
    timer_ = new QTimer;
    timer_->setInterval(REFOCUS_MS);
    QObject::connect(timer_, &QTimer::timeout, [this] {
        // The last tick stops the timer but still moves the focus: two ticks pull it back twice,
        // after 500 and 1000 ms.
        if (--refocus_ticks_ <= 0) {
            refocus_ticks_ = 0;
            timer_->stop();
        }
        if (created_) focus_current();
    });
    dummy_ = new QMdiSubWindow;
    dummy_->setWindowTitle("Dummy");
    // Closing must not free the subwindow, since the destructor deletes it.
    dummy_->setAttribute(Qt::WA_DeleteOnClose, false);
    mdi_->addSubWindow(dummy_);
    dummy_->hide();
}

void browser_view::start_refocus(int ticks) {
    if (!timer_) return;
    // Replaces the ticks still left and does not add to them.
    refocus_ticks_ = ticks;
    timer_->start();
}

void browser_view::show_view(int show, int refresh) {
    if (!hidden_ || last_url.empty() || !gui_flag_backdrop || visible_trees < 1 || terminals_on_screen() > 0) return;
    // With show 0 the request is only noted as pending; no control is made.
    if (!show) {
        show_pending_ = true;
        return;
    }
    show_pending_ = false;
    // Read before create_view, which sets created_.
    bool existed = created_;
    create_view();
    if (!created_) return;
    hidden_ = false;
    view_->widget()->show();
    // A refreshing show of a page that was there before: the engine's cache decides whether the
    // page has expired; the focus is pulled back for a second.
    if (refresh && existed && !just_created_) start_refocus(2);
    just_created_ = false;
}

void browser_view::hide_view() {
    if (!created_ || hidden_) return;
    hidden_ = true;
    show_pending_ = false;
    view_->widget()->hide();
    if (timer_) timer_->stop();
}

void browser_view::layout() {
    if (!created_ || !view_ || !mdi_) return;
    QWidget* client = mdi_->viewport();
    int left = left_edge() ? left_edge() + 2 : 0;
    QWidget* w = view_->widget();
    w->setGeometry(left, 0, std::max(0, client->width() - left - 2), client->height());
    // A hidden view gets the new geometry as well, so it is in place when shown later.
    if (!hidden_) w->show();
}

void browser_view::mouse_activate() {
    // Otherwise the next tick would take the focus away from the page the user has just clicked.
    if (timer_) timer_->stop();
    if (terminals_on_screen() > 0) release_topmost();
    if (dummy_ && mdi_) mdi_->setActiveSubWindow(dummy_);
}

void browser_attach(qt_gui* gui) {
    the_gui = gui;
    the_mdi = gui ? gui->frame().mdi() : nullptr;
    if (!the_mdi) return;
    // Deleting a filter object also uninstalls it, so attaching again does not leave two at work.
    delete the_filter;
    the_filter = new mdi_filter;
    the_mdi->viewport()->installEventFilter(the_filter);
    terminals_seen = terminals_on_screen();
}

void browser_detach() {
    destroy_browser_view();
    if (the_mdi && the_filter) the_mdi->viewport()->removeEventFilter(the_filter);
    delete the_filter;
    the_filter = nullptr;
    // Must precede the clearing of the_gui, through which the picture is released.
    if (backdrop_pic && the_gui) the_gui->picture_release(backdrop_pic);
    backdrop_pic = nullptr;
    backdrop.clear();
    the_gui = nullptr;
    the_mdi = nullptr;
    logo_loaded = false;
    delete logo;
    logo = nullptr;
    apps_hidden = 0;
    terminals_seen = 0;
}

qt_gui* browser_gui() { return the_gui; }

void browse_url(const std::string& address) {
    // Giving the same address again neither reloads the page nor moves the focus.
    // destroy_browser_view clears last_url, after which it loads anew.
    if (address == last_url) return;
    // Set before show_view, which refuses to show anything while the address is empty.
    last_url = address;
    if (!html_view_obj) {
        if (address.empty() || !the_mdi) return;
        auto* v = new browser_view(the_mdi);
        v->create_view();
    }
    browser_view* v = html_view_obj;
    if (address.empty()) {
        v->hide_view();
        return;
    }
    // This may decline, for instance while terminals are on screen; the navigation below goes
    // ahead and the page loads in the hidden view.
    v->show_view(1, 1);
    html_view* control = v->control();
    if (control) {
        QString url = browser_url(address);
        if (control->location() != url) {
            control->navigate(url);
            ++browser_navigations;
            // Six ticks, three seconds, during which a loading page cannot keep the focus from the
            // program's input.
            v->start_refocus(6);
        }
    }
}

void destroy_browser_view() {
    delete html_view_obj;
    html_view_obj = nullptr;
    last_url.clear();
}

void set_backdrop(const std::string& path) {
    if (is_web_address(path)) {
        browse_url(path);
        // The empty path goes on from here: browse_url has hidden the view, and the code below
        // drops the picture and destroys the view.
        if (!path.empty()) return;
    }
    backdrop = path;
    void* previous = backdrop_pic;
    backdrop_pic = path.empty() || !the_gui ? nullptr : the_gui->picture_load(path.c_str());
    if (previous && the_gui) the_gui->picture_release(previous);
    // Also clears last_url, without which paint_backdrop would go on leaving the area white.
    if (html_view_obj) destroy_browser_view();
    if (gui_flag_backdrop && the_mdi) the_mdi->viewport()->update();
}

const std::string& backdrop_path() { return backdrop; }
const void* backdrop_picture() { return backdrop_pic; }

// Skips the conditions of show_view: the view appears even with terminals on screen or without an
// address.
void browser_view::bring_front() {
    create_view();
    if (!created_) return;
    hidden_ = false;
    show_pending_ = false;
    view_->widget()->show();
    view_->widget()->raise();
    view_->widget()->setFocus();
}

void browser_view::send_back() {
    if (!created_) return;
    // With terminals on screen the view is hidden, as show_view would not show it then; otherwise
    // it stays visible at the bottom of the stack.
    if (terminals_on_screen() > 0)
        hide_view();
    else
        view_->widget()->lower();
}

void release_topmost() {
    // Set even when there is no view, so the state holds for the commands that test it.
    apps_hidden = 1;
    if (html_view_obj) html_view_obj->bring_front();
}

void restore_topmost() {
    apps_hidden = 0;
    if (html_view_obj) html_view_obj->send_back();
    // Comes last because bring_front had given the focus to the page.
    focus_current();
}
