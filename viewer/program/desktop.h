// Small desktop services of the viewer program: the ".tqr" file type (a shared-mime-info
// package and a desktop entry under XDG_DATA_HOME, made the type's default application), the
// main window's placement between runs, and the exclusive-open test of a file.
#pragma once

#include <string>

extern const char* const tqr_mime_type;      // "application/x-talvex-tqr"
extern const char* const tqr_desktop_id;     // "talvex-ko-report-viewer.desktop"

// Registers ".tqr" for the viewer program at viewer_path, only when no type is known for the
// extension at all (an association with another program is left alone). 0, or -1 with error.
int register_tqr_type(const std::string& viewer_path, std::string& error);

struct window_setting {
    int x = 0, y = 0, width = 0, height = 0, status = 0;
};
// Takes each stored value that is 0 or more (x, y, status) or above 0 (width, height).
void load_window_setting(window_setting& w);
// x and y below 0 are saved as 0; width and height only above 0; status always. The result of
// the last write (0 / -1).
int save_window_setting(int x, int y, int width, int height, int status);

// 0 when no other process holds the file (an exclusive lock could be taken and was released
// at once), -1 otherwise or when it cannot be opened.
int can_open_exclusive(const std::string& path);
