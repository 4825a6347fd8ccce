// What the screen library calls of the application shell above it: the shell's menu commands
// of the key dispatcher and its keyboard macros. The shell installs them; until then each one
// ends the program with an internal error. The macro state is the screen library's: the shell
// sets it, the key queue reads it.
#pragma once

struct shell_services {
    int (*shell_menu)();                  // -6: the shell command window of the terminal menu
    int (*run_qtool)();                   // -12: the helper program
    int (*mail_desk_cmd)();               // -18: mail
    int (*run_shortcut_menu)();           // -33: the shortcut menu
    int (*run_favourites)();              // -42: the favourites
    int (*macro_play_key)(int vk);        // nonzero when it consumed the virtual key
    void (*macro_capture_key)(int code);  // records a code into the macro being captured
    void (*macro_capture_cancel)();       // ends a recording without storing it
};

extern shell_services shell_calls;
void shell_services_install(const shell_services& services);

extern int macro_capturing;  // a macro is being recorded
extern int macro_count;      // macros defined
