// The browser view and the backdrop: which paths go to the browser, when the view shows, and
// real local pages in the web engine and in the plain fallback.
#include "shell/browser.h"

#include "screen/gui/qt_gui.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(backdrop_rule, web_addresses_and_picture_files) {
    struct {
        const char* path;
        bool web;
    } cases[] = {
        {"c:/pictures/logo.bmp", false},      // a drive letter's colon
        {"/srv/pictures/logo.jpg", false},
        {"pictures\\sea.PNG", false},
        {"logo.gif", false},
        {"/srv/site/index.htm", true},        // htm, html, asp, jsp extensions
        {"/srv/site/index.HTML", true},
        {"page.aspx", true},
        {"page.jsp", true},
        {"/srv/site/readme", true},           // no extension in the last component
        {"/srv/pictures.d/logo", true},
        {".profile", true},                   // the dot is the first character
        {"www.example.com", true},            // two dots in the last component
        {"http://example.com/logo.bmp", true},
        {"file:/srv/logo.bmp", true},         // a colon not in second place
        {"c:/a:b.bmp", true},
        {"", true},
    };
    for (auto& c : cases) EXPECT_EQ(is_web_address(c.path), c.web) << c.path;
}

// A web control that only records what it was asked.
class fake_view : public html_view {
public:
    explicit fake_view(QWidget* parent) : widget_(new QWidget(parent)) {}
    ~fake_view() override { delete widget_; }
    QWidget* widget() override { return widget_; }
    void navigate(const QString& url) override {
        url_ = url;
        navigated.push_back(url.toStdString());
    }
    QString location() const override { return url_; }
    void back() override { ++backs; }
    void forward() override {}
    void reload() override {}
    void stop() override {}
    QString title() const override { return ""; }
    void page_text(std::function<void(const QString&)> done) override { done(""); }
    static inline std::vector<std::string> navigated;
    static inline int backs = 0;

private:
    QWidget* widget_;
    QString url_;
};

class browser : public qt_window_test {
protected:
    void SetUp() override {
        start_backend();
        browser_attach(gui);
        visible_trees = 1;
        fake_view::navigated.clear();
        browser_navigations = 0;
    }
    void TearDown() override {
        browser_detach();
        html_view_factory = make_web_engine_view;
        visible_trees = 0;
        qt_window_test::TearDown();
    }
    void use_fake() {
        html_view_factory = [](QWidget* parent) { return std::unique_ptr<html_view>(new fake_view(parent)); };
    }
    // Lets queued events run (terminal windows coming and going are noticed after them).
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Waits (at most half a minute) for a condition that the page's loading makes true.
    template <class F>
    static bool wait_for(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 30000) QTest::qWait(20);
        return done();
    }
};

TEST_F(browser, the_same_address_twice_navigates_once) {
    use_fake();
    browse_url("http://example.com/");
    browse_url("http://example.com/");
    ASSERT_NE(html_view_obj, nullptr);
    EXPECT_EQ(fake_view::navigated, std::vector<std::string>{"http://example.com/"});
    EXPECT_FALSE(html_view_obj->hidden());
    EXPECT_EQ(html_view_obj->refocus_ticks(), 6);
    EXPECT_EQ(last_url, "http://example.com/");
    ASSERT_NE(html_view_obj->dummy(), nullptr);
    EXPECT_EQ(html_view_obj->dummy()->windowTitle(), "Dummy");
}

TEST_F(browser, a_terminal_on_screen_keeps_the_browser_hidden_until_it_goes) {
    use_fake();
    w = win_create_at(nullptr, 0, 5, 20, 0, 0);
    gui_win_show(w, "Menu", 1);
    settle();
    ASSERT_EQ(terminals_on_screen(), 1);
    set_backdrop("www.example.com");
    ASSERT_NE(html_view_obj, nullptr);
    EXPECT_TRUE(html_view_obj->hidden());
    EXPECT_FALSE(html_view_obj->control()->widget()->isVisible());
    gui_win_destroy(w);
    win_delete(w);
    w = nullptr;
    settle();
    EXPECT_EQ(terminals_on_screen(), 0);
    EXPECT_FALSE(html_view_obj->hidden());
    EXPECT_TRUE(html_view_obj->control()->widget()->isVisible());
}

TEST_F(browser, without_a_visible_tree_nothing_shows) {
    use_fake();
    visible_trees = 0;
    browse_url("http://example.com/");
    ASSERT_NE(html_view_obj, nullptr);
    EXPECT_TRUE(html_view_obj->hidden());
}

TEST_F(browser, a_picture_path_loads_the_backdrop_and_destroys_the_browser) {
    use_fake();
    temp_dir dir;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    std::string pic = dir.str() + "/sea.png";
    ASSERT_TRUE(img.save(QString::fromStdString(pic)));
    browse_url("http://example.com/");
    ASSERT_NE(html_view_obj, nullptr);
    set_backdrop(pic);
    EXPECT_EQ(html_view_obj, nullptr);
    EXPECT_EQ(last_url, "");
    EXPECT_EQ(backdrop_path(), pic);
    EXPECT_NE(backdrop_picture(), nullptr);
    // The empty path hides the browser and clears the picture.
    browse_url("http://example.com/");
    set_backdrop("");
    EXPECT_EQ(backdrop_picture(), nullptr);
    EXPECT_EQ(backdrop_path(), "");
    EXPECT_EQ(html_view_obj, nullptr);
    QImage shot(gui->frame().mdi()->viewport()->size(), QImage::Format_RGB32);
    gui->frame().mdi()->viewport()->render(&shot);  // paints over the backdrop without a picture
}

