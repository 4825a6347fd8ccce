// Byte layout of an operations table (".op6"): the header, the text item table, the descriptor
// records, the records of the statements and the small list nodes, and the language image that
// translates a table's text items. Every field is a byte position inside its record; numbers are
// big-endian (get_be16/get_be24/get_be32); an "offset" is a BE24 count of bytes from the first byte
// of the header, 0 = none; a "chain" is the offset of the first operation of an operation chain.
// The one definition of these positions: the compiler, the engine, the record and file layers
// (which build the same descriptor records for the system's own files) and the dump tool use it.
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

// --- Language image (".nls") of a table: translations of its text items ---------------------------
enum : int {
    NLS_MAGIC = 0,        // 2 bytes 87 21
    NLS_TIME = 2,         // BE32 copy of the table's compile time (header bytes 0-3)
    NLS_TEXT_TABLE = 6,   // BE24 offset of the translation table (entries of NLS_ENTRY_SIZE bytes)
    NLS_ITEM_COUNT = 9,   // BE16 copy of the table's text item entries (header bytes 45-46)
    NLS_HEADER_SIZE = 11,
    NLS_ENTRY_SIZE = 3,   // BE24 offset of item i's translation, 0 = none; entry 0 unused
};
constexpr unsigned char NLS_MAGIC_0 = 0x87;  // byte 0
constexpr unsigned char NLS_MAGIC_1 = 0x21;  // byte 1 ('!')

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
    OPR_HEAD = 4,    // bytes of next and opcode: the shortest operation
    OPR_A_WORD = 4,  // BE16 in bytes 4-5 of slot A: built-in code (13), byte offset (85), text item (87)
    OPR_A_BYTE = 6,  // byte 6 of slot A: argument count (13)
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
    OBJF_EVERY_CHANGE = OBJF_WRITTEN | OBJF_DELETED | OBJF_UPDATED | OBJF_READ_LOCK,  // a screen without ALLOW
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
enum : int {
    KEYF_UNIQUE = 0x0001,    // UNIQUE: no two records with the same key
    KEYF_DB_ONLY = 0x0002,   // DB-INDEX-ONLY: an index only the database has (also: copied key)
    KEYF_COMPRESS = 0x0004,  // COMPRESS
};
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
constexpr int DOC_DICT_NONE = 0xFFFF; // FD_DOC_DICT: no documentation dictionary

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
    PROC_START_KEYS = 48,    // offset: field list node chain of the key fields a data grid starts at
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
    PROCA_NO_FIND = 0x0008,      // no key field is accepted: the screen has no "find" mode
    PROCA_TREE_MENU = 0x0008,    // a MENU shown as a tree (TREE-MENU)
    PROCA_LEAVE_PARENT = 0x0010, // LEAVE-PARENT-SCREEN (excludes WINDOW)
    PROCA_START_ON_CURRENT = 0x0020,      // START-ON-CURRENT-RECORD
    PROCA_STOP_EXIT_ALL = 0x0040,         // STOP-EXIT-ALL
    PROCA_PRIMARY_PARTIAL = 0x0080,       // the PRIMARY key is given in part
    PROCA_PRIMARY_DIFFERENT = 0x0100,     // PRIMARY ... DIFFERENT
    PROCA_PRIMARY_SAME = 0x0200, // PRIMARY SAME: a data grid starts at the key values
    PROCA_NO_PROMPT_FOR_SEARCH = 0x0400,  // NO-PROMPT-FOR-SEARCH
    PROCA_PROMPT_FOR_SEARCH = 0x0800,     // PROMPT-FOR-SEARCH
    PROCA_FIND_FOR_CURRENCY = 0x1000,     // FIND-FOR-CURRENCY
    PROCA_STAY_IN_CORRECT = 0x2000,       // STAY-IN-CORRECT
    PROCA_ALWAYS_SHOW = 0x4000,           // ALWAYS-SHOW: a MENU's window is shown, not offered as a pop-up menu
    PROCB_REVIEW = 0x0001,             // a REVIEW screen
    PROCB_BOTTOM_TO_TOP = 0x0002,      // REVIEW-BOTTOM-TO-TOP: every direction of travel reversed
    PROCB_REVIEW_FROM_END = 0x0004,    // REVIEW-FROM-END: backwards from the last record
    PROCB_REVIEW_FROM_CURRENT = 0x0008,  // REVIEW-FROM-CURRENT
    PROCB_REVIEW_FROM_START = 0x0010,  // REVIEW-FROM-START: from the first record
    PROCB_REVIEW_FRAME = 0x0020,       // NO-REVIEW-ROW-SEPARATORS: the review area shows a frame
    PROCB_NO_COLUMN_LINES = 0x0040,    // the review area draws no column lines
    PROCB_DATA_GRID = 0x0080,          // a DATA-GRID screen (with PROCB_REVIEW)
    PROCB_REVIEW_START = PROCB_REVIEW_FROM_END | PROCB_REVIEW_FROM_CURRENT | PROCB_REVIEW_FROM_START,
    PROCB_REVIEW_OPTIONS = PROCB_BOTTOM_TO_TOP | PROCB_REVIEW_START,  // only a REVIEW screen takes them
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

