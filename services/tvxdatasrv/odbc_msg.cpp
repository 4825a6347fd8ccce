/*
 * Reads and writes the big-endian header words of a message, keeping the length word, the payload
 * and its closing 0 in step.
 */
#include "services/tvxdatasrv/odbc_msg.h"

#include <cstring>

#include "format/bigendian.h"

int odbc_msg::op() const { return get_be16(bytes + OM_STATUS); }
int odbc_msg::id() const { return get_be16(bytes + OM_COUNT); }
int odbc_msg::length() const { return get_be16(bytes + OM_LENGTH); }

void set_msg_header(odbc_msg& m, int status, int count, const void* payload, int length) {
    if (length < 0) length = 0;
    if (length > OM_PAYLOAD_MAX) length = OM_PAYLOAD_MAX;
    put_be16(m.bytes + OM_STATUS, status);
    put_be16(m.bytes + OM_COUNT, count);
    put_be16(m.bytes + OM_LENGTH, length);
    // With length 0 nothing is copied, so payload may then be null.
    if (length > 0 && payload != m.payload()) std::memmove(m.payload(), payload, size_t(length));
    // After a full 4096 bytes this 0 lands at index 4102, the buffer's extra byte.
    m.bytes[OM_PAYLOAD + length] = 0;
}

void set_msg_text(odbc_msg& m, int status, int count, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > size_t(OM_ERROR_TEXT_MAX)) n = OM_ERROR_TEXT_MAX;
    set_msg_header(m, status, count, text, int(n));
}
