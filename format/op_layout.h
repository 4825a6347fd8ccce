// Byte layout of an operations table (".op6"): the header, the text item table, the descriptor
// records and the small list nodes. Every field is a byte position inside its record; numbers are
// big-endian (get_be16/get_be24/get_be32); an "offset" is a BE24 count of bytes from the first byte
// of the header, 0 = none. Shared by the compiler, the engine and the dump tool.
#pragma once

#include <cstdint>

// --- File --------------------------------------------------------------------------------------
constexpr uint32_t OP_MAGIC = 0x0D0AFF0A;  // header bytes 33-36
constexpr int OP_VERSION_MIN = 3;           // oldest table version a reader accepts
constexpr int OP_VERSION_MAX = 7;           // newest
constexpr int OP_ROUND = 8;                 // both areas are stored rounded up to a multiple of 8

// --- Header (op_header), 95 bytes at offset 0 ---------------------------------------------------
enum : int {
    OPH_TIME = 0,           // BE32 compile time, seconds since 1970-01-01 UTC
    OPH_VERSION = 4,        // BE16 table version, 3 to 7
    OPH_IDENT = 6,          // BE24 identification text "@(#) %s compiled on %s"
    OPH_ENTRY = 9,          // BE24 entry proc_entry (first block, or the one named "main")
    OPH_PROCS = 12,         // BE24 first proc_entry
    OPH_OBJECTS = 15,       // BE24 first obj_desc
    OPH_FIELDS = 18,        // BE24 first fld_desc
    OPH_MODES = 21,         // BE24 first mode_desc (built-in modes first)
    OPH_REPORTS = 24,       // BE24 first report_desc
    OPH_QUERIES = 27,       // BE24 first named query descriptor
    OPH_TEXT_ITEMS = 30,    // BE24 text item table, 0 when there are no items
    OPH_MAGIC = 33,         // 4 bytes 0D 0A FF 0A
    OPH_OBJECT_COUNT = 37,  // BE16 number of objects
    OPH_FIELD_COUNT = 39,   // BE16 number of fields
    OPH_SCREEN_COUNT = 41,  // BE16 number of proc_entry records (screens, menus, procedures)
    OPH_REPORT_COUNT = 43,  // BE16 number of reports
    OPH_ITEM_COUNT = 45,    // BE16 text item entries including entry 0 (items + 1), 0 when none
    OPH_FLAGS = 49,         // BE16 header flags (OPF_*)
    OPH_OP_LENGTH = 51,     // BE32 length of the operation area with the header (multiple of 8)
    OPH_DATA_LENGTH = 55,   // BE32 length of the data area (multiple of 8)
    OPH_DICT1 = 63,         // BE24 path of the first dictionary, 0 without a dictionary
    OPH_DICT2 = 66,         // BE24 path of the second dictionary
    OPH_DICT1_VERSION = 69, // BE24 version text of the first dictionary, 0 when empty
    OPH_DICT2_VERSION = 72, // BE24 version text of the second dictionary
    OPH_VERSIONS = 75,      // BE24 first version record (VERSION-NUMBER)
    OPH_SYSTEM_NAME = 78,   // BE24 system name of option -p (an empty text without it)
    OPH_DICT3 = 81,         // BE24 path of the third dictionary
    OPH_DICT3_VERSION = 84, // BE24 version text of the third dictionary
    OPH_MAPS = 87,          // BE24 first screen-mapping node (EXPORT)
    OPH_LINKS = 90,         // BE24 first LINK node
    OPH_MAP_SLOTS = 93,     // BE16 screen-mapping slots handed out (numbered from 1)
    OPH_SIZE = 95,
};

// Header flags (bytes 49-50).
enum : int {
    OPF_DEBUG = 0x0001,          // compiled with -d: statement markers, debugger allowed
    OPF_ERROR_LISTS = 0x0002,    // ON ERROR code lists are honoured (always set)
    OPF_ALWAYS = 0x0004,         // always set by the compiler
    OPF_ORIGIN = 0x4000,         // origin recorded (always set)
    OPF_OFFICIAL = 0x8000,       // compiled with -n: official release
};

