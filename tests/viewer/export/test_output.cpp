// The spreadsheet output into the recording sink (the whole command sequence against golden
// logs) and into the .xlsx writer (a sound file whose cells are typed strings, never formulas),
// and the worker thread's stop at its cancel flag.
#include "export_fixture.h"
#include "recording_sink.h"
#include "tests/support/shell_command.h"

#include <condition_variable>
#include <regex>

namespace {

// Most tests lay out the sample report in the fixture, hand it to an export function and judge
// what a sink received. A recording sink writes into the fixture's log, which outlives the sink
// and is compared as text; the .xlsx tests unpack the written file with unzip and look at its
// cells. Tests of the worker go through start, the state and tick instead of calling the export
// directly. The shell helper puts "failed: " before the output of a command with a positive
// status, so a damaged archive cannot pass the prefix check on unzip's answer.
std::string run(const std::vector<std::string>& args) {
    std::string cmd;
    for (const std::string& a : args) cmd += "'" + a + "' ";
    shell_result r = run_shell(cmd + "2>&1");
    return r.status > 0 ? "failed: " + r.output : r.output;
}

// The cells of the first sheet of an .xlsx file: reference -> (type, text), shared strings
// resolved; formulas show as type "f".
std::map<std::string, std::pair<std::string, std::string>> sheet_cells(const std::string& file) {
    std::string sheet = run({"unzip", "-p", file, "xl/worksheets/sheet1.xml"});
    // If unzip finds no such member, its message holds no <si> element, so the list stays empty
    // and a cell that refers to a shared string makes at() throw.
    std::string strings = run({"unzip", "-p", file, "xl/sharedStrings.xml"});
    std::vector<std::string> shared;
    // Matches plain entries with a single <t>. Cells refer to the strings by position, so an entry
    // skipped here would shift every later index. XML escapes are left as they stand in the file.
    std::regex si("<si><t[^>]*>([^<]*)</t></si>");
    for (auto it = std::sregex_iterator(strings.begin(), strings.end(), si); it != std::sregex_iterator(); ++it)
        shared.push_back((*it)[1]);
    std::map<std::string, std::pair<std::string, std::string>> cells;
    // Group 1 is the reference, 2 the other attributes, 4 the body. The attributes are matched
    // lazily so that "/>" is tried before the slash is swallowed; otherwise an empty cell would
    // run on into the body of the next one.
    std::regex c("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), c); it != std::sregex_iterator(); ++it) {
        std::string attrs = (*it)[2], body = (*it)[4];
        std::smatch v;
        std::string value = std::regex_search(body, v, std::regex("<v>([^<]*)</v>")) ? v[1].str() : "";
        // The formula test comes first because a formula cell can also carry a type and a cached
        // value, and would then pass for a text or a number. A cell with neither formula nor value
        // gets no entry.
        if (body.find("<f>") != std::string::npos) cells[(*it)[1]] = {"f", body};
        else if (attrs.find("t=\"s\"") != std::string::npos) cells[(*it)[1]] = {"s", shared.at(std::stoul(value))};
        else if (!value.empty()) cells[(*it)[1]] = {"n", value};
    }
    return cells;
}

}  // namespace

class output_run : public export_run {
protected:
    // Sinks hold this log by reference, so it can still be read after the worker has destroyed its
    // sink.
    recording_sink::log log;
    void SetUp() override {
        export_run::SetUp();
        the_export.make_sink = [this] { return std::make_unique<recording_sink>(log); };
    }
    // Brings the basic model to the point where output can begin: pages loaded, layout set, final
    // text file written, in that order. The checks are EXPECT because the fatal ASSERT macros
    // cannot be used in a function that returns a value.
    basic_export& laid_out_basic() {
        basic_export& m = open_basic();
        std::string msg;
        basic_export_load_pages(m, msg);
        EXPECT_EQ(msg, "");
        lay_out_orders(m);
        createFinalTxtFileForExcel(m, msg);
        EXPECT_EQ(msg, "");
        the_export.basic_kind = 1;
        return m;
    }
};

TEST_F(output_run, basic_report_command_sequence) {
    laid_out_basic();
    recording_sink s(log);
    export_basic_to_excel(the_export, s);
    expect_golden_text(log.text(), "orders_basic_sink.log");
    EXPECT_EQ(the_export.state, 0);
    EXPECT_EQ(the_export.basic.template_name, "");  // the model was reset
}

