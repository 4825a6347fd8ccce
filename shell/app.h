// The application shell of the programs that show windows: start-up with the main frame and
// the terminal window back end when a display exists, else the program runs headless.
#pragma once

// Makes the application, the main frame (hidden until a window is shown) and the back end, and
// runs the program's main routine inside the first dispatched event; the process ends with its
// result. A second close of the main frame while the program runs ends it through
// abort_routine (with 0) when one is given, else with the exit status so far.
[[noreturn]] void shell_run(int argc, char** argv, int (*main_routine)(int, char**),
                            void (*abort_routine)(int) = nullptr);

// What a program's start differs in: whether it may run in the shell's window, how it reports a
// key script that cannot be read (its reason on standard error, after the program's name when
// `name_program` holds, then `script_status` is returned), and what it does just before its main
// routine runs in the window (nothing when null).
struct shell_start_form {
    bool windows = true;
    bool name_program = true;
    int script_status = 1;
    void (*entering_window)() = nullptr;
};

// The start of a program that may show windows: the key script the tests name in the
// environment, then, without a script and with a display, when `form.windows` holds, the program
// inside the shell (shell_run); else main_routine runs headless and its result is returned.
int shell_start(int argc, char** argv, int (*main_routine)(int, char**), void (*abort_routine)(int),
                const shell_start_form& form = {});