// --- Text item table: entries of 5 bytes, entry 0 unused ----------------------------------------
enum : int {
    TXI_KIND = 0,    // kind letter: N mode name, H help, D display/prompt, P print, M message,
                     // O option, G translatable literal
    TXI_LENGTH = 1,  // text length in bytes, 0 when 256 or more (measure the NUL-terminated text)
    TXI_TEXT = 2,    // BE24 offset of the NUL-terminated text
    TXI_SIZE = 5,
};
constexpr int TEXT_ITEM_LIMIT = 65534;  // highest item number

// --- Operation record (op_rec) -------------------------------------------------------------------
enum : int {
    OPR_NEXT = 0,    // BE24 next operation of the chain, 0 ends it
    OPR_OPCODE = 3,  // opcode 0 to 92
    OPR_A = 4,       // slot A, BE24
    OPR_W = 7,       // slot W, BE16
    OPR_B = 9,       // slot B, BE24
    OPR_C = 12,      // slot C, BE24
    OPR_D = 15,      // slot D, BE24
    OPR_E = 18,      // slot E, BE24
};
constexpr uint32_t NUM_CHAIN_BIT = 0x800000;  // numeric operand: set = offset of a value chain
constexpr uint32_t NUM_IMMEDIATE_MAX = 0x7FFFFF;

// Relation word of compare (slot W of opcode 1).
enum : int {
    REL_EQUAL = 0x1000,     // true when equal
    REL_GREATER = 0x2000,   // true when greater
    REL_LESS = 0x4000,      // true when less
    REL_OUTCOMES = 0x7000,  // the three outcome bits
    REL_LIST = 0x0001,      // member of a list: keep the left operand when undecided
    REL_OR = 0x0002,        // operand of an OR
    REL_LIKE = 0x0004,      // pattern match
    REL_COLLATE = 0x0008,   // collating order
    REL_ASCII = 0x0010,     // plain character order
    REL_KEEP = 0x0020,      // keep the values below on the stack (condition inside a value)
    REL_NOCASE = 0x0040,    // case-blind
};

// --- Object (obj_desc), 41 bytes -----------------------------------------------------------------
enum : int {
    OBJ_NEXT = 0,        // offset: next object
    OBJ_NAME = 3,        // offset: object name
    OBJ_MEMBERS = 6,     // offset: first rec_fld of the record
    OBJ_FILE = 9,        // offset: file or table name text, or 0
    OBJ_RECORD = 15,     // BE24 data-area offset of the record buffer
    OBJ_KEYS = 18,       // offset: first key_def
    OBJ_LIKE = 21,       // offset: object this one was declared LIKE, or 0
    OBJ_NUMBER = 24,     // BE16 object number, 0 to n-1
    OBJ_FLAGS = 26,      // BE16 flags (OBJF_*)
    OBJ_RECLEN = 28,     // BE16 record length in bytes
    OBJ_DICT_ID = 30,    // BE16 obj_id in its dictionary
    OBJ_DICT = 32,       // BE16 dictionary number, 0xFFFF for a program object
    OBJ_FILE_TYPE = 37,  // byte: file-type letter
    OBJ_VERSION = 38,    // byte: version character
    OBJ_SEPARATOR = 39,  // byte: field separator of delimited text files
    OBJ_ISAM_OPTION = 40,  // byte: indexed-file option
    OBJ_SIZE = 41,
};
enum : int {
    OBJF_LOCKED = 0x0001,      // access: the file is locked
    OBJF_PARTIAL = 0x0002,     // only the used fields are members
    OBJF_DEFINED = 0x0010,     // the record is complete
    OBJF_NO_JOINS = 0x0020,    // NO-FIELD-JOINS
    OBJF_NO_ROWID = 0x0040,    // NO-ROWID (with OBJF_PARTIAL)
    OBJF_WRITTEN = 0x0100,     // access: records are written
    OBJF_DELETED = 0x0200,     // access: records are deleted
    OBJF_UPDATED = 0x0400,     // access: records are updated
    OBJF_READ_LOCK = 0x2000,   // access: read with a lock
    OBJF_STORED = 0x0072,      // the bits a stored table keeps
};

