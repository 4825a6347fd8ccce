// The Export to Excel wizard played page by page under the offscreen platform: a basic report
// laid out through every step writes the golden final text file and sends the golden command
// sequence; a full report gets its columns picked from the section tree and finishes.
#include "shell/viewer/export/wizard.h"
#include "viewer/common/channel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>

// TVX_TEST_DATA is this folder; the fixtures and golden files are the export tests' own.
#undef TVX_TEST_DATA
#define TVX_TEST_DATA TVX_EXPORT_DATA
#include "tests/viewer/export/export_fixture.h"
#include "tests/viewer/export/recording_sink.h"

namespace {

// Plays one step for every page the wizard shows, in order; each step ends by pressing the
// button that closes its page.
class page_script {
public:
    using step = std::function<void(wizard_page*)>;
    explicit page_script(std::deque<step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    std::vector<std::string> titles;  // the window title of each page shown
    size_t left() const { return steps_.size(); }

private:
    void poll() {
        auto* page = dynamic_cast<wizard_page*>(QApplication::activeModalWidget());
        if (!page || !page->isVisible()) return;
        if (steps_.empty()) {
            // A page the script did not expect: noted and cancelled, so that the run ends.
            titles.push_back("unexpected: " + page->windowTitle().toStdString());
            page->reject();
            return;
        }
        step s = steps_.front();
        steps_.pop_front();
        titles.push_back(page->windowTitle().toStdString());
        s(page);
    }
    std::deque<step> steps_;
    QTimer timer_;
};

template <class T>
T* find(QWidget* page, const char* name) {
    T* w = page->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}
void press(QWidget* page, const char* name) {
    if (auto* b = find<QPushButton>(page, name)) QTest::mouseClick(b, Qt::LeftButton);
}

// The page moves of a page that shows one report page at a time, over the report's two pages:
// none goes past either end, and the page shown at the end is the first.
template <class Page>
void move_over_two_pages(Page* page) {
    struct {
        const char* button;
        int shown;
    } moves[] = {{"last_page", 2}, {"next_page", 2}, {"prev_page", 1}, {"prev_page", 1},
                 {"next_page", 2}, {"first_page", 1}};
    for (auto& m : moves) {
        press(page, m.button);
        EXPECT_EQ(page->shown_page, m.shown) << m.button;
    }
}

// The basic report laid out through every step: the whole report, no template, the first
// heading line, breaks made in the order 6, 24, 19, the lines holding "A12" left out, the
// customer line merged into the rows, the code column as text; Finish on step 8.
std::deque<page_script::step> basic_steps() {
    return {
        [](wizard_page* p) {  // step 1: the whole report
            EXPECT_TRUE(find<QRadioButton>(p, "range")->isChecked());
            EXPECT_EQ(find<QLineEdit>(p, "to")->text(), "2");
            find<QRadioButton>(p, "all")->setChecked(true);
            press(p, "next");
        },
        [](wizard_page* p) {  // step 2: no template saved yet
            EXPECT_TRUE(find<QRadioButton>(p, "new")->isChecked());
            EXPECT_FALSE(find<QRadioButton>(p, "new")->isEnabled());
            press(p, "next");
        },
        [](wizard_page* p) {  // step 3: the first heading line
            find<QCheckBox>(p, "heading_check0")->click();
            press(p, "next");
        },
        [](wizard_page* p) {  // step 4: breaks made in the order 6, 24, 19
            auto* page = static_cast<column_breaks_page*>(p);
            break_ruler* ru = page->ruler;
            for (int c : {6, 24, 19})
                QTest::mouseClick(ru, Qt::LeftButton, {}, QPoint(ru->x_of(c) + static_cast<int>(ru->char_width / 2), 5));
            QTest::mouseClick(ru, Qt::LeftButton, {}, QPoint(ru->x_of(6) + 1, 5));  // a second click: no new break
            QImage shot = p->grab().toImage();
            std::filesystem::create_directories(TVX_ARTIFACTS);
            shot.save(QString(TVX_ARTIFACTS) + "/export_wizard_breaks.png");
            press(p, "next");
        },
        [](wizard_page* p) {  // step 5: leave out the lines holding "A12"
            for (int k = 0; k < 8; ++k) {
                auto* row = find<QLineEdit>(p, ("exclude_row" + std::to_string(k)).c_str());
                int at = row->text().indexOf("A12");
                if (at >= 0) {
                    row->setSelection(at, 3);
                    break;
                }
            }
            press(p, "exclude");
            EXPECT_TRUE(find<QLineEdit>(p, "exclude_row4")->property("excluded").toBool());
            move_over_two_pages(static_cast<exclude_lines_page*>(p));
            press(p, "next");
        },
        [](wizard_page* p) {  // step 6: the customer line merged into the rows
            move_over_two_pages(static_cast<merge_header_page*>(p));
            auto* text = find<QTextEdit>(p, "merge_text");
            QTextCursor c(text->document());
            c.setPosition(0);
            c.setPosition(9, QTextCursor::KeepAnchor);  // "Customer:"
            text->setTextCursor(c);
            press(p, "select");
            c.setPosition(10);
            c.setPosition(22, QTextCursor::KeepAnchor);  // "ACME Ltd" and its blanks
            text->setTextCursor(c);
            press(p, "add_column");
            press(p, "next");
        },
        [](wizard_page* p) {  // step 7: the code column as text
            EXPECT_EQ(find<QComboBox>(p, "column_name1")->currentText(), "Order  ");
            find<QComboBox>(p, "column_type4")->setCurrentIndex(1);
            press(p, "next");
        },
        [](wizard_page* p) {  // step 8
            EXPECT_FALSE(find<QPushButton>(p, "next")->isEnabled());
            EXPECT_TRUE(find<QCheckBox>(p, "options_selected")->isChecked());
            press(p, "finish");
        },
    };
}

QTreeWidgetItem* item(QTreeWidget* t, const char* name) {
    QList<QTreeWidgetItem*> found = t->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_FALSE(found.isEmpty()) << name;
    return found.isEmpty() ? nullptr : found.first();
}

// The full report: steps 1 and 2 passed; on step 3 Next without a column stays, then order_no,
// the whole line section and customer are added and customer is removed again; Finish on
// step 4.
std::deque<page_script::step> full_steps() {
    return {
        [](wizard_page* p) { press(p, "next"); },
        [](wizard_page* p) { press(p, "next"); },
        [](wizard_page* p) {
            auto* tree = find<QTreeWidget>(p, "sections");
            auto* list = find<QListWidget>(p, "columns");
            press(p, "next");  // nothing chosen yet: the page stays
            tree->setCurrentItem(item(tree, "order_no"));
            press(p, "add");
            tree->setCurrentItem(item(tree, "line"));  // a whole section
            press(p, "add");
            EXPECT_NE(item(tree, "line"), nullptr);  // the section stays in the tree
            tree->setCurrentItem(item(tree, "customer"));
            press(p, "add");
            ASSERT_EQ(list->count(), 5);
            EXPECT_EQ(list->item(0)->text(), "<order_no> <order> <report> ");
            list->setCurrentRow(4);  // customer goes back to its section
            press(p, "remove");
            EXPECT_EQ(list->count(), 4);
            EXPECT_EQ(list->currentRow(), 3);
            press(p, "next");
        },
        [](wizard_page* p) {
            EXPECT_TRUE(find<QRadioButton>(p, "per_line")->isChecked());
            press(p, "finish");
        },
    };
}

struct stub_engine;

}  // namespace

class wizard_run : public export_run {
protected:
    void SetUp() override {
        export_run::SetUp();
        viewer_hooks_installed.page_box_text = [] { return std::string("1"); };  // the page on display
    }
    // Engine mode, with the basic report (or the full one) opened and its model cleared, and
    // the engine's side of its channel opened.
    void open_for_engine(bool full, stub_engine& engine);
};

TEST_F(wizard_run, basic_report_through_every_step_writes_the_final_text_file) {
    open_basic();
    basic_export& m = the_export.basic;
    m.reset();
    m.first_page = m.last_page = 0;
    page_script script(basic_steps());
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 1), result_finish);
    EXPECT_EQ(script.left(), 0u);
    ASSERT_EQ(script.titles.size(), 8u);
    EXPECT_EQ(script.titles[6], "Select Column Definition");
    EXPECT_EQ(m.breaks, (std::vector<std::string>{"6", "24", "19"}));
    expect_golden(m.final_text, "orders_final.txt");
    // "Save the template ?" was asked on Finish and answered No.
    EXPECT_NE(std::find(messages_seen().texts.begin(), messages_seen().texts.end(), "Save the template ?"),
              messages_seen().texts.end());

    recording_sink::log log;
    the_export.make_sink = [&log] { return std::make_unique<recording_sink>(log); };
    ASSERT_EQ(the_export.start(1), 0);
    while (the_export.state != 0) std::this_thread::yield();
    EXPECT_EQ(the_export.tick(), 0);
    expect_golden_text(log.text(), "orders_basic_sink.log");
}

