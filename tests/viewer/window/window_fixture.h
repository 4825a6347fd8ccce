// What the window tests share: the report fixtures of the viewer's pages/ folder, whether the
// toolkit's real web engine runs, and a desktop session of the test's own.
#pragma once

#include "tests/support/support.h"

#include <string>

// The text of a report fixture of the viewer's pages/ folder.
inline std::string pages_text(const std::string& name) { return read_file(std::string(TVX_VIEWER_PAGES) + "/" + name); }

// The toolkit's web engine trips the sanitizer inside its own libraries (its page teardown
// deletes with a mismatched size): under the sanitizer the runs that need it are left to the
// plain build, and the window shows its pages in a stand-in.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool real_engine = false;
#else
constexpr bool real_engine = true;
#endif

// A desktop session of the test's own: its runtime and configuration folders in a fresh folder,
// and no temporary folder named, so that the programs take their own.
struct desktop_session {
    temp_dir d;
    scoped_env runtime{"XDG_RUNTIME_DIR", d.str().c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    scoped_env temp_env{"TEMP", nullptr}, tmp_env{"TMP", nullptr};
};
