// The interactive debugger end to end: programs compiled with -d run under tvxrun on the
// recording back end with a key script typed into the debug window's command line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

namespace fs = std::filesystem;

namespace {

struct debug_result : run_result {
    std::string transcript;
    std::vector<std::string> said;  // the lines shown in the debug window's message rows, in order

    bool shown(const std::string& line) const {
        for (const std::string& s : said)
            if (s == line) return true;
        return false;
    }
    // The message lines as one text, for failure output.
    std::string lines() const {
        std::string all;
        for (const std::string& s : said) all += s + "\n";
        return all;
    }
};

// A program of tests/engine/programs compiled for debugging (or not) in a private install root.
class debug_session {
public:
    explicit debug_session(const std::string& program, bool debug = true, int level = 9) : root_(level) {
        std::string out;
        compiled_ = compile(program, debug, &name_, &out);
        stem_ = fs::path(name_).stem().string();
        EXPECT_TRUE(compiled_) << out;
    }

    // Compiles another program of tests/engine/programs beside it: true when it compiled.
    bool also(const std::string& program) {
        std::string name, out;
        return compile(program, true, &name, &out);
    }

    debug_result run(const std::string& keys, const std::string& options = "") {
        debug_result r;
        static_cast<run_result&>(r) = root_.run_on_keys(keys, options + " -p params.txt " + stem_, &r.transcript);
        const std::string mark = "sobj_show kind=2 row=3 col=0 '";
        size_t at = 0;
        while ((at = r.transcript.find(mark, at)) != std::string::npos) {
            size_t from = at + mark.size(), end = r.transcript.find('\n', from);
            std::string line = r.transcript.substr(from, end - from);
            if (!line.empty() && line.back() == '\'') line.pop_back();
            r.said.push_back(line);
            at = end;
        }
        return r;
    }

    engine_root& root() { return root_; }
    const std::string& stem() const { return stem_; }

private:
    // Copies a program of tests/engine/programs into the root and compiles it there, for
    // debugging or not: true when it compiled. Its file name and the compiler's output are left.
    bool compile(const std::string& program, bool debug, std::string* name, std::string* out) {
        *name = root_.copy_test_program(std::string("programs/") + program);
        return run_command("cd '" + root_.dir() + "' && TALVEX='" + root_.root() + "' '" + root_.root() +
                               "/bin/tvxcompile' " + (debug ? "-d " : "") + "-l -n '" + *name + "'",
                           out) == 0;
    }

    engine_root root_;
    std::string name_, stem_;
    bool compiled_ = false;
};

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

enum class said_as { prefix, whole };

// The lines said from index `from` on are `want`, in order: each as its beginning or whole.
void expect_said(const debug_result& r, const std::vector<std::string>& want, said_as how = said_as::prefix,
                 size_t from = 0) {
    ASSERT_GE(r.said.size(), from + want.size()) << r.lines();
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string& got = r.said[from + i];
        if (how == said_as::whole)
            EXPECT_EQ(got, want[i]) << i << "\n" << r.lines();
        else
            EXPECT_TRUE(starts_with(got, want[i])) << i << "\n" << r.lines();
    }
}

// Runs the keys and expects the program to end normally.
debug_result run_ok(debug_session& s, const std::string& keys) {
    debug_result r = s.run(keys);
    EXPECT_EQ(r.status, 0) << r.output;
    return r;
}

// The list that follows `heading` in the transcript does not hold `entry`.
void expect_not_listed(const debug_result& r, const std::string& heading, const std::string& entry) {
    size_t list = r.transcript.find(heading);
    ASSERT_NE(list, std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find(entry, list), std::string::npos) << r.transcript;
}

// A private TMPDIR for the session's trace file, set while it lives.
struct trace_dir {
    explicit trace_dir(debug_session& s)
        : dir(make(s.root().dir() + "/tmp")), file(dir + "/" + s.stem() + ".log"), env_("TMPDIR", dir.c_str()) {}
    std::string dir, file;

private:
    static std::string make(const std::string& d) {
        fs::create_directories(d);
        return d;
    }
    scoped_env env_;
};

