// The instruction set of operations tables: every opcode with its length and operand layout, in
// one table that the compiler's emitter, the engine's interpreter and the dump tool share.
#pragma once

#include <cstdint>

enum opcode : int {
    OP_NOP = 0,               // cancelled operation
    OP_COMPARE = 1,           // relational test: A parent link, W relation word
    OP_LINK_TRUE = 2,         // AND of a condition: A parent link, W bit 0x0002
    OP_LINK_FALSE = 3,        // OR of a condition: A parent link, W bit 0x0002
    OP_MUL = 4,               // "*"
    OP_DIV = 5,               // "/"
    OP_ADD = 6,               // "+"
    OP_SUB = 7,               // "-"
    OP_MOD = 8,               // "%"
    OP_NEG = 9,               // unary minus
    OP_PUSH_FIELD = 10,       // push a field's value
    OP_PUSH_LITERAL = 11,     // push a literal of the operation area
    OP_EVAL = 12,             // evaluate a chain
    OP_BUILTIN = 13,          // call a built-in function
    OP_ASSIGN = 14,           // SET target = value
    OP_IF = 15,               // IF, ELSE-IF
    OP_WHILE = 16,            // WHILE, FOR
    OP_REPEAT = 17,           // REPEAT ... UNTIL
    OP_GOTO = 18,             // continue after the named operation
    OP_LABEL = 19,            // first operation of a chain that has none
    OP_BREAK = 20,
    OP_CONTINUE = 21,
    OP_SWITCH = 22,
    OP_CASE = 23,
    OP_PUSH_AGGREGATE = 24,
    OP_ACCEPT = 25,
    OP_DISPLAY = 26,
    OP_PRINT_LAYOUT = 27,
    OP_CLEAR = 28,
    OP_REFRESH = 29,
    OP_REPORT_SECTION = 30,
    OP_BOX = 31,
    OP_MESSAGE = 32,
    OP_ABORT = 33,
    OP_ACK_MESSAGE = 34,
    OP_OPTION = 35,
    OP_REPORT = 36,
    OP_PAGE = 37,
    OP_SKIP = 38,
    OP_NEED = 39,
    OP_FINISH_REPORT = 40,
    OP_OPEN = 41,
    OP_CLOSE = 42,
    OP_POSITION = 43,
    OP_GET = 44,
    OP_INSERT = 45,
    OP_UPDATE = 46,
    OP_DELETE = 47,
    OP_UNLOCK = 48,
    OP_EXTRACT = 49,
    OP_SERIAL = 50,
    OP_INITIALISE = 51,
    OP_SAVE = 52,
    OP_RESTORE = 53,
    OP_BEGIN_WORK = 54,
    OP_COMMIT_WORK = 55,
    OP_ROLLBACK_WORK = 56,
    OP_DO = 57,
    OP_DO_PARAMS = 58,
    OP_RE_ENTER = 59,
    OP_CONFIRM = 60,
    OP_EXIT = 61,
    OP_COMMAND = 62,
    OP_CALL = 63,
    OP_QUERY = 64,
    OP_PUSH_TYPED_LITERAL = 65,
    OP_PUSH_FIELD_REF = 66,
    OP_PUSH_MODE = 67,
    OP_PUSH_OBJECT_REF = 68,
    OP_STRING = 69,
    OP_AUDIT = 70,
    OP_BACK_TO_DETAIL = 71,
    OP_CONTINUE_ENTRY = 72,
    OP_PAUSE = 73,
    OP_SET_REPORT = 74,
    OP_SELECT = 75,
    OP_PUSH_SELECT_FIELD = 76,
    OP_BOX_CHAR = 77,
    OP_FILL_ARRAY = 78,
    OP_IMAGE = 79,
    OP_LOCKING_METHOD = 80,
    OP_STATEMENT = 81,        // statement marker (-d only)
    OP_RESELECT = 82,
    OP_CHECK_BOX = 83,
    OP_RADIO_BUTTON = 84,
    OP_PUSH_PART = 85,        // read by the engine, never emitted
    OP_COPY_FIELDS = 86,
    OP_PUSH_TEXT_ITEM = 87,   // translatable literal
    OP_CHOOSE = 88,           // IF_THEN_ELSE value
    OP_RESERVED_89 = 89,
    OP_RESERVED_90 = 90,
    OP_RESERVED_91 = 91,
    OP_RESERVED_92 = 92,
    OP_COUNT = 93,
};