// --- Member (rec_fld), 14 bytes ------------------------------------------------------------------
enum : int {
    RECF_OBJECT = 0,      // offset: owning obj_desc
    RECF_FIELD = 3,       // offset: fld_desc
    RECF_NEXT_FIELD = 6,  // offset: next member of the same field
    RECF_NEXT_OBJ = 9,    // offset: next member of the same object
    RECF_POS = 12,        // BE16 offset of the field within the record
    RECF_SIZE = 14,
};

// --- Key (key_def), 10 bytes, and key part (key_part), 8 bytes ------------------------------------
enum : int {
    KEY_NEXT = 0,    // offset: next key
    KEY_NUMBER = 4,  // byte: key number from 1
    KEY_FLAGS = 5,   // BE16 KEYF_*
    KEY_PARTS = 7,   // offset: first key_part
    KEY_SIZE = 10,
};
enum : int { KEYF_UNIQUE = 0x0001, KEYF_DB_ONLY = 0x0002, KEYF_COMPRESS = 0x0004 };
enum : int {
    KPART_NEXT = 0,   // offset: next part
    KPART_FIELD = 3,  // offset: fld_desc
    KPART_FLAGS = 6,  // BE16 0x0001 descending
    KPART_SIZE = 8,
};
constexpr int KPARTF_DESCENDING = 0x0001;

// --- Field (fld_desc), 39 bytes ------------------------------------------------------------------
enum : int {
    FD_NEXT = 0,        // offset: next field (global or the screen's local list)
    FD_NAME = 3,        // offset: field name
    FD_STORAGE = 6,     // BE24 storage in the data area (or local storage), 0 until given
    FD_OCCURS = 9,      // BE16 occurrences, 1 to 32767
    FD_SIZEWORD = 11,   // BE16 size word, 0x8000 added for ROUNDED
    FD_ELEMENT = 13,    // BE16 bytes of one occurrence
    FD_TYPE = 15,       // byte: type letter
    FD_MEMBERS = 16,    // offset: first rec_fld holding the field
    FD_DICT_ID = 19,    // BE16 fld_id, 0xFFFF for a program field
    FD_FLAGS = 21,      // BE16 FDF_*
    FD_COLUMN = 23,     // offset: database column name, or 0
    FD_NUMBER = 26,     // BE16 field number, 0 to n-1
    FD_DICT = 28,       // BE16 defining dictionary; 0xFFFF program field, 0xFFFE local/parameter
    FD_DOC_DICT = 30,   // BE16 documentation dictionary, 0xFFFF none
    FD_DRILL_BACK = 32, // offset: DRILL-BACK text, or 0
    FD_SIZE = 39,
};
enum : int { FDF_UPPER = 0x0001, FDF_LOWER = 0x0002, FDF_JUSTIFY = 0x0004 };
constexpr int FD_ROUNDED = 0x8000;
constexpr int DICT_PROGRAM = 0xFFFF;  // defined by the program itself
constexpr int DICT_LOCAL = 0xFFFE;    // a local or parameter field