TEST_F(wizard_run, full_report_picks_columns_from_the_tree_and_finishes) {
    open_full();
    full_export& m = the_export.full;
    m.reset();
    page_script script(full_steps());
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 0), result_finish);
    EXPECT_EQ(script.left(), 0u);
    ASSERT_EQ(m.selected.size(), 4);
    EXPECT_EQ(column_path_text(*m.selected.get(3)), "<code><line><order><report>");
    EXPECT_NE(std::find(messages_seen().texts.begin(), messages_seen().texts.end(), "Please select columns."),
              messages_seen().texts.end());
    expect_golden(m.data_file, "orders_full_wizard_data.txt");
}

TEST_F(wizard_run, page_range_checks_of_step_one) {
    open_basic();
    the_view.run.page_count = 12;
    basic_export& m = the_export.basic;
    m.reset();
    struct {
        const char* from;
        const char* to;
        bool message;
        int result;
    } cases[] = {
        {"5", "4", true, result_cancel}, {"1", "13", true, result_cancel}, {"0", "3", false, result_cancel},
        {"3", "0", false, result_cancel}, {"2", "7", false, result_next},
    };
    for (const auto& c : cases) {
        select_pages_page p(nullptr, m, 1);
        p.refresh();
        EXPECT_TRUE(p.range->isChecked());
        EXPECT_EQ(p.to->text(), "12");
        messages_seen().texts.clear();
        p.range->setChecked(true);
        p.from->setText(c.from);
        p.to->setText(c.to);
        QTest::mouseClick(p.next, Qt::LeftButton);
        EXPECT_EQ(p.result_code, c.result) << c.from << "-" << c.to;
        EXPECT_EQ(!messages_seen().texts.empty(), c.message) << c.from << "-" << c.to;
        if (c.message) {
            EXPECT_EQ(messages_seen().texts[0], "Please enter correct page range.");
        }
    }
    EXPECT_EQ(m.first_page, 2);
    EXPECT_EQ(m.last_page, 7);
    EXPECT_EQ(m.rebuild, 1);
}

