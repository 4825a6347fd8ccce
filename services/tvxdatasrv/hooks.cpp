// The data server's program hooks. It opens no screen: an error while a request is served goes
// back to that request's recovery point with its text pending; any other end goes through
// odbc_exit.
#include "services/tvxdatasrv/hooks.h"

#include <cstdint>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "screen/keys.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/server.h"

namespace {

void end_server(int code) {
    if (request_active) {
        if (dict_open_state == 1) {
            trace("In tidy_up/open_dict,ret=%d)\n", code);
            dict_open_state = -1;
        }
        throw odbc_recovery{code};
    }
    odbc_exit(code);
}

void pending(const char* text) {
    set_pending_error(text);
    trace("%s\n", text);
}

// The object's descriptor lies in the operations table of the query being served.
void pending_file_error(const char* operation, const unsigned char* obj, int status, int) {
    char text[PENDING_ERROR_SIZE];
    const char* name = obj && op_table_base ? reinterpret_cast<const char*>(op_table_base + get_be24(obj + OBJ_NAME)) : "";
    format_io_error(text, sizeof text, operation, name, static_cast<int16_t>(status));
    pending(text);
}

}  // namespace

void install_program_hooks() {
    program_hooks hooks = program_hooks_common(end_server, pending);
    hooks.report_file_error = pending_file_error;
    program_hooks_install(hooks);
    key_commands_install(key_commands_none());
}