// --- Screen, menu or procedure (proc_entry), 121 bytes -------------------------------------------
enum : int {
    PROC_PROMPT_ROW = 4,     // numeric operand: PROMPT @ row
    PROC_PROMPT_COL = 7,     // numeric operand: PROMPT @ column
    PROC_WIN_TOP = 10,       // numeric operand: WINDOW top row
    PROC_WIN_LEFT = 13,      // numeric operand: WINDOW left column
    PROC_WIN_BOTTOM = 16,    // numeric operand: WINDOW bottom row
    PROC_WIN_RIGHT = 19,     // numeric operand: WINDOW right column
    PROC_REL_ROW = 22,       // numeric operand: RELATIVE TO row
    PROC_REL_COL = 25,       // numeric operand: RELATIVE TO column
    PROC_NUMBER = 28,        // BE16 screen number, 0 to n-1
    PROC_NAME = 30,          // offset: name
    PROC_NEXT = 33,          // offset: next entry
    PROC_MODES = 36,         // offset: first mode reference node
    PROC_PRIMARY = 39,       // offset: PRIMARY obj_desc
    PROC_QUERY = 42,         // offset: SELECT query of the screen
    PROC_WHEN = 45,          // chain: WHEN condition
    PROC_BEFORE = 51,        // chain: BEFORE section
    PROC_AFTER = 54,         // chain: AFTER section
    PROC_DETAIL = 57,        // chain: DETAIL section
    PROC_CONFIRM = 60,       // offset: the CONFIRM operation, 0 when none
    PROC_LINK = 63,          // offset: LINK node of the bound component library
    PROC_FLAGS_A = 66,       // BE16 kind (bits 0-1), PROCA_API and option bits
    PROC_FLAGS_B = 68,       // BE16 REVIEW/DATA-GRID options, PROCB_*
    PROC_REVIEW_COUNT = 70,  // BE16 review entries (OCCURS)
    PROC_REVIEW_LINES = 72,  // BE16 lines per review entry (BY), 1 by default
    PROC_REVIEW_ROW = 74,    // BE16 first review row
    PROC_KEY_FIELDS = 76,    // byte: PRIMARY clause key fields given
    PROC_KEY_NUMBER = 77,    // byte: PRIMARY clause key number
    PROC_PARAMS = 80,        // offset: first PARAMETERS node
    PROC_RETURNS = 83,       // offset: first RETURNING node
    PROC_LOCALS = 86,        // offset: first local field
    PROC_LOCAL_SIZE = 91,    // BE16 size of the local storage
    PROC_BUTTON_SIZE = 93,   // numeric operand: BUTTON-SIZE
    PROC_FOREGROUND = 96,    // numeric operand: foreground colour
    PROC_BACKGROUND = 99,    // numeric operand: background colour
    PROC_REVIEW_FG = 102,    // numeric operand: REVIEW foreground colour
    PROC_REVIEW_BG = 105,    // numeric operand: REVIEW background colour
    PROC_TITLE = 108,        // chain: TITLE
    PROC_FLAGS_C = 111,      // BE16 PROCC_*
    PROC_MAP_SLOT = 113,     // BE16 screen-mapping slot number, 0 when none
    PROC_WIN_POSITION = 115, // numeric operand: WINDOW-POSITION
    PROC_SIZE = 121,
};
enum : int {
    PROC_KIND_MASK = 0x0003,  // 0 forward reference only, 1 SCREEN, 2 MENU, 3 PROCEDURE
    PROC_KIND_SCREEN = 1,
    PROC_KIND_MENU = 2,
    PROC_KIND_PROCEDURE = 3,
    PROCA_API = 0x0004,          // an API procedure
    PROCB_SAME_FORWARD = 0x4000, // a DO ... SAME named the entry before its definition
    PROCB_REFERENCED = 0x8000,   // named by a DO or other reference
    PROCC_NO_OK_CANCEL = 0x0001,
    PROCC_POSITION_ON_OK = 0x0002,
    PROCC_FORM_ENTRY = 0x0004,
    PROCC_SEQUENTIAL_ENTRY = 0x0008,
    PROCC_HAS_OPTIONS = 0x0010,  // the DETAIL holds OPTION statements
    PROCC_EXPORT = 0x0020,       // in the header's screen-mapping list
    PROCC_NO_OVERRIDE = 0x0040,
    PROCC_CAN_OVERRIDE = 0x0080,
};

// --- Parameter node (param_node), 9 bytes --------------------------------------------------------
enum : int {
    PARAM_NEXT = 0,    // offset: next node
    PARAM_FIELD = 3,   // offset: fld_desc (forward reference: 1 numeric, 0 alpha argument)
    PARAM_OCCURS = 6,  // 3 bytes: expected occurrences (forward reference: count of the first call)
    PARAM_SIZE = 9,
};