// The index of the first message line that begins with the prefix, or -1.
int first_line(const debug_result& r, const std::string& prefix, int from = 0) {
    for (size_t i = size_t(from); i < r.said.size(); ++i)
        if (starts_with(r.said[i], prefix)) return int(i);
    return -1;
}

}  // namespace

TEST(debugger, a_debug_program_stops_at_its_start_and_runs_on_with_go) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s, "Enter Enter \".\" Enter \";g\" Enter");
    EXPECT_EQ(r.params, "105\nadded\n0\n") << r.output;
    // The help window first, both pages, then the debug window with no statement.
    size_t help = r.transcript.find("win_show 'TALVEX-4GL Interactive Debugger Help'");
    size_t window = r.transcript.find("win_show 'TALVEX-4GL Interactive Debugging Facility'");
    ASSERT_NE(help, std::string::npos) << r.transcript;
    ASSERT_NE(window, std::string::npos) << r.transcript;
    EXPECT_LT(help, window);
    EXPECT_NE(r.transcript.find("'Go - start/continue execution'"), std::string::npos);
    EXPECT_NE(r.transcript.find("'Set field to value given'"), std::string::npos);
    ASSERT_FALSE(r.said.empty()) << r.transcript;
    EXPECT_EQ(r.said[0], "No current statement");
    // ";g" runs the program to its end, where the debugger is entered once more (the script
    // used up answers with escape, which goes on as ";p" does).
    EXPECT_EQ(first_line(r, "main+"), -1) << r.lines();
}

TEST(debugger, a_program_compiled_without_debugging_never_enters_it) {
    debug_session s("debug_sum.spl", false);
    debug_result r = run_ok(s, "");
    EXPECT_EQ(r.params, "105\nadded\n0\n");
    EXPECT_EQ(r.transcript.find("Debugg"), std::string::npos) << r.transcript;
}

TEST(debugger, step_then_breakpoint_then_go_stops_at_the_breakpoint) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter Down Down \";b\" Enter \";b\" Enter \"^\" Enter \";c\" Enter \";g\" Enter "
        "\".\" Enter \";g\" Enter");
    EXPECT_EQ(r.params, "105\nadded\n0\n");
    std::vector<std::string> want_prefix = {
        "main+1: set",  // ";s" from the start stops before the first statement
        "main+2: set",  // Down
        "main+3: set",  // Down
        "Breakpoint set",
        "Already a breakpoint",
        "main+2: set",  // "^"
        "?? Not a breakpoint",
        "main+3: set",  // ";g" stops at the breakpoint
        "main+3: set",  // "." shows it again
    };
    expect_said(r, want_prefix);
    // The statement is shown as text rebuilt from its chains.
    EXPECT_EQ(r.said[0], "main+1: set a = 2");
    EXPECT_EQ(r.said[7], "main+3: set c = (a + b)");
    EXPECT_EQ(r.said[8], "main+3: set c = (a + b)");
}

TEST(debugger, stepping_counts_statements_and_navigation_stays_inside_the_procedure) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \"3;s\" Enter Up Up Up Up \"12\" Enter \"-2\" Enter \"+100\" Enter "
        "\"add_on\" Enter \"add_on+2\" Enter \"nothing\" Enter \";\" Enter \";s\" Enter \";\" Enter \";g\" Enter");
    std::vector<std::string> want_prefix = {
        "main+1: set",
        "main+4: do",  // three statements executed
        "main+3: set", "main+2: set", "main+1: set",
        "(start)", "main+1: set",
        "(end)", "main+8: set",  // statement 12 of a procedure of 8
        "main+6: set",
        "(end)", "main+8: set",
        "add_on+1: set",
        "add_on+2: set",
        "Name not found",
        "Unknown command",  // ";" alone after a navigation command
        "add_on+1: set",    // ";s" at the stop before main+4 steps into the call
        "add_on+2: set",    // ";" steps again
    };
    expect_said(r, want_prefix);
}