// Flags word B of a generated help screen (0x8091).
constexpr int HELP_SCREEN_FLAGS_B = PROCB_REFERENCED | PROCB_DATA_GRID | PROCB_REVIEW_FROM_START | PROCB_REVIEW;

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
    // The kinds of a mode's processing, one to a mode (CORRECT goes with ENTRY or DUPLICATE).
    MODEA_KINDS = MODEA_ENTRY | MODEA_CORRECT | MODEA_REMOVE | MODEA_FIND | MODEA_NEXT_SCR | MODEA_PREV_SCR |
                  MODEA_DUPLICATE,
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

// Report section record, 17 bytes.
enum : int {
    RSEC_NAME = 0,    // chain: section name
    RSEC_FLAGS = 3,   // BE16 RSECF_*
    RSEC_FG = 5,      // numeric operand: first COLOUR
    RSEC_BG = 8,      // numeric operand: second COLOUR
    RSEC_SCALE = 11,  // numeric operand: SCALE
    RSEC_STYLE = 14,  // chain: STYLE-CLASS
    RSEC_SIZE = 17,
};
enum : int { RSECF_HIDDEN = 0x0001, RSECF_CAN_HIDE = 0x0002, RSECF_STYLE_CLASS = 0x0004 };

// --- Small nodes (next in bytes 0-2) ---------------------------------------------------------------
enum : int {
    MREF_MODE = 3, MREF_SIZE = 6,                     // mode reference: mode_desc
    ARGN_CHAIN = 3, ARGN_SIZE = 6,                    // DO PARAMETERS argument: expression chain
    RESN_FIELD = 3, RESN_SUBSCRIPT = 6, RESN_SIZE = 9,  // DO RETURNING result: fld_desc, subscript
    VERR_TEXT = 3, VERR_SOURCE = 6, VERR_SIZE = 9,    // version record: version text, source name
    LINKN_ORDINAL = 3, LINKN_TARGET = 5, LINKN_SIZE = 8,  // LINK / screen-mapping node
    NODE_NEXT = 0,
};

// Object node (BEGIN WORK, AUDIT), field node (LEAVING lists), error number node (ON ERROR),
// 6 bytes each; new nodes go to the head of their list.
enum : int {
    OBJN_OBJECT = 3, OBJN_SIZE = 6,  // object node: obj_desc
    FLDN_FIELD = 3, FLDN_SIZE = 6,   // field node: fld_desc
    ERRN_NUMBER = 3, ERRN_SIZE = 6,  // error number node: numeric operand of an error number
};

// Field list node, 8 bytes: the fields a statement reads or writes (GET, UPDATE, SAME and
// DIFFERENT), and the fields of an object a query needs (query_objfld).
enum : int {
    FLN_NEXT = 0,   // offset: next node
    FLN_FIELD = 3,  // offset: fld_desc
    FLN_FLAGS = 6,  // BE16 FLNF_* (0 in the node LOOKUP adds)
    FLN_SIZE = 8,
};
constexpr int FLNF_LISTED = 0x0002;  // the field is listed (a query: selected)

// Key value node, 6 bytes: one value of a KEY IS clause.
enum : int {
    KVAL_NEXT = 0,   // offset: next value
    KVAL_CHAIN = 3,  // chain: the value expression
    KVAL_SIZE = 6,
};