// --- Screen mode (mode_desc), 37 bytes -----------------------------------------------------------
enum : int {
    MODE_NEXT = 0,      // offset: next mode
    MODE_NAME = 3,      // offset: mode name as written ("next-scr")
    MODE_PROMPT = 6,    // chain: display name
    MODE_HELP = 9,      // chain: help text / tool tip
    MODE_ACTION = 12,   // BE16 action word (MODEA_*)
    MODE_PERFORM = 14,  // offset: PERFORM target proc_entry
    MODE_WHEN = 17,     // chain: WHEN condition
    MODE_SECURITY = 20, // byte: SECURITY level 0 to 9
    MODE_FG = 21,       // numeric operand: first COLOUR
    MODE_BG = 24,       // numeric operand: second COLOUR
    MODE_ICON = 36,     // byte: ICON number 0 to 254
    MODE_SIZE = 37,
};
enum : int {
    MODEA_CURRENCY = 0x0001,  // needs a current record
    MODEA_ENTRY = 0x0002,
    MODEA_CORRECT = 0x0004,
    MODEA_REMOVE = 0x0008,
    MODEA_FIND = 0x0010,
    MODEA_NEXT = 0x0020,      // next record
    MODEA_PREV = 0x0040,      // previous record
    MODEA_NEXT_SCR = 0x0080,
    MODEA_PREV_SCR = 0x0100,
    MODEA_ALWAYS_SHOW = 0x0200,
    MODEA_LOCK = 0x0400,
    MODEA_SHOW_CURRENT = 0x1000,
    MODEA_ONCE = 0x2000,
    MODEA_PROCESS = 0x4000,   // the standard processing of the mode runs
    MODEA_DUPLICATE = 0x8000,
};

// --- Report (report_desc), 52 bytes --------------------------------------------------------------
enum : int {
    REP_NUMBER = 0,   // BE16 report number, 0 to n-1
    REP_NAME = 2,     // offset: report name, 0 for the unnamed report
    REP_NEXT = 5,     // offset: next report
    REP_TITLE = 8,    // chain: TITLE
    REP_FORM = 11,    // chain: FORM
    REP_HEADER = 14,  // offset: HEADER proc_entry
    REP_FOOTER = 17,  // offset: FOOTER proc_entry
    REP_LENGTH = 20,  // numeric operand: LENGTH (0 stored as 32767)
    REP_DEPTH = 23,   // numeric operand: DEPTH
    REP_WIDTH = 26,   // numeric operand: WIDTH
    REP_MARGIN = 29,  // numeric operand: MARGIN
    REP_FONT = 32,    // numeric operand: default FONT
    REP_FLAGS = 35,   // BE16 REPF_*
    REP_FILE = 37,    // chain: FILE name or DIRECT device
    REP_PITCH = 40,   // numeric operand: default PITCH
    REP_POINT = 43,   // numeric operand: default POINT size
    REP_FG = 46,      // numeric operand: first COLOUR
    REP_BG = 49,      // numeric operand: second COLOUR
    REP_SIZE = 52,
};
enum : int {
    REPF_NO_XML = 0x0001,
    REPF_SPOOL_ONLY = 0x0002,
    REPF_FULL_XML = 0x0080,
    REPF_FULL_PAGE = 0x0200,
    REPF_TO_SCREEN = 0x0400,
    REPF_FILE = 0x0800,
    REPF_DIRECT = 0x1000,
    REPF_UNDEFINED = 0x2000,  // referenced but not (yet) defined
};

// --- Small nodes (next in bytes 0-2) ---------------------------------------------------------------
enum : int {
    MREF_MODE = 3, MREF_SIZE = 6,                     // mode reference: mode_desc
    ARGN_CHAIN = 3, ARGN_SIZE = 6,                    // DO PARAMETERS argument: expression chain
    RESN_FIELD = 3, RESN_SUBSCRIPT = 6, RESN_SIZE = 9,  // DO RETURNING result: fld_desc, subscript
    VERR_TEXT = 3, VERR_SOURCE = 6, VERR_SIZE = 9,    // version record: version text, source name
    LINKN_ORDINAL = 3, LINKN_TARGET = 5, LINKN_SIZE = 8,  // LINK / screen-mapping node
    NODE_NEXT = 0,
};

