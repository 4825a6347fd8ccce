// tvxsetup: prepares the "lib" folder of a new installation.
//   tvxsetup [-a] [root]
// root: the installation root (default: the install root of this program); -a also writes the
// built-in level-9 accounts (product, support and administrator).
#include <string>

#include "utilities/tvxsetup/hooks.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/message_box.h"
#include "foundation/user.h"
#include "utilities/tvxsetup/setup.h"

int main(int argc, char** argv) {
    install_program_hooks();
    bool builtin = false;
    std::string root;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::string(argv[i]) != "-a") break;
        builtin = true;
    }
    if (i < argc && argv[i][0] != '-') root = argv[i++];
    if (i < argc) {
        message_box("TALVEX", "Usage: tvxsetup [-a] [installation-root]", BOX_WARNING);
        tidy_up(1);
    }
    if (root.empty()) {
        install_root_once();
        root = tvx_root();
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const char* login = os_login_name();
    if (!setup_environment(root, login ? login : "", builtin))
        message_box("TALVEX", "Can't create talvex user file", BOX_WARNING);
    tidy_up(0);
}