TEST_F(output_run, options_selected_stops_the_rows_only_with_the_option_on) {
    for (int option : {1, 0}) {
        // The log is shared by both passes; rows left from the first would satisfy or spoil the
        // searches of the second. The model is laid out anew too, since an export resets it.
        log.lines.clear();
        basic_export& m = laid_out_basic();
        m.remove_options_selected = option;
        recording_sink s(log);
        export_basic_to_excel(the_export, s);
        std::string t = log.text();
        // With the option on, neither the "Options" row nor the later 10005 may appear; with it
        // off, both must. The search for 10004 shows that the missing rows are not just an empty
        // output.
        EXPECT_EQ(t.find("poke r5c2 Options") != std::string::npos, option == 0) << option;
        EXPECT_EQ(t.find("10005") != std::string::npos, option == 0) << option;
        EXPECT_NE(t.find("10004"), std::string::npos) << option;  // rows before it are written
    }
}

TEST_F(output_run, unformatted_output_still_fits_the_columns) {
    basic_export& m = laid_out_basic();
    m.formatted = 0;
    recording_sink s(log);
    export_basic_to_excel(the_export, s);
    std::string t = log.text();
    EXPECT_EQ(t.find("PATTERNS"), std::string::npos);
    EXPECT_EQ(t.find("BORDER"), std::string::npos);
    EXPECT_NE(t.find("[COLUMN.WIDTH(,,,3)]"), std::string::npos);
}

TEST_F(output_run, a_failed_cell_ends_the_output_and_shows_the_sheet) {
    laid_out_basic();
    log.fail_at_cell = 3;
    recording_sink s(log);
    export_basic_to_excel(the_export, s);
    // Guards back() on the next line, which is undefined for an empty vector.
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines.back(), "[APP.MAXIMIZE()]");
    // The column fitting belongs to the steps after the cells, so its absence shows that the
    // failure skipped them.
    EXPECT_EQ(log.text().find("COLUMN.WIDTH"), std::string::npos);
    EXPECT_EQ(the_export.state, 0);
}