TEST(debugger, step_over_and_temporary_breakpoints) {
    debug_session s("debug_sum.spl");
    // Step over at the call stops at the next statement of main; a temporary breakpoint in
    // add_on stops once and is gone from the list afterwards.
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \"3;s\" Enter \";sp\" Enter \"add_on\" Enter \";bt\" Enter \";lb\" Enter Enter "
        "\";g\" Enter");
    int over = first_line(r, "main+4: do");
    ASSERT_GE(over, 0) << r.lines();
    EXPECT_TRUE(starts_with(r.said.at(size_t(over) + 1), "main+5: set")) << r.lines();
    EXPECT_NE(r.transcript.find("'Break Points:'"), std::string::npos);
    EXPECT_NE(r.transcript.find("row=1 col=0 'add_on+1: set"), std::string::npos) << r.transcript;

    debug_result again = run_ok(s,
        "Enter Enter \";s\" Enter \"add_on\" Enter \";bt\" Enter \";g\" Enter \";lb\" Enter Enter \";g\" Enter");
    int stop = first_line(again, "Breakpoint set");
    ASSERT_GE(stop, 0) << again.lines();
    EXPECT_TRUE(starts_with(again.said.at(size_t(stop) + 1), "add_on+1: set")) << again.lines();
    expect_not_listed(again, "'Break Points:'", "row=1 col=0 'add_on+1");
}

TEST(debugger, fields_are_shown_and_assigned) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \"grand=7\" Enter \"grand\" Enter \"a = 12\" Enter \"a=xx\" Enter "
        "\"note='hi there'\" Enter \"note='oops\" Enter \"list[2]=4\" Enter \"list[0]\" Enter \"list[9]\" Enter "
        "\"list\" Enter \"GRAND\" Enter \"grand+\" Enter \";g\" Enter");
    // grand started at 7; the program adds 100 and 5.
    EXPECT_EQ(r.params, "112\nadded\n4\n") << r.lines();
    std::vector<std::string> want = {
        "grand=    7",
        "grand=    7",
        "a= 12",
        "Value must be numeric",
        "note='hi there  '",
        "Mismatched quotes",
        "list[2]=  4",
        "Invalid subscript value",
        "Subscript out of range",
        "list[1]=  0",
        "Name not found",   // display and assignment take names as typed
        "Unknown command",  // a field followed by something that is no assignment
    };
    expect_said(r, want, said_as::whole, 1);
}

TEST(debugger, a_watch_stops_the_program_after_the_field_changed) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \";w grand\" Enter \";w grand\" Enter \";w x=5\" Enter \";w c >\" Enter "
        "\";wt b ?? 3\" Enter \";wgrand\" Enter \";g\" Enter \";lw\" Enter Enter \";g\" Enter \";za\" Enter \";g\" Enter");
    std::vector<std::string> want_prefix = {
        "main+1: set",
        "Watch set",
        "Already a watch point",
        "Field name not found",  // the "=" belongs to the name
        "Incomplete watch expression",
        "No operator supplied",
        "No watch field specified",
        "1 watch field(s) changed",  // grand changed in add_on's first statement
        "add_on+2: set",
        "1 watch field(s) changed",  // and again in main
        "main+6: set",
        "All watches cleared",
    };
    expect_said(r, want_prefix);
    // The watch list: the field, its reference value and its current value, and the statement
    // that changed it on the last row.
    EXPECT_NE(r.transcript.find("row=1 col=0 'grand'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("row=1 col=35 '    0'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("row=1 col=55 '  100'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("row=22 col=0 'add_on+1: set"), std::string::npos) << r.transcript;
}

TEST(debugger, watches_with_operators_and_temporary_watches) {
    debug_session s("debug_sum.spl");
    // c > 4 holds from main+4 on: it fires at every statement while it holds; a temporary
    // watch fires once.
    debug_result r =
        run_ok(s, "Enter Enter \";s\" Enter \";wt c > 4\" Enter \";g\" Enter \";g\" Enter \";lw\" Enter Enter \";g\" Enter");
    int fired = first_line(r, "1 watch field(s) changed");
    ASSERT_GE(fired, 0) << r.lines();
    EXPECT_TRUE(starts_with(r.said.at(size_t(fired) + 1), "main+4: do")) << r.lines();
    EXPECT_EQ(first_line(r, "1 watch field(s) changed", fired + 1), -1) << r.lines();
    expect_not_listed(r, "'Watch Points:'", "'main.c >'");

    debug_result every = s.run("Enter Enter \";s\" Enter \";w c > 4\" Enter \";g\" Enter \";g\" Enter \";g\" Enter");
    int first = first_line(every, "1 watch field(s) changed");
    ASSERT_GE(first, 0) << every.lines();
    EXPECT_GE(first_line(every, "1 watch field(s) changed", first + 1), 0) << every.lines();
}

TEST(debugger, a_watch_on_a_local_field_ends_with_its_invocation) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \"add_on\" Enter \";b\" Enter \";g\" Enter \";w d\" Enter \";g\" Enter \";lw\" Enter Enter "
        "\";g\" Enter");
    EXPECT_TRUE(r.shown("Watch set")) << r.lines();
    // d changes in add_on's last statement; by the next statement add_on has returned.
    EXPECT_EQ(first_line(r, "1 watch field(s) changed"), -1) << r.lines();
    expect_not_listed(r, "'Watch Points:'", "'add_on.d'");
}