// Case-value node, 8 bytes (slot A of opcode 23).
enum : int {
    CASEV_NEXT = 0,      // BE24 next node, 0 = last
    CASEV_VALUE = 3,     // offset of the value
    CASEV_SIZEWORD = 6,  // BE16 size word of the value
    CASEV_SIZE = 8,
};

// STRING clause node, 14 bytes (slot A of opcode 69).
enum : int {
    STRC_NEXT = 0,   // BE24 next clause
    STRC_KIND = 3,   // BE16 1 INSERTING, 2 REPLACING, 3 DELETING, 4 APPENDING
    STRC_TEXT = 5,   // chain: text value (0 for DELETING)
    STRC_AT = 8,     // chain: start position, or 0
    STRC_TO = 11,    // chain: end position (DELETING), or 0
    STRC_SIZE = 14,
};

// Records of the database and message statements that operations point to.
enum : int {
    OPENR_OBJECT = 0,     // open record (slot A of opcode 41): offset of the obj_desc
    OPENR_FILE = 3,       // chain: FILE name expression, 0 for the descriptor's name
    OPENR_FLAGS = 6,      // BE16 open flags
    OPENR_SIZE = 8,
    ACCR_OBJECT = 0,      // access record (GET, POSITION, SERIAL): offset of the obj_desc
    ACCR_KEY_FIELDS = 3,  // byte: key fields given, 0 = not restricted
    ACCR_KEY_NUMBER = 4,  // byte: key number
    ACCR_MODE = 5,        // BE16 access mode
    ACCR_FIELDS = 7,      // offset: first field-list node
    ACCR_VALUES = 10,     // offset: first key value node
    ACCR_SIZE = 13,
    SERR_FIELD = 0,       // serial record: fld_desc of the serial field
    SERR_SUBSCRIPT = 3,   // its subscript operand
    SERR_ACCESS = 6,      // offset: access record
    SERR_SIZE = 9,
    OBJN_OBJECT = 3,      // object node (BEGIN WORK, AUDIT): next in bytes 0-2, obj_desc
    OBJN_SIZE = 6,
    FLDN_FIELD = 3,       // field-list node of an access record: next in bytes 0-2, fld_desc
    FLDN_FLAGS = 6,       // BE16 0x0002 (0 in the node LOOKUP adds)
    FLDN_SIZE = 8,
    KEYV_CHAIN = 3,       // key value node: next in bytes 0-2, the value's chain
    KEYV_SIZE = 6,
    FLDL_FIELD = 3,       // field node of LEAVING lists and break groups: next in 0-2, fld_desc
    FLDL_SIZE = 6,
    EXB_ACCESS = 0,       // EXTRACT block (slot A of opcode 49, EXTRACT_BLOCK_SIZE): access record
    EXB_WHERE = 3,        // chain: WHERE (or WHEN) condition
    EXB_FINISH = 6,       // chain: FINISH condition
    EXB_DETAIL = 9,       // chain: DETAIL section
    EXB_BEFORE = 12,      // offset: first BEFORE break group
    EXB_AFTER = 15,       // offset: first AFTER break group
    BRKG_NEXT = 0,        // break group: next group
    BRKG_FIELDS = 3,      // offset: first field node
    BRKG_CHAIN = 6,       // chain: the group's section
    BRKG_SIZE = 9,
    MSGI_NEXT = 0,        // message item (MESSAGE, ABORT, ACKNOWLEDGE): next item
    MSGI_CHAIN = 3,       // chain: the item's value
    MSGI_PICTURE = 6,     // offset: numeric picture text, 0 when none
    MSGI_TYPE = 11,       // BE16 type letter
    MSGI_SIZE = 13,
};
