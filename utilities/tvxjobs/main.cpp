// tvxjobs: runs a 4GL program, a query or a command in the background; without a batch log it
// starts itself in mail mode, which runs the job with a temporary log and mails it to the user.
#include "utilities/tvxjobs/hooks.h"
#include "foundation/hooks.h"
#include "foundation/message_box.h"
#include "utilities/tvxjobs/jobs.h"

int main(int argc, char** argv) {
    install_program_hooks();
    jobs_request rq = jobs_parse(argc, argv);
    if (rq.action == jobs_request::END_NOW) tidy_up(0);
    if (rq.action == jobs_request::USAGE) {
        message_box("TVXJOBS", "Incorrect TVXJOBS parameters passed", BOX_WARNING);
        tidy_up(1);
    }
    tidy_up(jobs_run(rq));
}