TEST(debugger, the_trace_file_gets_every_statement_between_trace_on_and_off) {
    debug_session s("debug_sum.spl");
    trace_dir tmp(s);
    const std::string& trace = tmp.file;
    debug_result r = run_ok(s, "Enter Enter \";s\" Enter \";tf\" Enter \"2;s\" Enter \";tf\" Enter \";g\" Enter");
    EXPECT_TRUE(r.shown("Trace On")) << r.lines();
    EXPECT_TRUE(r.shown("Trace Off")) << r.lines();
    std::string text = read_file(trace);
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_TRUE(starts_with(lines[0], "*** TRACE ON ")) << text;
    EXPECT_EQ(lines[0].size(), std::string("*** TRACE ON ").size() + 24 + 4) << text;
    EXPECT_TRUE(starts_with(lines[1], "main+2: set")) << text;
    EXPECT_TRUE(starts_with(lines[2], "main+3: set")) << text;
    EXPECT_TRUE(starts_with(lines[3], "*** TRACE OFF ")) << text;

    // ";tfa" keeps what the file held.
    debug_result again = s.run("Enter Enter \";s\" Enter \";tfa\" Enter \";tfa\" Enter \";g\" Enter");
    std::string appended = read_file(trace);
    EXPECT_EQ(appended.compare(0, text.size(), text), 0) << appended;
    EXPECT_GT(appended.size(), text.size());

    // Without TMPDIR there is no trace file.
    scoped_env none("TMPDIR", nullptr);
    debug_result no_dir = s.run("Enter Enter \";tf\" Enter \";g\" Enter");
    EXPECT_TRUE(no_dir.shown("TMPDIR environment variable not set")) << no_dir.lines();
}

// The trace file's documented name is fixed, so whatever is planted under it must not be
// written through: a link, a file of another user, a pipe.
TEST(debugger, the_trace_file_refuses_what_is_planted_under_its_name) {
    debug_session s("debug_sum.spl");
    trace_dir tmp(s);
    const std::string& trace = tmp.file;
    std::string victim = s.root().dir() + "/victim.txt";
    // The message is cut to the debug window's width.
    std::string refused = ("Cannot open the trace file '" + trace + "'").substr(0, 59);

    std::ofstream(victim) << "keep me\n";
    fs::create_symlink(victim, trace);
    debug_result r = run_ok(s, "Enter Enter \";tf\" Enter \";g\" Enter");
    EXPECT_TRUE(r.shown(refused)) << r.lines();
    EXPECT_EQ(read_file(victim), "keep me\n");
    fs::remove(trace);

    ASSERT_EQ(mkfifo(trace.c_str(), 0600), 0);
    r = run_ok(s, "Enter Enter \";tf\" Enter \";g\" Enter");
    EXPECT_TRUE(r.shown(refused)) << r.lines();
    fs::remove(trace);

    if (geteuid() == 0) {
        std::ofstream(trace) << "another user's\n";
        ASSERT_EQ(chown(trace.c_str(), 65534, 65534), 0);
        r = s.run("Enter Enter \";tf\" Enter \";g\" Enter");
        EXPECT_TRUE(r.shown(refused)) << r.lines();
        EXPECT_EQ(read_file(trace), "another user's\n");
        fs::remove(trace);
    }

    // A file of the user's own is truncated and written.
    std::ofstream(trace) << "old\n";
    r = s.run("Enter Enter \";tf\" Enter \";tf\" Enter \";g\" Enter");
    EXPECT_TRUE(r.shown("Trace On")) << r.lines();
    std::string text = read_file(trace);
    EXPECT_TRUE(starts_with(text, "*** TRACE ON ")) << text;
}