TEST_F(browser, the_application_windows_go_behind_and_come_back) {
    use_fake();
    browse_url("http://example.com/");
    w = win_create_at(nullptr, 0, 5, 20, 0, 0);
    gui_win_show(w, "Menu", 1);
    gui_set_input_window(w, 0);
    settle();
    EXPECT_TRUE(html_view_obj->hidden());
    release_topmost();
    EXPECT_EQ(apps_hidden, 1);
    EXPECT_FALSE(html_view_obj->hidden());
    restore_topmost();
    EXPECT_EQ(apps_hidden, 0);
    EXPECT_TRUE(html_view_obj->hidden());  // the terminal is on screen: behind it again
}

TEST_F(browser, the_web_engine_loads_a_local_page) {
#if defined(__SANITIZE_ADDRESS__)
    // The toolkit's own checks of the engine's scene objects trip the sanitizer's type checks
    // in the application-wide key filter: the engine runs in the normal build only.
    GTEST_SKIP() << "web engine under the sanitizer";
#endif
    temp_dir dir;
    std::string page = dir.write("index.htm", "<html><head><title>Local page</title></head><body>Hello there</body></html>");
    browse_url(page);
    ASSERT_NE(html_view_obj, nullptr);
    html_view* v = html_view_obj->control();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->location(), QUrl::fromLocalFile(QString::fromStdString(page)).toString());
    ASSERT_TRUE(wait_for([&] { return v->title() == "Local page"; })) << v->title().toStdString();
    QString text;
    ASSERT_TRUE(wait_for([&] {
        v->page_text([&](const QString& t) { text = t; });
        QTest::qWait(20);
        return text.contains("Hello there");
    })) << text.toStdString();
}

TEST_F(browser, the_plain_fallback_loads_a_local_page) {
    html_view_factory = make_text_browser_view;
    temp_dir dir;
    std::string page = dir.write("index.html", "<html><head><title>Plain</title></head><body>Plain text</body></html>");
    browse_url(page);
    ASSERT_NE(html_view_obj, nullptr);
    html_view* v = html_view_obj->control();
    EXPECT_EQ(v->title(), "Plain");
    QString text;
    v->page_text([&](const QString& t) { text = t; });
    EXPECT_TRUE(text.contains("Plain text"));
}

}  // namespace

namespace {

TEST_F(browser, the_backdrop_picture_is_painted_centred_right_of_the_tree) {
    temp_dir dir;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    std::string pic = dir.str() + "/sea.png";
    ASSERT_TRUE(img.save(QString::fromStdString(pic)));
    set_backdrop(pic);
    QWidget* client = gui->frame().mdi()->viewport();
    QImage shot(client->size(), QImage::Format_RGB32);
    client->render(&shot);
    shot.save(QString(TVX_ARTIFACTS) + "/shell_backdrop.png");
    int W = client->width(), H = client->height();
    // The logo (410 by 109) a third of the free height down, the picture below it with the same
    // gap, both centred across.
    const int lw = 410, lh = 109;
    ASSERT_GE(W, lw);
    ASSERT_GE(H, lh + 30);
    int logo_top = (H - lh - 30) / 3, left = (W - 40) / 2, top = lh + 2 * logo_top;
    EXPECT_EQ(QColor(shot.pixel(left + 20, top + 15)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::white));
    // The logo's tile at its left.
    QColor tile(shot.pixel((W - lw) / 2 + 50, logo_top + 55));
    EXPECT_GT(tile.blue(), tile.red() + 60);
    // With a terminal window on screen nothing but the white background is painted.
    w = win_create_at(nullptr, 0, 3, 10, 0, 0);  // well away from the picture
    gui_win_show(w, "Small", 1);
    settle();
    client->render(&shot);
    EXPECT_EQ(QColor(shot.pixel(left + 20, top + 15)), QColor(Qt::white));
}

}  // namespace

namespace {

TEST_F(browser, a_terminal_hidden_and_shown_again_hides_and_shows_the_browser) {
    use_fake();
    w = win_create_at(nullptr, 0, 5, 20, 0, 0);
    gui_win_show(w, "Menu", 1);
    settle();
    browse_url("http://example.com/");
    ASSERT_TRUE(html_view_obj->hidden());
    gui_win_set_flags(w, 1, SW_HIDDEN);
    settle();
    EXPECT_EQ(terminals_on_screen(), 0);
    EXPECT_FALSE(html_view_obj->hidden());
    gui_win_set_flags(w, 2, SW_HIDDEN);  // mode 2 clears the flag: shown again
    settle();
    EXPECT_EQ(terminals_on_screen(), 1);
    EXPECT_TRUE(html_view_obj->hidden());
}

}  // namespace