// Access record, 13 bytes: operand of GET, POSITION and LOOKUP, part of SERIAL and EXTRACT.
enum : int {
    ACC_OBJECT = 0,      // offset: obj_desc
    ACC_KEY_FIELDS = 3,  // byte: leading key parts given, 0 = all
    ACC_KEY_NUMBER = 4,  // byte: key number, 0 = keep the current one
    ACC_MODE = 5,        // BE16 access mode: the record layer's navigation flags
    ACC_FIELDS = 7,      // offset: first field list node, 0 = the whole record
    ACC_VALUES = 10,     // offset: first key value node, 0 = take the values from the key fields
    ACC_SIZE = 13,
};
// Access mode bits (ACC_MODE).
enum : int {
    ACCM_NEXT = 0x0001,
    ACCM_PREVIOUS = 0x0002,
    ACCM_SAME = 0x0004,
    ACCM_DIFFERENT = 0x0008,
    ACCM_FIRST = 0x0010,
    ACCM_LAST = 0x0020,
    ACCM_LOCK = 0x0040,
    ACCM_CURRENT = 0x0080,
    ACCM_AFTER = 0x0200,         // POSITION AFTER
    ACCM_ALWAYS = 0x0800,        // set in every access record the compiler builds
    ACCM_PARTIAL_KEY = 0x1000,   // fewer key values than the key has parts
    ACCM_LOOKUP = 0x4000,
    ACCM_FULL_KEY = 0x8000,      // a value for every key part
};

// Open record, 8 bytes: operand of OPEN.
enum : int {
    OPEN_OBJECT = 0,  // offset: obj_desc
    OPEN_FILE = 3,    // chain: FILE expression, 0 = none
    OPEN_FLAGS = 6,   // BE16 OPENF_*
    OPEN_SIZE = 8,
};
enum : int {
    OPENF_LOCK = 0x0001,
    OPENF_READ_ONLY = 0x0002,
    OPENF_LOCAL = 0x0004,
    OPENF_TEMPORARY = 0x0008,
    OPENF_CREATE = 0x0010,
    OPENF_TRUNCATE = 0x0020,
    OPENF_APPEND = 0x0040,
    OPENF_PRIVATE = 0x0080,
    OPENF_INDEX_ON_CLOSE = 0x0100,
};

// Serial record, 9 bytes: operand of SERIAL.
enum : int {
    SER_FIELD = 0,      // offset: the serial field's fld_desc
    SER_SUBSCRIPT = 3,  // numeric operand: its subscript, 0 = none
    SER_ACCESS = 6,     // offset: access record
    SER_SIZE = 9,
};

// EXTRACT block, 18 bytes (slot A of opcode 49), and its break groups, 9 bytes.
enum : int {
    EXB_ACCESS = 0,   // offset: access record
    EXB_WHERE = 3,    // chain: WHERE (WHEN) condition, 0 = none
    EXB_FINISH = 6,   // chain: FINISH condition, 0 = none
    EXB_DETAIL = 9,   // chain: DETAIL section
    EXB_BEFORE = 12,  // offset: first BEFORE group
    EXB_AFTER = 15,   // offset: first AFTER group
    EXTRACT_BLOCK_SIZE = 18,
    GRP_NEXT = 0,     // offset: next group of the list
    GRP_FIELDS = 3,   // offset: first field node (FLDN_*) of the break fields
    GRP_CHAIN = 6,    // chain: the group's section
    GRP_SIZE = 9,
};

// CONFIRM record, 30 bytes (slot A of opcode 60).
enum : int {
    CONF_ROW = 0,            // numeric operand: @ row
    CONF_COL = 3,            // numeric operand: @ column
    CONF_FLAGS = 6,          // BE16 CONFF_*
    CONF_PROMPT = 8,         // BE16 text item of the PROMPT text, 0 = the standard prompt
    CONF_DEFAULT = 10,       // BE16 default answer 'Y' or 'N', 0 = none
    CONF_WHEN = 12,          // chain: WHEN condition
    CONF_BEFORE = 15,        // chain: BEFORE block
    CONF_CONFIRMED = 18,     // chain: CONFIRMED block
    CONF_NOT_CONFIRMED = 21, // chain: NOT-CONFIRMED block
    CONF_AFTER = 24,         // chain: AFTER block
    CONF_ACCEPT = 27,        // offset: the screen's last ACCEPT operation before it, 0 = none
    CONF_SIZE = 30,
};
enum : int {
    CONFF_AUTO = 0x8000,
    CONFF_NO_PROMPT = 0x4000,
    CONFF_NO_WINDOW = 0x2000,
    CONFF_WINDOW = 0x1000,
};

// Run record of COMMAND, CALL and QUERY, 17 bytes (slot A of opcodes 62 to 64).
enum : int {
    RUN_FLAGS = 0,        // BE16 RUNF_*
    RUN_NAME = 2,         // chain: program name, command text or query
    RUN_PARAMS = 5,       // offset: first argument node (ARGN_*)
    RUN_HOME = 8,         // chain: HOME value
    RUN_RETURNS = 11,     // offset: first result node (RESN_*)
    RUN_MAX_PARAMS = 14,  // numeric operand: MAXIMUM-PARAMETERS
    CALL_BLOCK_SIZE = 17,
};
enum : int {
    RUNF_BACKGROUND = 0x0001,  // BACKGROUND, NO-WAIT
    RUNF_SPOOL = 0x0002,
    RUNF_PAUSE = 0x0004,
    RUNF_NO_PAUSE = 0x0008,
    RUNF_BATCH = 0x0010,
    RUNF_NO_REFRESH = 0x0020,
    RUNF_NO_XTERM = 0x0040,
    RUNF_LEAVE_FILES_OPEN = 0x0080,
    RUNF_EXTERNAL = 0x0100,
    RUNF_WAIT = 0x0200,
};