// Quitting is no success: the program ends with -1, in its exit status and in the -r file.
TEST(debugger, quit_ends_the_program_with_minus_one) {
    debug_session s("debug_sum.spl");
    std::string exit_file = s.root().dir() + "/exit.txt";
    auto quit = [&](const std::string& keys) {
        std::ofstream(exit_file).close();
        debug_result r = s.run(keys, "-r '" + exit_file + "'");
        EXPECT_EQ(r.status, 255) << r.output;
        EXPECT_EQ(read_file(exit_file), "-1");
        EXPECT_EQ(r.params, "");
        return r;
    };
    // At the start entry there is no statement: quit at once.
    debug_result r = quit("Enter Enter \";q\" Enter");
    EXPECT_EQ(r.transcript.find("win_show 'TALVEX-4GL Debugger'"), std::string::npos);

    // At a statement it asks first: escape goes back to the commands, yes quits.
    r = quit("Enter Enter \";s\" Enter \";q\" Enter Esc \";f\" Enter Enter");
    EXPECT_NE(r.transcript.find("win_show 'TALVEX-4GL Debugger'"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("'This will terminate the application. Continue?"), std::string::npos);
}

TEST(debugger, the_help_key_shows_the_help_then_the_statement) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s, "Enter Enter \";s\" Enter F2 Enter Enter \";g\" Enter");
    size_t window = r.transcript.find("win_show 'TALVEX-4GL Interactive Debugging Facility'");
    ASSERT_NE(window, std::string::npos);
    EXPECT_NE(r.transcript.find("win_show 'TALVEX-4GL Interactive Debugger Help'", window), std::string::npos);
    ASSERT_GE(r.said.size(), 2u) << r.lines();
    EXPECT_EQ(r.said[0], "main+1: set a = 2");
    EXPECT_EQ(r.said[1], "main+1: set a = 2");
}

TEST(debugger, other_commands_answer_in_the_debug_window) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";b\" Enter \";c\" Enter \";e\" Enter \";m\" Enter \";is\" Enter \";is\" Enter \";iso\" Enter "
        "\";is\" Enter \";ix\" Enter \";Is\" Enter \";x\" Enter \";ca\" Enter \";za\" Enter \";z\" Enter \";z grand\" Enter "
        "\";g\" Enter");
    std::vector<std::string> want = {
        "No current statement", "No current statement", "escape = false", "No active screen",
        "SELECT information turned on", "SELECT information turned off", "SELECT information turned on",
        "SELECT information turned off", "Unknown Information option", "Unknown command", "Unknown command",
        "All breakpoints cleared", "All watches cleared", "No watch field supplied", "No current statement",
    };
    expect_said(r, want, said_as::whole);
}

