// The background job launcher: its command line, the argument vector of the job it starts, and
// the run (start, wait, mail the log). The plain logic is here, tested without a process.
#pragma once

#include <string>
#include <vector>

// What the launcher's command line asks for.
struct jobs_request {
    enum action_kind { RUN, END_NOW, USAGE } action = USAGE;
    char queue = 0;            // 's' engine, 'q' query runner, 'c' command
    bool has_home = false;     // -h: the job's working directory
    std::string home;
    bool has_log = false;      // -o: the batch log of the job
    std::string log;
    bool mail = false;         // -m: mail mode (temporary log, wait, mail it)
    bool wait = false;         // -w (and -m): wait for the job to end
    std::vector<std::string> words;  // the job words
};

// Reads the command line (argv[0] is the launcher itself).
jobs_request jobs_parse(int argc, const char* const* argv);

// The command line of the job is held to this many characters (with its NUL); a longer one is
// refused rather than cut, so that a different command never runs.
constexpr int JOBS_LINE_MAX = 1024;
// A command's program name is held to this many characters.
constexpr int JOBS_PROGRAM_MAX = 79;

// The job as it is started.
struct jobs_plan {
    std::string program;            // what is started (a full path, or a name looked up on PATH)
    bool search = false;            // look the program up on PATH (commands)
    std::vector<std::string> argv;  // its argument vector, argv[0] included
    std::string words_text;         // the job words as one line (quoted as a command line shows them)
    bool self = false;              // the launcher starts itself in mail mode
};

// Builds the job from the request: bin_dir is the install tree's "bin/" (ending in '/'),
// batch_log whether TVXJOBSLOG is set and not empty. False when the job is refused (its
// command line or program name too long); *why then says so.
bool jobs_build(const jobs_request& rq, const std::string& bin_dir, bool batch_log, jobs_plan& plan,
                std::string* why);

// One job word as a command line shows it: an empty word, one beginning with '"' or one with a
// blank is put in double quotes with every '"' inside doubled.
std::string jobs_quote(const std::string& word);

// The launcher's run, after its command line: sets TVXJOBSLOG (-o, -m), starts the job, waits
// when asked and mails the log in mail mode. The exit code of the launcher.
int jobs_run(const jobs_request& rq);

// Where temporary logs go: TMPDIR when set and not empty, else /tmp.
std::string jobs_temp_dir();