// Option record, 67 bytes (slot A of opcode 35, its length in W).
enum : int {
    OPT_ROW = 0,               // numeric operand: @ row
    OPT_COL = 3,               // numeric operand: @ column
    OPT_TEXT = 6,              // chain: option text
    OPT_HELP = 9,              // chain: HELP / TOOL-TIP text
    OPT_WHEN = 12,             // chain: WHEN condition
    OPT_SECURITY = 15,         // BE16 SECURITY level
    OPT_LOG = 17,              // offset: LOG text (or the option text's chain)
    OPT_FLAGS = 20,            // byte: clause flags OPTF_*
    OPT_ICON = 21,             // numeric operand: ICON number
    OPT_BITMAP = 24,           // chain: BITMAP, or a text option's foreground COLOUR
    OPT_BITMAP_PUSHED = 27,    // chain: BITMAP-PUSHED, or a text option's background COLOUR
    OPT_BITMAP_FOCUS = 30,     // chain: BITMAP-FOCUS
    OPT_TO_ROW = 33,           // numeric operand: TO @ row
    OPT_TO_COL = 36,           // numeric operand: TO @ column
    OPT_SCALE_VALUE = 39,      // BE16 SCALE when a literal
    OPT_DEFAULT_BUTTON = 41,   // numeric operand: DEFAULT-BUTTON
    OPT_BITMAP_GRAYED = 44,    // chain: BITMAP-GRAYED
    OPT_DETAIL = 47,           // chain: DETAIL block of a screen option
    OPT_TEXT_POSITION = 50,    // numeric operand: TEXT-POSITION
    OPT_BITMAP_COLOUR = 53,    // numeric operand: COLOUR of a bitmap option
    OPT_SCALE = 56,            // numeric operand: SCALE
    OPT_STYLE = 59,            // BE16 style word OPTS_*
    OPT_BITMAP_HOVER = 61,     // chain: BITMAP-HOVER
    OPT_HOT_KEY = 64,          // numeric operand: HOT-KEY
    OPTION_RECORD_SIZE = 67,
};
// ACCEPT descriptor (operation 25: slot A its offset, slot W its length, slot B the ON ERROR
// branch). Only the bytes up to the length exist; 3-byte fields are operands or offsets, 0 = none.
enum : int {
    ACD_ROW = 0,            // numeric operand: @ row
    ACD_COL = 3,            // numeric operand: @ column
    ACD_PREV = 6,           // offset: the screen's previous ACCEPT-like operation
    ACD_FIELD = 9,          // offset: field record
    ACD_SUBSCRIPT = 12,     // chain: subscript
    ACD_PICTURE = 15,       // edit text, or run-time picture operand
    ACD_FLAGS = 18,         // BE16 ACCF_*
    ACD_LOOK = 20,          // BE16 ACCL_* appearance
    ACD_SIZEWORD = 22,      // BE16 size word
    ACD_WIDTH = 24,         // BE16 display width
    ACD_MIN_SIZE = 26,      // length without clauses
    ACD_HELP = 26,          // chain: HELP text
    ACD_TITLE = 29,         // chain: TITLE text
    ACD_DEFAULT = 32,       // chain: DEFAULT value
    ACD_VALIDATIONS = 35,   // chain: VALIDATIONS block
    ACD_ALLOW = 38,         // offset: first ALLOW value node (AVN_*)
    ACD_WHEN = 41,          // chain: WHEN condition
    ACD_KEYS = 44,          // offset: first function-key node (AKN_*)
    ACD_TITLE_ROW = 47,     // numeric operand: title row
    ACD_TITLE_COL = 50,     // numeric operand: title column
    ACD_DISALLOW = 53,      // offset: first DISALLOW value node (AVN_*)
    ACD_FILL = 56,          // byte: fill character, 0 = none
    ACD_OBJECT = 57,        // offset: object of an object-prefixed field
    ACD_LOOKUP = 60,        // offset: LOOKUP access record (ACC_*)
    ACD_BEFORE = 63,        // chain: BEFORE-ACCEPT block
    ACD_FG = 66,            // numeric operand: foreground colour
    ACD_BG = 69,            // numeric operand: background colour
    ACD_TIME_OUT = 72,      // numeric operand: TIME-OUT
    ACD_HELP_SCREEN = 75,   // offset: help screen entry
    ACD_TAG = 78,           // BE16 TAG number
    ACD_HELP_CONTEXT = 80,  // chain: HELP-CONTEXT text
    ACD_HELP_NUMBER = 83,   // numeric operand: HELP-CONTEXT number
    ACD_SCALE = 86,         // numeric operand: SCALE
    ACD_MAX_SIZE = 89,
    // The length from which a descriptor holds its object.
    ACD_WITH_OBJECT = ACD_OBJECT + 3,
};
// ALLOW and DISALLOW value node of an ACCEPT, in source order.
enum : int {
    AVN_NEXT = 0,   // offset: next node
    AVN_VALUE = 3,  // chain: the value, or the lower end of a TO range
    AVN_UPPER = 6,  // chain: the upper end of a TO range, 0 = single value
    AVN_TITLE = 9,  // chain: VALUE-TITLE text
    AVN_SIZE = 12,
};
// Function-key node of an ACCEPT (ON key ... END-ON); new nodes go to the head of the list.
enum : int {
    AKN_NEXT = 0,   // offset: next node
    AKN_BLOCK = 3,  // chain: the block
    AKN_KEY = 6,    // BE16 key code (ACCK_*)
    AKN_SIZE = 8,
};
// Key codes of the function-key nodes.
enum : uint16_t {
    ACCK_LEFT_ARROW = 0xFFF6, ACCK_RIGHT_ARROW = 0xFFF7, ACCK_DOWN_ARROW = 0xFFF8, ACCK_UP_ARROW = 0xFFF9,
    ACCK_HELP_KEY = 0xFFFB,
};
enum : int {
    ACCF_OPTIONAL = 0x0001, ACCF_UPPER = 0x0002, ACCF_LOWER = 0x0004, ACCF_LOOKUP_NOT = 0x0008,
    ACCF_DR_SIGN = 0x0010, ACCF_FILL_LEFT = 0x0020, ACCF_SHOW_VALUE = 0x0040, ACCF_FROM_DISPLAY = 0x0080,
    ACCF_NO_CLEAR = 0x0100, ACCF_BLANK = 0x0200, ACCF_AUTO_RETURN = 0x0400, ACCF_IN_GROUP = 0x0800,
    ACCF_IN_SECTION = 0x1000, ACCF_SUPPRESS = 0x2001, ACCF_READ_ONLY = 0x4001,
    ACCL_RIGHT = 0x0004, ACCL_RIGHT_COORD = 0x0006, ACCL_CENTER = 0x0008, ACCL_CENTER_COORD = 0x000A,
    ACCL_LEFT = 0x000C, ACCL_ITALIC = 0x0010, ACCL_BOLD = 0x0020, ACCL_BLINK = 0x0040,
    ACCL_UNDERLINE = 0x0080, ACCL_INVERSE = 0x0100, ACCL_DIM = 0x0200, ACCL_SUNKEN = 0x0400,
    ACCL_FIXED_WIDTH = 0x0800,
};
// CHECK-BOX descriptor (operation 83, slot A); 3-byte fields are offsets or operands, 0 = none.
enum : int {
    CHK_ROW = 0,          // numeric operand: @ row
    CHK_COL = 3,          // numeric operand: @ column
    CHK_PREV = 6,         // offset: the screen's previous ACCEPT-like operation
    CHK_FIELD = 9,        // offset: field record
    CHK_OBJECT = 12,      // offset: object of an object-prefixed field
    CHK_SUBSCRIPT = 15,   // chain: subscript
    CHK_FLAGS = 18,       // BE16 CHOICE_* flags
    CHK_HELP = 20,        // chain: HELP text
    CHK_TITLE = 23,       // chain: TITLE text
    CHK_DEFAULT = 26,     // chain: DEFAULT value
    CHK_TICKED = 29,      // chain: value when ticked
    CHK_UNTICKED = 32,    // chain: value when not ticked
    CHK_VALIDATIONS = 35, // chain: VALIDATIONS block
    CHK_BEFORE = 38,      // chain: BEFORE-CHECK-BOX block
    CHK_WHEN = 41,        // chain: WHEN condition
    CHECK_BOX_SIZE = 44,
};
// RADIO-BUTTON group descriptor (slot C of each operation 84 of the group).
enum : int {
    RAD_FIRST = 0,        // offset: the group's first operation 84
    RAD_PREV = 3,         // offset: the screen's previous ACCEPT-like operation
    RAD_FIELD = 6,        // offset: field record
    RAD_OBJECT = 9,       // offset: object of an object-prefixed field
    RAD_SUBSCRIPT = 12,   // chain: subscript
    RAD_FLAGS = 15,       // BE16 CHOICE_* flags
    RAD_HELP = 17,        // chain: HELP text
    RAD_DEFAULT = 20,     // chain: DEFAULT value
    RAD_VALIDATIONS = 23, // chain: VALIDATIONS block
    RAD_BEFORE = 26,      // chain: BEFORE-RADIO-BUTTON block
    RAD_WHEN = 29,        // chain: WHEN condition
    RADIO_DESC_SIZE = 32,
};
// RADIO-BUTTON value node (slot A of its operation 84).
enum : int {
    RADV_ROW = 0,         // numeric operand: @ row
    RADV_COL = 3,         // numeric operand: @ column
    RADV_VALUE = 6,       // chain: the value
    RADV_TITLE = 9,       // chain: TITLE text
    RADIO_VALUE_SIZE = 15,
};
// Flags of CHECK-BOX and RADIO-BUTTON.
enum : int {
    CHOICE_IN_SECTION = 0x1000,  // stands in the DETAIL or AFTER section
    CHOICE_READ_ONLY = 0x4000,
};
// Clause flags (byte 20) and style word (bytes 59-60).
enum : int {
    OPTF_BITMAP = 0x01, OPTF_TO = 0x02, OPTF_SCALE_LITERAL = 0x04, OPTF_TEXT_COLOUR = 0x08, OPTF_ICON = 0x10,
    OPTF_DEFAULT_BUTTON = 0x20, OPTF_SCALE = 0x40, OPTF_STYLE = 0x80,
    OPTS_HOVER = 0x0001, OPTS_NO_ASPECT = 0x0002, OPTS_ABSOLUTE = 0x0004, OPTS_HIDDEN = 0x0008,
    OPTS_HOT_KEY = 0x0010, OPTS_UNDERLINE = 0x0020, OPTS_BOLD = 0x0040, OPTS_ITALIC = 0x0080,
};

