// The application shell of the programs that show windows: start-up with the main frame and
// the terminal window back end when a display exists, else the program runs headless.
#pragma once

// Makes the application, the main frame (hidden until a window is shown) and the back end, and
// runs the program's main routine inside the first dispatched event; the process ends with its
// result. A second close of the main frame while the program runs ends it through
// abort_routine (with 0) when one is given, else with the exit status so far.
[[noreturn]] void shell_run(int argc, char** argv, int (*main_routine)(int, char**),
                            void (*abort_routine)(int) = nullptr);
