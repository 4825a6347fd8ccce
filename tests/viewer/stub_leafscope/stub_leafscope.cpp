// A stand-in viewer program for the tests of the viewer library: it records its argument text
// in the file named by STUB_LEAFSCOPE_LOG and plays the viewer's side of the channel with the
// viewer's own channel operations.
//   view (num=): opens its side; in engine mode asks for pages 1-2 and records the answer,
//     then sends a search for "total" and waits until it was taken; waits for the END mark,
//     records the total and closes with the end flag.
//   print (printerName=): records and ends.
//   spool (flag=): STUB_LEAFSCOPE_HANG set: never ends; STUB_LEAFSCOPE_SPOOL_ERROR set: that
//     message goes through the viewer's message routine of a spool run.
// Started under the name "spoolkeeper" it records that and ends.
#include "viewer/common/channel.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/util.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/view_channel_side.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void record(const std::string& line) {
    const char* log = std::getenv("STUB_LEAFSCOPE_LOG");
    if (!log) return;
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Polls until f() holds; false after about a minute.
template <class F> bool until(F f) { return wait_until(f, 60); }

int view(const std::string& args) {
    const std::string xml = cmdline_value(args, "xml");
    const std::string key = channel_key(channel_name_for_viewer(xml));
    std::string error;
    if (open_view_channel_side(key, error) != 0) return record("error=" + error), 1;
    if (cmdline_value(args, "mode") == "TRUE") {
        std::string answer;
        until([&] { return put_view_request(key, "FLAG=GET;FROMPAGE=1;TOPAGE=2;", error) == 1; });
        until([&] { return take_view_response(key, &answer, error) == 1; });
        record("response=" + answer);
        until([&] { return put_view_request(key, "FLAG=SEARCH;SBUF=total;", error) == 1; });
        until([&] {
            std::string flag;
            return read_reg_string(ks_root::current_user, key, "RequestFlag", flag) == 0 && flag == "0";
        });
    }
    std::string mark;
    int total = 0;
    until([&] {
        total = read_view_total(key, mark, error);
        return mark == "Y";
    });
    record("total=" + std::to_string(total) + mark);
    if (take_server_request(key, error) == 1) record("showwindow");
    set_view_end_flag(key, std::getenv("STUB_LEAFSCOPE_DELETED") ? 1 : 0, error);
    return 0;
}

int spool(const std::string& args) {
    if (std::getenv("STUB_LEAFSCOPE_HANG"))
        for (;;) pause();
    const std::string xml = cmdline_value(args, "xml");
    size_t cut = xml.find_last_of("/\\");
    the_view.run.report_folder = cut == std::string::npos ? std::string() : xml.substr(0, cut);
    the_view.run.print_range.spool = 1;
    if (const char* text = std::getenv("STUB_LEAFSCOPE_SPOOL_ERROR")) show_viewer_message(text, viewer_caption, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = std::strrchr(argv[0], '/');
    if (std::strcmp(name ? name + 1 : argv[0], "spoolkeeper") == 0) return record("spoolkeeper"), 0;
    const std::string args = argc > 1 ? argv[1] : "";
    record(args);
    if (!cmdline_value(args, "flag").empty()) return spool(args);
    if (!cmdline_value(args, "printerName").empty()) return 0;
    return view(args);
}
