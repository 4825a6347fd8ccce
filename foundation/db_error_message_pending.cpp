#include "foundation/db_message.h"

// Least body until the real one lands: the database session provides the message texts.
int db_error_message(int, char* buf, int size) {
    if (size > 0) buf[0] = '\0';
    return 0;
}