// Words in slot W (bytes 7-8) of particular opcodes.
enum : int {
    DOF_LOCAL = 0x0001,       // do, do_params: LOCAL
    DOF_NEXT = 0x0002,        // NEXT
    DOF_SUB_SCREEN = 0x0200,  // SUB-SCREEN
    DOF_SAME = 0x0800,        // SAME
    DOF_SHOW = 0x1000,        // SHOW
    DOF_ONCE = 0x2000,        // ONCE
    SWITCHF_COLLATE = 0x0008, // switch: collating order
    SWITCHF_ASCII = 0x0010,   // switch: ASCII order
    RFSH_SCREEN = 0,       // refresh kinds
    RFSH_DATA = 1,
    RFSH_PROMPTS = 2,
    RFSH_REVIEW = 3,
    REPORTF_NO_MESSAGE = 1,   // report
    PAGEF_NO_FOOTER = 0x0001, // page
    PAGEF_NO_HEADER = 0x0002,
    SKIPF_TO = 1,             // skip: SKIP TO a line
    CLOSEF_REMOVE = 0x0001,   // close
    CLOSEF_LOCAL = 0x0002,    // close, unlock
    UPDATEF_LOCK = 0x0040,    // update
    SAVE_PUSH = 1,            // save: 0 SAVE, 1 PUSH
    RESTOREF_POP = 0x0001,    // restore
    RESTOREF_LEAVING_ALL = 0x0002,
    RESTOREF_FIELD_LIST = 0x0004,
    BEGINF_FREE_LOCKS = 0x0001,  // begin_work
    BEGINF_LEAVING = 0x0002,
    AUDITF_OFF = 1,           // audit
    SETREP_FONT = 1,          // set_report attributes: DEFAULT FONT
    SETREP_PITCH = 2,         // DEFAULT PITCH
    SETREP_POINT = 3,         // DEFAULT POINT
    SETREP_PAGE_NUMBER = 4,   // PAGE-NUMBER
    SETREP_DRILL_LEVEL = 5,   // DRILL-DOWN-LEVEL
    LOCKM_WAIT_TIMEOUT = 0,    // locking_method: WAIT-WITH-TIMEOUT
    LOCKM_NO_WAIT = 1,         // NO-WAIT
    LOCKM_WAIT = 2,            // WAIT
    REF_SIZEWORD = 0x2100,    // push_field_ref, push_mode, push_object_ref: a 4-byte offset
    MODE_SHOW_SIZEWORD = 0x2500,  // push_mode of "show" (-1)
};

// How an operand's bytes are read.
enum op_operand_kind : char {
    OPK_RECORD = 'r',   // BE24 offset of a descriptor, node, text or literal
    OPK_CHAIN = 'c',    // BE24 offset of the first operation of another chain
    OPK_TARGET = 'o',   // BE24 offset of the operation after which execution continues
    OPK_NUMERIC = 'n',  // 3 bytes: immediate, or with bit 23 the offset of a value chain
    OPK_WORD = 'w',     // BE16 count, flag word, size word or code
    OPK_BYTE = 'b',     // one byte
    OPK_BOXED = 'k',    // BE24 offset of a 4-byte big-endian integer (token code or descriptor)
    OPK_LETTER = 'l',   // BE16 holding a type letter
};

struct op_operand {
    uint8_t pos;        // first byte inside the operation
    uint8_t width;      // 1, 2 or 3 bytes
    char kind;          // op_operand_kind
    const char* name;   // what it holds
};

struct op_info {
    const char* name;        // the opcode's name
    uint8_t length;          // bytes the compiler allocates (opcode 13: without -d)
    uint8_t read_length;     // bytes the engine reads (differs for opcode 85 only)
    op_operand operands[6];  // used operands in byte order; width 0 ends the list
    const char* meaning;     // one line: what the operation does
};

extern const op_info op_table_info[OP_COUNT];

constexpr int OP_BUILTIN_DEBUG_LENGTH = 12;  // opcode 13 in a table compiled with -d

// Bytes of an operation with this opcode as the compiler emits it; 0 for an unknown opcode.
int op_length(int opcode, bool debug);
// Bytes the engine reads for it (opcode 85 is 18, although never emitted); 0 when unknown.
int op_read_length(int opcode, bool debug);