// Box record, 21 bytes (slot A of opcode 31): corners, colours and caption of a BOX.
enum : int {
    BOXR_FROM_ROW = 0,   // numeric operand: top row, 0 = the window's
    BOXR_FROM_COL = 3,   // numeric operand: left column
    BOXR_TO_ROW = 6,     // numeric operand: bottom row
    BOXR_TO_COL = 9,     // numeric operand: right column
    BOXR_FG = 12,        // numeric operand: foreground colour
    BOXR_TITLE = 15,     // chain: title, 0 = none
    BOXR_BG = 18,        // numeric operand: background colour
    BOXR_SIZE = 21,
};
// BOX flags (slot W of opcode 31).
enum : int { BOXF_DOUBLE = 0x0001, BOXF_NO_CROSS = 0x0002, BOXF_ABSOLUTE = 0x0004, BOXF_BACKGROUND = 0x0008 };

// Screen position record, 6 bytes (CLEAR and the picture display): one corner of an area.
enum : int {
    POS_ROW = 0,  // numeric operand: row, 0 = none
    POS_COL = 3,  // numeric operand: column, 0 = none
    POS_SIZE = 6,
};
// Picture display flags (slot W of opcode 79; slot A the from-position record, slot B the
// to-position record or 0, slot C the file name chain).
enum : int { IMGF_BACKGROUND = 0x0001, IMGF_FOREGROUND = 0x0002, IMGF_NO_ASPECT = 0x0004, IMGF_ABSOLUTE = 0x0008 };
// REFRESH kinds (slot W of opcode 29).
enum : int { REFRESH_ACCEPT = 0, REFRESH_DATA = 1, REFRESH_PROMPT = 2, REFRESH_REVIEW = 3 };
// CLEAR flags (slot W of opcode 28).
enum : int { CLRF_PROMPT = 0x0001, CLRF_DATA = 0x0002, CLRF_ABSOLUTE = 0x0004 };

