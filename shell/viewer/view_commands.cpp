// The view's Save As command, and the engine-mode halves of Print, Print Preview and Save As:
// the request for the pages and the handling of the engine's answer.
#include "shell/viewer/print_job.h"
#include "shell/viewer/print_sheet.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/program/print_preview.h"
#include "viewer/program/print_run.h"
#include "viewer/program/run_state.h"
#include "viewer/program/save_as.h"
#include "viewer/program/services.h"

#include <QFileDialog>

#include <cstdio>
#include <unistd.h>

// A cancelled dialog gives an empty string, which save_as_command() takes as the end of the
// command.
std::function<std::string(QWidget*)> save_as_prompt = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, "Save as", "*.html",
                                        "Web Page (*.html *.htm);;Xml File (*.xml);;Text File (*.txt)")
        .toStdString();
};

namespace {
int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }

// A report of 12 pages gives "FLAG=GET;FROMPAGE=1;TOPAGE=12;".
std::string all_pages_request() {
    char request[96];
    std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", 1, the_view.run.page_count);
    return request;
}

// The engine's answers for these commands.
void register_answers(viewer_frame* frame) {
    // The handlers are stored by request kind, so registering them again before each command just
    // replaces them. The one for 21 keeps the frame pointer, so the frame must still exist when
    // that answer comes.
    auto& h = view_answer_handlers();
    for (int kind : {6, 7, 8, 9})
        h[kind] = [kind](const std::string& file) {
            std::string error;
            save_received_as(kind, file, the_view.save_as_target, error);
            if (kind == 8) the_view.save_as_target.clear();
            if (!error.empty()) message(error, box_error);
        };
    h[2] = [](const std::string& file) {
        std::string error;
        if (print_received_range(file, error) != 0 && !error.empty()) message(error, box_plain);
        // Done after success and failure alike, so that the settings do not stay marked as busy.
        print_setting_set_busy(the_view.print_settings, "");
    };
    h[21] = [frame](const std::string& file) {
        const std::string html =
            the_view.work_folder + "/" + the_view.run.report_name + the_view.run_id + "pview.html";
        print_setting layout;
        std::string error;
        // The answer's file is needed only for this step and is removed before the result is
        // looked at.
        pview_file_build(file, the_view.run.xsl_path, html, layout, error);
        ::unlink(file.c_str());
        if (!error.empty()) return void(message(error, box_error));
        if (frame) frame->set_progress("Loading Print Preview ...");
        // The page file must last until this returns; it is removed after that.
        run_print_preview(frame, html, layout, error);
        if (frame) frame->set_progress("");
        ::unlink(html.c_str());
        if (!error.empty()) message(error, box_error);
    };
}
}  // namespace

void save_as_command(viewer_frame* frame) {
    const std::string target = save_as_prompt(frame);
    if (target.empty()) return;
    const int kind = save_as_kind(target);
    // A name of no known kind ends the command without a message.
    if (kind == 0) return;
    const char* progress = kind == 8 ? "Loading Xml Pages ..." : kind == 9 ? "Loading Text Pages ..." : "Loading Html Pages ...";
    // The pages have to be fetched first, and the answer's handler is given only a file, so the
    // target waits in the_view. Without the engine the report is saved within this call.
    if (the_view.run.engine_mode) {
        the_view.save_as_target = target;
        register_answers(frame);
        // Kind 7 is asked for as 6, so handler 6 takes its answer; the other kinds go out under
        // their own number.
        frame->view()->send_request(kind == 7 ? 6 : kind, all_pages_request(), progress);
        return;
    }
    frame->set_progress(progress);
    std::string error;
    save_report_as(target, error);
    frame->set_progress("");
    if (!error.empty()) message(error, box_error);
}

void send_pending_print_request(viewer_frame* frame) {
    if (pending_print_request.empty()) return;
    register_answers(frame);
    // If nothing was sent, no answer will come to clear the busy mark, so it is cleared here.
    if (!frame->view()->send_request(2, pending_print_request, "Loading print pages ...")) {
        print_setting_set_busy(the_view.print_settings, "");
    }
    // Emptied in both cases, so a request that could not be sent is not repeated by the next call.
    pending_print_request.clear();
}

void send_preview_request(viewer_frame* frame, const std::string& printer, int first, int last) {
    // Comes before sending, so that handler 21 is in place when the answer arrives.
    register_answers(frame);
    char request[96];
    std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", first, last);
    char progress[96];
    std::snprintf(progress, sizeof progress, "Loading Page %d to %d ...", first, last);
    // The printer is noted only when the request went out; a refused one leaves the earlier choice
    // as it was.
    if (frame->view()->send_request(21, request, progress)) pview_file_set(printer);
}