TEST_F(output_run, no_spreadsheet_gives_the_message_and_resets) {
    laid_out_basic();
    log.refuse_open = true;
    // The start itself succeeds; the refusal comes up later, when the sink is opened.
    ASSERT_EQ(the_export.start(1), 0);
    while (the_export.state != 0) std::this_thread::yield();  // the worker has ended
    EXPECT_EQ(the_export.tick(), 0);
    ASSERT_EQ(messages_seen().texts.size(), 1u);
    EXPECT_EQ(messages_seen().texts[0], "Can't initiate Excel.");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(output_run, full_report_command_sequence_and_data_file) {
    ASSERT_NO_FATAL_FAILURE(open_full_choosing({"<order_no><order><report>", "<customer><order><report>",
                                                "<item><line><order><report>", "<code><line><order><report>"}));
    full_export& m = the_export.full;
    std::string msg;
    full_export_split(m, msg);
    ASSERT_EQ(msg, "");
    // Compared before the output runs, because the file is expected to be gone afterwards.
    expect_golden(m.data_file, "orders_full_data.txt");
    recording_sink s(log);
    the_export.basic_kind = 0;
    run_full_excel_export(the_export, s);
    expect_golden_text(log.text(), "orders_full_sink.log");
    EXPECT_FALSE(std::filesystem::exists(m.data_file));
}

TEST_F(output_run, xlsx_file_holds_typed_string_cells_and_no_formula) {
    laid_out_basic();
    std::string file = work() + "/orders.xlsx";
    auto sink = make_xlsx_sink(file, false);
    export_basic_to_excel(the_export, *sink);
    // rfind with position 0 can match only at the start, so this is a prefix test; the full unzip
    // listing is printed if it fails.
    EXPECT_EQ(run({"unzip", "-tq", file}).rfind("No errors", 0), 0u) << run({"unzip", "-t", file});
    auto cells = sheet_cells(file);
    using cell = std::pair<std::string, std::string>;
    // Indexing the map adds an empty entry when the cell is absent. Its type is "", so the loop at
    // the end is not disturbed.
    EXPECT_EQ(cells["A1"].second, "");  // a blank heading is not written
    EXPECT_EQ(cells["B1"], cell("s", "Order"));
    EXPECT_EQ(cells["A2"], cell("s", "ACME Ltd"));
    EXPECT_EQ(cells["B2"], cell("n", "10001"));
    EXPECT_EQ(cells["E2"], cell("s", "007"));          // String column: text, zeros kept
    EXPECT_EQ(cells["C3"], cell("s", "=SUM(A1:A9)"));  // report text, never a formula
    EXPECT_EQ(cells["D3"], cell("n", "-5"));
    // typed_number accepts "+44" as a number, but the String type of column E takes precedence and
    // keeps the sign.
    EXPECT_EQ(cells["E3"], cell("s", "+44"));
    EXPECT_EQ(cells["C4"], cell("s", "@Washers"));
    EXPECT_EQ(cells["E4"], cell("s", "0042"));
    for (const auto& [ref, c] : cells) EXPECT_NE(c.first, "f") << ref;
}

TEST_F(output_run, xlsx_texts_are_utf8_and_numbers_numbers) {
    std::string file = work() + "/texts.xlsx";
    auto sink = make_xlsx_sink(file, false);
    ASSERT_EQ(sink->open(), 0);
    // The input is one byte per character: 0xE9 must come out as the UTF-8 pair C3 A9. The blank
    // after it also ends the hex escape.
    sink->put_cell(1, 1, "Caf\xe9 \"M6\" <b>");
    sink->put_cell(1, 2, "1,234.50");
    sink->put_cell(2, 1, "=HYPERLINK(\"x\")");
    // The same text as in B1, but put_text bypasses the number recognition: B1 becomes 1234.5
    // while B2 keeps its comma and last zero.
    sink->put_text(2, 2, "1,234.50");
    sink->finish();
    EXPECT_EQ(run({"unzip", "-tq", file}).rfind("No errors", 0), 0u);
    auto cells = sheet_cells(file);
    using cell = std::pair<std::string, std::string>;
    // The angle brackets are still escaped because sheet_cells does not decode XML.
    EXPECT_EQ(cells["A1"], cell("s", "Caf\xc3\xa9 \"M6\" &lt;b&gt;"));
    EXPECT_EQ(cells["B1"], cell("n", "1234.5"));
    EXPECT_EQ(cells["A2"], cell("s", "=HYPERLINK(\"x\")"));  // a text, not a formula
    EXPECT_EQ(cells["B2"], cell("s", "1,234.50"));
}

TEST(typed_numbers, what_a_spreadsheet_takes_as_a_number) {
    struct {
        const char* text;
        int number;
    } cases[] = {{"120", 1}, {" -5 ", 1}, {"1,234.50", 1}, {"007", 1}, {"+44", 1}, {"=1+1", 0}, {"1+1", 0},
                 {"12,34", 0}, {"A12", 0}, {"", 0}, {"-", 0}, {".5", 1}, {"@1", 0}};
    for (const auto& c : cases) {
        double v = 0;
        // Commas must part groups of three, so "1,234.50" passes and "12,34" does not. "007"
        // counts as a number, which is why codes need a String column to keep their zeros.
        EXPECT_EQ(typed_number(c.text, v), c.number) << c.text;
    }
}

// A sink whose opening never ends by itself: only the worker's cancel flag releases it.
class stuck_sink : public recording_sink {
public:
    stuck_sink(log& l, excel_export& x) : recording_sink(l), x_(x) {}
    // Returns 0, success, even when released by the cancel flag, so the worker itself has to look
    // at the flag after opening and before it writes a cell.
    int open() override {
        opening = true;
        while (!x_.cancel) std::this_thread::yield();
        return 0;
    }
    // Static because the sink is created inside make_sink and the test has no pointer to it;
    // atomic because the worker sets it while the test thread waits on it. It must be cleared
    // before each start.
    static inline std::atomic<bool> opening{false};

private:
    excel_export& x_;
};

TEST_F(output_run, a_worker_that_never_opens_is_stopped_and_joined_after_fifty_ticks) {
    laid_out_basic();
    the_export.make_sink = [this] { return std::make_unique<stuck_sink>(log, the_export); };
    stuck_sink::opening = false;
    ASSERT_EQ(the_export.start(1), 0);
    while (!stuck_sink::opening) std::this_thread::yield();  // the worker waits in the opening
    int ticks = 0;
    while (the_export.tick() != 0 && ticks < 100) ++ticks;
    // Fifty ticks returned nonzero and the fifty-first returned 0. The limit of 100 in the loop
    // keeps a worker that is never stopped from hanging the test.
    EXPECT_EQ(ticks, 50);
    // A std::thread that is still joinable when destroyed or assigned to terminates the program.
    EXPECT_FALSE(the_export.worker.joinable());
    EXPECT_EQ(the_export.state, 0);
    EXPECT_TRUE(log.lines.empty());  // no cell after the stop
}
