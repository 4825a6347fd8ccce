// The spreadsheet output: the viewer's one export object with its two models, and the writing
// of a basic report's final text file or a full report's data file into a spreadsheet sink on
// a worker thread. The worker stops at a cancel flag that it tests between cells; the thread is
// always joined, never killed.
#pragma once

#include "viewer/export/model.h"
#include "viewer/export/sink.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct excel_export {
    basic_export basic;
    full_export full;
    int basic_kind = 1;  // which model the output uses: 1 basic, 0 full

    // 1 while the worker is being started, 2 once the sink is open, 0 after the reset.
    std::atomic<int> state{0};
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{false};
    int ticks = 0;
    std::thread worker;

    // Makes the sink of one output; unset: the .xlsx writer in the work folder, opened with
    // the desktop's spreadsheet program.
    std::function<std::unique_ptr<spreadsheet_sink>()> make_sink;

    // A message the worker leaves for the window thread: its text and message-box type.
    std::string message;
    int message_icon = 0;

    ~excel_export() { stop(); }
    export_model& model() { return basic_kind ? static_cast<export_model&>(basic) : full; }
    void reset();  // state and progress 0, the model of the kind reset

    // Starts the output of the kind on the worker thread: 0, or -1 when it cannot start.
    int start(int basic_report);
    // The window's one-second timer: 1 while the output runs; 0 once it has ended and the
    // thread is joined (a message it left is shown). After 50 ticks without an open sink the
    // worker is told to stop and joined.
    int tick();
    // Tells the worker to stop and joins it.
    void stop();
};

extern excel_export the_export;

// The two outputs, run on the calling thread (the worker's body).
void export_basic_to_excel(excel_export& x, spreadsheet_sink& s);
void run_full_excel_export(excel_export& x, spreadsheet_sink& s);

// The items of a basic-report line: an item opens at a '<' that starts the line or follows a
// '>', and ends at a '>' that ends the line or is followed by '<'.
std::vector<std::string> basic_line_items(const std::string& line);

extern const char* const export_caption;