// DISPLAY and PRINT item record: operation 26 (DISPLAY, 7 bytes: slot A the item) and operation 27
// (PRINT, 12 bytes: slot A the item, slot B the report_desc, 0 = the program's default report).
// DPI_BASE_SIZE bytes, extended to DPI_DISPLAY_SIZE (DISPLAY) when DPA_EXTENDED is set; a PRINT
// item is always DPI_PRINT_SIZE bytes with DPA_EXTENDED set. Operands and chains are 0 = none.
enum : int {
    DPI_ROW = 0,          // numeric operand: @ row
    DPI_COL = 3,          // numeric operand: column
    DPI_VALUE = 6,        // chain: the value's expression
    DPI_PICTURE = 9,      // offset: picture text (PICTURE, or built for BLANK-WHEN-ZERO), 0 = none;
                          // with NUM_CHAIN_BIT the chain of a picture given at run time
    DPI_ATTR = 12,        // BE16 attribute word DPA_*
    DPI_SIZEWORD = 14,    // BE16 size word of the value
    DPI_TYPE = 16,        // byte: type letter of the value
    DPI_WIDTH = 17,       // byte: display width of the value, 0 when 256 or more
    DPI_BASE_SIZE = 18,
    DPI_SCALE = 18,       // numeric operand: SCALE
    DPI_FG = 21,          // numeric operand: foreground COLOUR
    DPI_BG = 24,          // numeric operand: background COLOUR
    DPI_TAG = 27,         // BE16 TAG number (DISPLAY)
    DPI_TITLE = 29,       // chain: title (DISPLAY)
    DPI_TITLE_ROW = 32,   // numeric operand: title row (DISPLAY)
    DPI_TITLE_COL = 35,   // numeric operand: title column (DISPLAY)
    DPI_DISPLAY_SIZE = 38,
    DPI_FONT = 38,        // byte: FONT number 1 to 15, 0 = none (PRINT)
    DPI_SECTION = 39,     // chain: SECTION name (PRINT)
    DPI_PRINT_TAG = 42,   // chain: TAG text (PRINT)
    DPI_PRINT_SIZE = 48,
};
// Attribute word of a DISPLAY or PRINT item (DPI_ATTR). Where DISPLAY and PRINT share a bit the
// two names are given.
enum : int {
    DPA_EXTENDED = 0x0001,     // the record has its extended part
    DPA_JUSTIFY_MASK = 0x000E, // justification, one of:
    DPA_RIGHT = 0x0004,
    DPA_RIGHT_COORD = 0x0006,  // RIGHT-COORDINATE (DISPLAY)
    DPA_CENTRE = 0x0008,
    DPA_CENTRE_COORD = 0x000A, // CENTRE-COORDINATE (DISPLAY)
    DPA_LEFT = 0x000C,
    DPA_ITALIC = 0x0010,
    DPA_BOLD = 0x0020,
    DPA_BLINK = 0x0040,        // BLINK (DISPLAY)
    DPA_END_OF_LINE = 0x0040,  // end of line after this item (PRINT)
    DPA_UNDERLINE = 0x0080,
    DPA_INVERSE = 0x0100,
    DPA_DIM = 0x0200,          // DIM, BACKGROUND and the background default (DISPLAY)
    DPA_FIXED_WIDTH = 0x0800,  // FIXED-WIDTH-FONT
    DPA_PROMPT = 0x1000,       // PROMPT (DISPLAY)
    DPA_STATIC = 0x1000,       // STATIC (PRINT)
    DPA_DATA = 0x2000,         // DATA (DISPLAY)
    DPA_SUPER_SCRIPT = 0x2000, // SUPER-SCRIPT (PRINT)
    DPA_SUNKEN = 0x2400,       // SUNKEN, a DATA item drawn sunken (DISPLAY)
    DPA_IN_SECTION = 0x4000,   // @ position inside a screen's DETAIL or AFTER section (DISPLAY)
    DPA_SUB_SCRIPT = 0x4000,   // SUB-SCRIPT (PRINT)
    DPA_BELL = 0x8000,
};