TEST_F(wizard_run, saving_under_an_existing_name_and_answering_no_keeps_the_dialog) {
    open_basic();
    basic_export& m = the_export.basic;
    m.template_name = "t1";
    std::string msg;
    m.save_template(msg);
    ASSERT_EQ(msg, "");
    m.template_name.clear();
    save_template_dialog d(nullptr, m);
    EXPECT_EQ(d.name->text(), "new_Template");
    d.show();
    d.name->setText("t1");
    QTest::mouseClick(d.findChild<QPushButton*>("ok"), Qt::LeftButton);  // the hook answers No
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.name->text(), "t1");
    EXPECT_EQ(m.template_name, "");
    ASSERT_FALSE(messages_seen().texts.empty());
    EXPECT_EQ(messages_seen().texts.back(), "t1 already exists.\nDo you want to replace it ?");
}

namespace {

// Pages from..to of a report as the engine writes them into the file of its answer: the page
// elements without the report's head and end, the page markers between them kept.
std::string report_pages(const std::string& report, int from, int to) {
    size_t begin = report.find('\n', report.find("</report_info>")) + 1;
    const std::string body = report.substr(begin, report.rfind("</report>") - begin);
    std::string out;
    size_t at = 0;
    for (int page = 1;; ++page) {
        const size_t hard = body.find("<page/>", at), soft = body.find("<soft_page/>", at);
        const size_t cut = std::min(hard, soft);
        if (page >= from && page <= to) out += body.substr(at, cut == std::string::npos ? cut : cut - at);
        if (cut == std::string::npos) break;
        const size_t after = cut + (cut == hard ? 7 : 12);
        if (page >= from && page < to) out += body.substr(cut, after - cut);
        at = after;
    }
    return out;
}

// The engine's side of the viewer's channel: each request is taken, the viewer's request state
// at that moment noted, and answered with a file of the asked pages, or with `answer` when set.
struct stub_engine {
    engine_channel channel;
    std::vector<std::string> requests, files;
    std::vector<int> states;
    std::string answer;
    QTimer timer;

