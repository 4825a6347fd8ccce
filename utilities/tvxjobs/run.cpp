// The launcher's run: the job's batch log, the start of the job, the wait and the mail of the log.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/install.h"
#include "foundation/mail.h"
#include "foundation/message_box.h"
#include "foundation/user.h"
#include "platform/process/spawn.h"
#include "utilities/tvxjobs/jobs.h"

namespace {

void warn(const std::string& text) { message_box("TVXJOBS", text.c_str(), BOX_WARNING); }

std::string date_text(std::time_t t) {
    char buf[64];
    if (!ctime_r(&t, buf)) return "";
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::string recipient() {
    const char* to = std::getenv("TVXJOBSMAIL");
    if (to && *to) return std::string(to).substr(0, 200);
    const char* login = os_login_name();
    if (login && *login) return login;
    return "self";
}

// Mails the log of the job to the user; a log that does not open sends nothing.
void mail_log(const std::string& log, const jobs_plan& plan, std::time_t started) {
    std::FILE* f = std::fopen(log.c_str(), "r");
    if (!f) return;
    mail_new("Output of background job", 0);
    mail_add("Program:", 0);
    mail_add(plan.words_text.c_str(), 0);
    std::string start = "Start time: " + date_text(started);
    mail_add(start.c_str(), 0);
    mail_add("", 0);
    char piece[1023];
    while (std::fgets(piece, sizeof piece, f)) mail_add(piece, 0);
    std::fclose(f);
    mail_add("", 0);
    std::string end = "End time: " + date_text(std::time(nullptr));
    mail_add(end.c_str(), 0);
    std::string to = recipient();
    if (mapi_send_mail(to.c_str(), 0, 1, 0) != 0) warn("Unable to send mail to '" + to + "'");
}

}  // namespace

std::string jobs_temp_dir() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

int jobs_run(const jobs_request& rq) {
    std::time_t started = std::time(nullptr);
    install_root_once();
    if (rq.has_log) setenv("TVXJOBSLOG", rq.log.c_str(), 1);
    std::string temp_log;
    if (rq.mail) {
        std::string name = jobs_temp_dir() + "/BLXXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) {
            warn("Can't create temporary log (error=" + std::to_string(errno) + ")");
            return 1;
        }
        close(fd);
        temp_log = name;
        setenv("TVXJOBSLOG", temp_log.c_str(), 1);
    }
    const char* batch_log = std::getenv("TVXJOBSLOG");
    jobs_plan plan;
    std::string why;
    if (!jobs_build(rq, tvx_bin_dir(), batch_log && *batch_log, plan, &why)) {
        warn(why + ": job not started");
        return 1;
    }
    std::vector<const char*> argv;
    for (const std::string& w : plan.argv) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    auto failed = [&](int error) {
        char text[400];
        std::snprintf(text, sizeof text, "Can't run program (error=%d)\nProgram : %s", error, plan.program.c_str());
        warn(text);
        return 1;
    };
    if (rq.has_home && chdir(rq.home.c_str()) != 0) return failed(errno);
    pid_t pid = proc_spawn(plan.program.c_str(), argv.data(), nullptr, plan.search);
    if (pid < 0) return failed(errno);
    if (rq.wait) {
        int code = 0;
        proc_wait(pid, -1, &code);
        if (!temp_log.empty()) mail_log(temp_log, plan, started);
    }
    return 0;
}