// Message item, 13 bytes (MESSAGE and its kin): one value of the message text.
enum : int {
    MSGI_NEXT = 0,      // offset: next item, 0 = last
    MSGI_VALUE = 3,     // chain: the value (a literal text or an expression)
    MSGI_PICTURE = 6,   // offset of a picture text, or with NUM_CHAIN_BIT a chain giving it; 0 = none
    MSGI_SIZEWORD = 9,  // BE16 size word of the item, 0 = the value's own
    MSGI_TYPE = 11,     // BE16 type letter of the value (low byte)
    MSGI_SIZE = 13,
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
enum : int { STRC_INSERTING = 1, STRC_REPLACING = 2, STRC_DELETING = 3, STRC_APPENDING = 4 };  // STRC_KIND

// --- Query records (SELECT blocks and the SELECT of a screen) -------------------------------------
// Query (select_desc), 44 bytes: slot A of opcode 75, or a screen's PROC_QUERY.
enum : int {
    SD_UNION = 0,          // offset: next member of a UNION
    SD_ENCLOSING = 3,      // offset: enclosing query (0 in compiled programs)
    SD_NAME = 6,           // offset: name text of a named query, else 0
    SD_FROM = 9,           // offset: first object entry (from_desc)
    SD_FIELDS = 12,        // offset: first field entry (selfld_desc)
    SD_ORDER = 15,         // offset: first ORDER BY node (QN_*)
    SD_GROUP = 18,         // offset: first GROUP BY node (QN_*)
    SD_WHERE = 21,         // chain: WHERE condition
    SD_HAVING = 24,        // chain: HAVING condition
    SD_AGGRS = 27,         // offset: first aggregate (aggr_desc), newest first
    SD_FLAGS = 33,         // BE16 flags: the SELECT engine's SEL_* (DISTINCT, FOR UPDATE, ...)
    SD_FIELD_COUNT = 35,   // BE16 field entries
    SD_AGGR_COUNT = 37,    // BE16 aggregates
    SD_OBJECT_COUNT = 39,  // BE16 object entries
    SD_NEXT_NAMED = 41,    // offset: next named query (chain from OPH_QUERIES)
    SD_SIZE = 44,
};
// Object entry (from_desc), 19 bytes.
enum : int {
    FROM_NEXT = 0,        // offset: next object entry
    FROM_POSITION = 3,    // BE16 the object's number in FROM order
    FROM_OBJ = 5,         // offset: obj_desc
    FROM_FLAGS = 8,       // BE16 0x0001 all fields selected, 0x0004 outer, 0x0010 named in FROM
    FROM_HINT = 11,       // byte: key number of ON INDEX, else 0
    FROM_GROUP = 12,      // BE16 join level of the object
    FROM_PARENT = 14,     // BE16 join level it is attached to
    FROM_FIELD_LIST = 16, // offset: first field list node of the fields the query needs (FLN_*)
    FROM_SIZE = 19,
};
// Field entry (selfld_desc), 25 bytes.
enum : int {
    SF_NEXT = 0,     // offset: next field entry
    SF_NUMBER = 3,   // BE16 the entry's number in the query
    SF_FIELD = 5,    // offset: fld_desc
    SF_FROM = 8,     // offset: from_desc it is read from, 0 for a host field
    SF_EXPR = 11,    // chain: expression of a computed field
    SF_HOST = 14,    // offset: fld_desc the program supplies (host field with an object prefix)
    SF_RING = 17,    // offset: next entry of the field's join ring
    SF_RANGES = 20,  // offset: first key range (range_desc)
    SF_FLAGS = 23,   // BE16 flags: the SELECT engine's SI_* (selected, computed, host, ...)
    SF_SIZE = 25,
};
// Aggregate (aggr_desc), 19 bytes.
enum : int {
    AG_CODE = 0,       // BE32 keyword token of the function: count, sum, average, max, min
    AG_NEXT = 4,       // offset: next aggregate of the query
    AG_NUMBER = 7,     // BE16 the aggregate's number in the query
    AG_SECTION = 9,    // AG_NO_SECTION for the query's own, else the next aggregate of its section
    AG_SIZEWORD = 12,  // BE16 size word of the value, 0 for a count of rows
    AG_ARG = 14,       // chain: the argument, 0 for a count of rows
    AG_DISTINCT = 17,  // BE16 1 for DISTINCT
    AG_SIZE = 19,
};
constexpr uint32_t AG_NO_SECTION = 0x800000;
// List node (query_node), 6 bytes: ORDER BY, GROUP BY and break lists.
enum : int { QN_NEXT = 0, QN_ENTRY = 3, QN_SIZE = 6 };  // next node; selfld_desc
// Key range (range_desc), 6 bytes, and its bounds (bound_desc), 8 bytes.
enum : int {
    RD_NEXT = 0,     // offset: next range
    RD_BOUNDS = 3,   // offset: first bound, 0 = no bound
    RD_SIZE = 6,
    BD_NEXT = 0,     // offset: next bound of the range
    BD_OPERAND = 3,  // offset: the literal or query-field operation giving the value
    BD_FLAGS = 6,    // BE16 relation bits (REL_EQUAL, REL_GREATER, REL_LESS) and REL_LIKE
    BD_SIZE = 8,
};
// Section record of a SELECT block (section_desc), 12 bytes: BEFORE and AFTER sections.
enum : int {
    SC_NEXT = 0,    // offset: next section of the same kind
    SC_BREAKS = 3,  // offset: first break node (QN_*), 0 = none
    SC_CHAIN = 6,   // chain: the section's statements
    SC_AGGRS = 9,   // offset: first aggregate of an AFTER section (linked by AG_SECTION)
    SC_SIZE = 12,
};