    void open(const std::string& xml, const std::string& folder) {
        std::string error;
        ASSERT_TRUE(channel.open(xml, error)) << error;
        the_view.channel_key = channel_key(channel.name());
        const std::string report = read_file(xml);
        QObject::connect(&timer, &QTimer::timeout, [this, report, folder] {
            std::string request, err;
            if (channel.take_request(request, err) != 1) return;
            requests.push_back(request);
            states.push_back(the_view.request_state);
            if (!answer.empty()) return void(channel.put_response(answer, err));
            const int from = std::atoi(channel_field(request, "FROMPAGE").c_str());
            const int to = std::atoi(channel_field(request, "TOPAGE").c_str());
            const std::string file = folder + "/engine" + std::to_string(requests.size()) + ".xml";
            std::ofstream(file, std::ios::binary) << report_pages(report, from, to);
            files.push_back(file);
            channel.put_response("FLAG=SEND;TMPFILE=" + file + ";FROMPAGE=" + std::to_string(from) +
                                     ";TOPAGE=" + std::to_string(to) + ";",
                                 err);
        });
        timer.start(20);
    }
    ~stub_engine() { channel.close(); }

    // The wizard asked once, for pages 1 to 2 in request state `state`, and left nothing outstanding.
    void expect_one_request(int state) const {
        EXPECT_EQ(requests, std::vector<std::string>{"FLAG=GET;FROMPAGE=1;TOPAGE=2;"});
        EXPECT_EQ(states, std::vector<int>{state});
        EXPECT_EQ(the_view.request_state, 0);
    }
};

}  // namespace

void wizard_run::open_for_engine(bool full, stub_engine& engine) {
    the_view.run.engine_mode = 1;
    if (full) open_full().reset();
    else open_basic().reset();
    engine.open(the_view.run.xml_path, dir.str());
}

namespace {

// Step 1 with every page chosen, finished there.
void finish_with_every_page(wizard_page* p) {
    find<QRadioButton>(p, "all")->setChecked(true);
    press(p, "finish");
}

}  // namespace

// In engine mode the wizard asks the engine for the chosen pages through the channel before
// the later steps, waits for them with the event loop running and builds the steps from the
// received file: the same final text file as from the report itself. Going back to step 2 and
// on again with the range unchanged asks nothing more.
TEST_F(wizard_run, engine_pages_for_the_later_steps_of_a_basic_report) {
    stub_engine engine;
    ASSERT_NO_FATAL_FAILURE(open_for_engine(false, engine));
    basic_export& m = the_export.basic;
    std::deque<page_script::step> steps = basic_steps();
    steps.insert(steps.begin() + 2, {[](wizard_page* p) { press(p, "back"); },  // step 3
                                     [](wizard_page* p) { press(p, "next"); }});  // step 2 again
    page_script script(steps);
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 1), result_finish);
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(script.titles.size(), 10u);
    engine.expect_one_request(request_basic_pages);
    ASSERT_EQ(engine.files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(engine.files[0]));  // the received file is used up
    expect_golden(m.final_text, "orders_final.txt");
}

TEST_F(wizard_run, engine_pages_for_the_later_steps_of_a_full_report) {
    stub_engine engine;
    ASSERT_NO_FATAL_FAILURE(open_for_engine(true, engine));
    full_export& m = the_export.full;
    page_script script(full_steps());
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 0), result_finish);
    EXPECT_EQ(script.left(), 0u);
    EXPECT_EQ(script.titles.size(), 4u);
    engine.expect_one_request(request_full_pages);
    expect_golden(m.data_file, "orders_full_wizard_data.txt");
}