TEST(debugger, the_lists_of_the_information_window) {
    debug_session s("debug_sum.spl");
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter \"3;s\" Enter \";ls\" Enter Enter \";lf\" Enter Enter \";lF LIS\" Enter Enter \";t\" Enter "
        "Enter \";ll\" Enter Enter \";lq\" Enter Enter \";la\" Enter \";lo\" Enter Enter \";g\" Enter");
    const std::string& t = r.transcript;
    EXPECT_NE(t.find("win_show 'TALVEX-4GL Debugger Information Window'"), std::string::npos) << t;
    for (const char* heading : {"'Screens'", "'References'", "'Fields:'", "'Value:'", "'BACK TRACE:'",
                                "'Loaded component libraries (and controlling program):'",
                                "'Last SQL command/query generated:'",
                                "'(NOTE: this may not be the last operation performed)'", "'Objects:'"})
        EXPECT_NE(t.find(heading), std::string::npos) << heading << "\n" << t;
    // Procedures with their counters: main entered once, add_on not yet.
    EXPECT_NE(t.find("col=0 'main                          '"), std::string::npos) << t;
    for (auto [name, entered] : {std::pair<std::string, std::string>{"main", "1"}, {"add_on", "0"}}) {
        size_t row = t.find("col=0 '" + name + std::string(30 - name.size(), ' ') + "'");
        ASSERT_NE(row, std::string::npos) << name << "\n" << t;
        size_t count = t.find("col=32 '", row);
        ASSERT_NE(count, std::string::npos) << name << "\n" << t;
        EXPECT_EQ(t.substr(count, 10), "col=32 '" + entered + "'") << name << "\n" << t;
    }
    // Local fields under the procedure's name, arrays by element, values at column 35.
    EXPECT_NE(t.find("col=0 'main.c'"), std::string::npos) << t;
    EXPECT_NE(t.find("col=0 'list[5]'"), std::string::npos) << t;
    EXPECT_EQ(t.find("col=0 'list'"), std::string::npos) << t;
    EXPECT_NE(t.find("col=35 '    5'"), std::string::npos) << t;
    // The back trace names the table and the procedures.
    EXPECT_NE(t.find("row=1 col=4 'main'"), std::string::npos) << t;
    EXPECT_TRUE(r.shown("Program not active")) << r.lines();
}

TEST(debugger, a_called_program_has_its_own_entries_and_the_caller_keeps_its_breakpoints) {
    debug_session s("debug_caller.spl");
    ASSERT_TRUE(s.also("debug_sum.spl"));
    debug_result r = run_ok(s,
        "Enter Enter \";s\" Enter Down Down \";b\" Enter \";g\" Enter "  // the caller: breakpoint at main+3
        "Enter Enter \";lb\" Enter Enter \";g\" Enter \";g\" Enter "     // the called program: help, start, end
        "\";g\" Enter");                                               // back at the caller's breakpoint
    EXPECT_EQ(r.params, "105\n2\n") << r.lines();
    std::vector<std::string> want = {"main+1: set x = 1", "main+2: call", "main+3: set x = 2", "Breakpoint set",
                                     "main+3: set x = 2"};
    expect_said(r, want);
    // The help window was shown again for the called program, whose breakpoint list is its own.
    size_t second_help = r.transcript.find("win_show 'TALVEX-4GL Interactive Debugger Help'",
                                           r.transcript.find("'Breakpoint set'"));
    EXPECT_NE(second_help, std::string::npos) << r.transcript;
    expect_not_listed(r, "'Break Points:'", "row=1 col=0 'main+3");
}

TEST(debugger, a_run_time_error_opens_the_debugger_at_the_failing_statement) {
    debug_session s("debug_fault.spl");
    debug_result r = s.run("Enter Enter \";g\" Enter \"k\" Enter \";g\" Enter");
    EXPECT_EQ(r.status, 255) << r.output;
    EXPECT_NE(s.root().error_log().find("SUBSCRIPT"), std::string::npos) << s.root().error_log();
    int at = first_line(r, "main+3: set");
    ASSERT_GE(at, 0) << r.lines() << r.transcript;
    EXPECT_EQ(r.said.at(size_t(at) + 1), "k=  9") << r.lines();
    // No acknowledgement is asked: the debugger took its place.
    EXPECT_EQ(r.transcript.find("'Enter Y to acknowledge:'"), std::string::npos) << r.transcript;
}

TEST(program_title, option_d_names_the_data_area) {
    debug_session s("debug_sum.spl", false);
    debug_result r = s.run("", "-d Sales");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.transcript.find("prog_title 'Sales' 0"), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("menu_title 'debug_sum'"), std::string::npos) << r.transcript;
}

TEST(program_title, a_program_naming_its_data_area_sets_it) {
    debug_session s("area_title.spl", false);
    debug_result r = run_ok(s, "");
    EXPECT_NE(r.transcript.find("prog_title 'Stores' 0"), std::string::npos) << r.transcript;
}
