// The message of the data server's channel: a 6-byte header of three big-endian signed 16-bit
// words and at most 4096 payload bytes. The shared area holds one message; the server's own
// buffer holds one more byte, the 0 stored after every received payload.
#pragma once

#include <cstdint>

constexpr int OM_STATUS = 0;         // request: the operation number; reply: the status
constexpr int OM_COUNT = 2;          // request: the statement id; reply: a count, code or id
constexpr int OM_LENGTH = 4;         // the number of payload bytes, 0 to OM_PAYLOAD_MAX
constexpr int OM_PAYLOAD = 6;        // the payload
constexpr int OM_PAYLOAD_MAX = 4096;
constexpr int OM_AREA_SIZE = OM_PAYLOAD + OM_PAYLOAD_MAX;  // the shared area: 4102 bytes
constexpr int OM_BUFFER_SIZE = OM_AREA_SIZE + 1;           // the private buffer: room for the 0 after a payload
constexpr int OM_ERROR_TEXT_MAX = 199;                     // error texts in a reply payload

// Operation numbers of a request.
constexpr int OP_CONNECT = 1;
constexpr int OP_DISCONNECT = 2;
constexpr int OP_NEW_STATEMENT = 3;
constexpr int OP_CLOSE = 4;
constexpr int OP_DROP = 5;
constexpr int OP_PREPARE = 6;
constexpr int OP_EXECUTE = 7;
constexpr int OP_FETCH = 8;
constexpr int OP_COL_INFO = 9;
constexpr int OP_TABLES = 10;
constexpr int OP_COLUMNS = 12;
constexpr int OP_SPEC_COLUMNS = 14;
constexpr int OP_STATISTICS = 15;
constexpr int OP_PRIMARY_KEYS = 16;
constexpr int OP_FOREIGN_KEYS = 17;
constexpr int OP_TYPE_INFO = 18;
constexpr int OP_HANDSHAKE = 19;

// The column descriptor, payload of each column message of Get Col Info.
constexpr int OCD_SIZE = 0;    // the size word
constexpr int OCD_LENGTH = 2;  // the value's byte length in a row
constexpr int OCD_OFFSET = 4;  // the value's byte offset in a row
constexpr int OCD_TYPE = 6;    // the type letter
constexpr int OCD_NAME = 7;    // the name, unterminated, to the end of the payload

// Connection statuses of the reply to Connect; its count word is always CONNECT_COUNT.
constexpr int CONNECT_OK = 0;
constexpr int CONNECT_NOT_PERMITTED = 1;
constexpr int CONNECT_BAD_DIR = 2;  // also: the connection string is incomplete (count 0, then the server ends)
constexpr int CONNECT_BAD_USER = 13;
constexpr int CONNECT_DICT_ERROR = 9997;
constexpr int CONNECT_BAD_DNO = 9998;
constexpr int CONNECT_COUNT = 32;

// End of data: the count of a Fetch that found no row.
constexpr int ODBC_END_OF_DATA = 110;

struct odbc_msg {
    unsigned char bytes[OM_BUFFER_SIZE] = {};

    int op() const;      // the first header word (the status in a reply)
    int id() const;      // the second header word (the count in a reply)
    int length() const;  // the payload length word
    unsigned char* payload() { return bytes + OM_PAYLOAD; }
    const unsigned char* payload() const { return bytes + OM_PAYLOAD; }
    // The payload as a text: a received payload is followed by a 0 byte.
    const char* text() const { return reinterpret_cast<const char*>(bytes + OM_PAYLOAD); }
};

// Fills the header and copies the payload (at most OM_PAYLOAD_MAX bytes, the rest cut), unless it
// already lies in the message's payload; stores the 0 after it.
void set_msg_header(odbc_msg& m, int status, int count, const void* payload, int length);
// A reply with a text payload (error texts are cut to OM_ERROR_TEXT_MAX characters).
void set_msg_text(odbc_msg& m, int status, int count, const char* text);