// Finish on step 1 asks the engine for the chosen range as an export request and builds the
// export data from the received file.
TEST_F(wizard_run, engine_pages_for_a_finish_on_step_one) {
    stub_engine engine;
    ASSERT_NO_FATAL_FAILURE(open_for_engine(false, engine));
    basic_export& m = the_export.basic;
    page_script script({finish_with_every_page});
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 1), result_finish);
    EXPECT_EQ(script.titles.size(), 1u);
    engine.expect_one_request(request_basic_export);
    expect_golden(m.final_text, "orders_final_plain.txt");
}

// An answer without pages ends the wizard with a message and leaves no request outstanding.
TEST_F(wizard_run, an_engine_answer_without_pages_ends_the_wizard) {
    for (const char* answer : {"FLAG=NONE;", "FLAG=SEND;FROMPAGE=1;TOPAGE=2;"}) {
        SCOPED_TRACE(answer);
        the_view.run.engine_mode = 1;
        open_basic();
        stub_engine engine;
        engine.answer = answer;
        engine.open(the_view.run.xml_path, dir.str());
        the_export.basic.reset();
        messages_seen().texts.clear();
        page_script script({[](wizard_page* p) { press(p, "next"); }, [](wizard_page* p) { press(p, "next"); }});
        EXPECT_EQ(run_export_wizard(nullptr, the_export, 1), result_cancel);
        EXPECT_EQ(script.left(), 0u);
        EXPECT_EQ(script.titles.size(), 2u);
        EXPECT_EQ(engine.requests.size(), 1u);
        EXPECT_EQ(the_view.request_state, 0);
        EXPECT_EQ(messages_seen().texts, std::vector<std::string>{"The report engine sent no pages."});
    }
}

// The viewer's Excel command in engine mode: it returns to the window's event loop while the
// engine's pages are awaited (the window stays usable), and once they have come it builds the
// export data and starts the output, whose timer ends it.
TEST_F(wizard_run, the_excel_command_starts_the_output_when_the_engine_pages_have_come) {
    the_view.run.engine_mode = 1;
    open_basic();
    stub_engine engine;
    engine.open(the_view.run.xml_path, dir.str());
    recording_sink::log log;
    the_export.make_sink = [&log] { return std::make_unique<recording_sink>(log); };
    page_script script({finish_with_every_page});
    excel_command(nullptr, the_export, 1);
    EXPECT_EQ(the_view.request_state, request_basic_export);  // asked, not yet answered
    EXPECT_EQ(the_export.state, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.requests.empty() && the_view.request_state == 0; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return the_export.state == 0 && !log.text().empty(); }, 20000));
    EXPECT_EQ(script.titles.size(), 1u);
    const std::string sent = log.text();
    EXPECT_EQ(sent.rfind("[NEW(5)]\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("Bolts"), std::string::npos) << sent;
}

// While another request of the viewer is out (here a page request), the wizard's request waits
// for it to end and then goes.
TEST_F(wizard_run, the_engine_request_waits_for_the_viewers_own_request) {
    stub_engine engine;
    ASSERT_NO_FATAL_FAILURE(open_for_engine(true, engine));
    page_script script({[](wizard_page* p) { press(p, "next"); },
                        [](wizard_page* p) {
                            the_view.request_state = 1;  // the view's page request, answered later
                            QTimer::singleShot(200, [] { the_view.request_state = 0; });
                            press(p, "next");
                        },
                        [](wizard_page* p) { press(p, "cancel"); }});
    EXPECT_EQ(run_export_wizard(nullptr, the_export, 0), result_cancel);
    EXPECT_EQ(script.titles, (std::vector<std::string>{"Export to Excel Wizard", "Export to Excel Wizard",
                                                        "Export to Excel Wizard"}));
    EXPECT_EQ(engine.requests, std::vector<std::string>{"FLAG=GET;FROMPAGE=1;TOPAGE=2;"});
    EXPECT_EQ(engine.states, std::vector<int>{request_full_pages});
    EXPECT_TRUE(messages_seen().texts.empty()) << messages_seen().texts.front();
}
