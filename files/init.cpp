/*
 * Starts the screen library, then installs ora_error_text for database messages.
 */
#include "files/init.h"

#include "files/ora_session.h"
#include "foundation/error_text.h"
#include "screen/init.h"

void files_init() {
    screen_init();
    db_message_install(ora_error_text);
}
