// The entry of the data server: the trace file, the command line and the channel, then the
// connection and the statement loop.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/message_box.h"
#include "foundation/site.h"
#include "screen/state.h"
#include "services/tvxdatasrv/connect.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/shm_channel.h"

namespace {

const char* const fixed_names[4] = {"TALVEX_ODBC_SEM2", "TALVEX_ODBC_SEM3", "TALVEX_ODBC_SEM1", "TALVEX_ODBC_MEM"};

[[noreturn]] void bad_parameters() {
    message_box("TALVEX ODBC SERVER", "Incorrect parameters passed", BOX_WARNING);
    tidy_up(-1);
}

[[noreturn]] void cannot_open() {
    message_box("TALVEX ODBC BACKEND", "Can't open semaphores/memory", BOX_WARNING);
    tidy_up(-1);
}

// A handle number: decimal digits only, else -1.
int handle_of(const char* text) {
    if (!text || !*text || std::strlen(text) > 9 || std::strspn(text, "0123456789") != std::strlen(text)) return -1;
    return std::atoi(text);
}

}  // namespace

int odbc_main(int argc, char** argv) {
    batch_mode = 1;  // library messages never open a box
    install_root();
    if (const char* dir = std::getenv("TVXDATASRV_TRACE_DIR"); dir && *dir && trace_open(dir) != 0) {
        message_box("TALVEX ODBC BACKEND", "Can't open trace file", BOX_WARNING);
        tidy_up(-1);
    }
    if (argc < 2) bad_parameters();
    std::string option = argv[1];
    std::unique_ptr<chan_sem> sems[3];
    int area_fd = -1;
    if (option == "-b" || option == "-B") {
        if (argc != 6) bad_parameters();
        int h[4];
        for (int i = 0; i < 4; ++i)
            if ((h[i] = handle_of(argv[2 + i])) < 0) bad_parameters();
        if (h[0] == 0 || h[2] == 0 || h[3] == 0) bad_parameters();
        for (int i = 0; i < 4; ++i)
            if (fcntl(h[i], F_GETFD) < 0) cannot_open();
        for (int i = 0; i < 3; ++i)
            if (!(sems[i] = event_sem_adopt(h[i]))) cannot_open();
        area_fd = h[3];
    } else if (option == "-n" || option == "-N" || option == "-x") {
        const char* const* names = fixed_names;
        if (option == "-x") {
            if (argc != 2) bad_parameters();
        } else {
            if (argc != 6) bad_parameters();
            names = argv + 2;
        }
        for (int i = 0; i < 3; ++i)
            if (!(sems[i] = named_sem_open(names[i]))) cannot_open();
        if ((area_fd = shm_object_open(names[3])) < 0) cannot_open();
    } else {
        bad_parameters();
    }
    auto area = std::make_unique<shm_area>();
    if (area->map_fd(area_fd) != 0) {
        message_box("TALVEX ODBC BACKEND", "Can't map communications area into memory", BOX_WARNING);
        tidy_up(-1);
    }
    locale_init();
    auto watch = std::make_shared<peer_watch>(getppid());
    server_channel = std::make_unique<shm_channel>(std::move(sems[0]), std::move(sems[1]), std::move(sems[2]),
                                                   std::move(area), [watch] { return watch->alive(); });
    odbc_connect(*server_channel);
    int code;
    {
        odbc_dispatcher dispatcher(*server_channel);
        code = dispatcher.run();
    }
    tidy_up(code);
}
