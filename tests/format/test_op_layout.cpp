// The byte positions of the operations-table records, pinned to the numbers of the format: every
// other folder uses the names only, so this is the one place where the numbers are written twice.
#include "format/op_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One constant of the layout header, paired with the number the format gives it.
struct pin {
    // Used in failure messages only; the macro P makes it from the constant's own spelling.
    const char* name;
    // The value as the header defines it, so a change in the header reaches this side alone.
    int actual;
    // Has to be a literal. An expression built from other layout constants would move together
    // with them and hide the change.
    int expected;
};
// P(OPR_B, 9) becomes pin{"OPR_B", OPR_B, 9}. Writing the name once keeps the message and the
// value from drifting apart.
#define P(name, value) pin{#name, name, value}

// The pins of one record. Grouping them lets a second test compare neighbours, which would mean
// nothing across two records.
struct record {
    const char* name;
    // The order matters: each position has to be greater than the one before it. With the size at
    // the end, the same comparison shows that the last field starts inside the record.
    std::vector<pin> fields;  // in byte order; the record's size last
};

// A new field goes in at its byte position, and the numbers after it change only if the format
// itself moves them. In the access record the fields start at 0, 3, 4, 5, 7 and 10 and the size is
// 13, which leaves three bytes for the last one. Not every record starts at 0: the argument node
// begins with position 3, and NODE_NEXT at 0 is pinned once, under the mode reference. A constant
// that is not listed here is not checked by the two loops below.
const record records[] = {
    {"op_header", {P(OPH_TIME, 0), P(OPH_VERSION, 4), P(OPH_IDENT, 6), P(OPH_ENTRY, 9), P(OPH_PROCS, 12),
                   P(OPH_OBJECTS, 15), P(OPH_FIELDS, 18), P(OPH_MODES, 21), P(OPH_REPORTS, 24),
                   P(OPH_QUERIES, 27), P(OPH_TEXT_ITEMS, 30), P(OPH_MAGIC, 33), P(OPH_OBJECT_COUNT, 37),
                   P(OPH_FIELD_COUNT, 39), P(OPH_SCREEN_COUNT, 41), P(OPH_REPORT_COUNT, 43),
                   P(OPH_ITEM_COUNT, 45), P(OPH_FLAGS, 49), P(OPH_OP_LENGTH, 51), P(OPH_DATA_LENGTH, 55),
                   P(OPH_DICT1, 63), P(OPH_DICT2, 66), P(OPH_DICT1_VERSION, 69), P(OPH_DICT2_VERSION, 72),
                   P(OPH_VERSIONS, 75), P(OPH_SYSTEM_NAME, 78), P(OPH_DICT3, 81), P(OPH_DICT3_VERSION, 84),
                   P(OPH_MAPS, 87), P(OPH_LINKS, 90), P(OPH_MAP_SLOTS, 93), P(OPH_SIZE, 95)}},
    {"text item", {P(TXI_KIND, 0), P(TXI_LENGTH, 1), P(TXI_TEXT, 2), P(TXI_SIZE, 5)}},
    {"language image", {P(NLS_MAGIC, 0), P(NLS_TIME, 2), P(NLS_TEXT_TABLE, 6), P(NLS_ITEM_COUNT, 9),
                        P(NLS_HEADER_SIZE, 11)}},
    {"op_rec", {P(OPR_NEXT, 0), P(OPR_OPCODE, 3), P(OPR_A, 4), P(OPR_W, 7), P(OPR_B, 9), P(OPR_C, 12),
                P(OPR_D, 15), P(OPR_E, 18)}},
    {"obj_desc", {P(OBJ_NEXT, 0), P(OBJ_NAME, 3), P(OBJ_MEMBERS, 6), P(OBJ_FILE, 9), P(OBJ_RECORD, 15),
                  P(OBJ_KEYS, 18), P(OBJ_LIKE, 21), P(OBJ_NUMBER, 24), P(OBJ_FLAGS, 26), P(OBJ_RECLEN, 28),
                  P(OBJ_DICT_ID, 30), P(OBJ_DICT, 32), P(OBJ_FILE_TYPE, 37), P(OBJ_VERSION, 38),
                  P(OBJ_SEPARATOR, 39), P(OBJ_ISAM_OPTION, 40), P(OBJ_SIZE, 41)}},
    {"rec_fld", {P(RECF_OBJECT, 0), P(RECF_FIELD, 3), P(RECF_NEXT_FIELD, 6), P(RECF_NEXT_OBJ, 9),
                 P(RECF_POS, 12), P(RECF_SIZE, 14)}},
    {"key_def", {P(KEY_NEXT, 0), P(KEY_NUMBER, 4), P(KEY_FLAGS, 5), P(KEY_PARTS, 7), P(KEY_SIZE, 10)}},
    {"key_part", {P(KPART_NEXT, 0), P(KPART_FIELD, 3), P(KPART_FLAGS, 6), P(KPART_SIZE, 8)}},
    {"fld_desc", {P(FD_NEXT, 0), P(FD_NAME, 3), P(FD_STORAGE, 6), P(FD_OCCURS, 9), P(FD_SIZEWORD, 11),
                  P(FD_ELEMENT, 13), P(FD_TYPE, 15), P(FD_MEMBERS, 16), P(FD_DICT_ID, 19), P(FD_FLAGS, 21),
                  P(FD_COLUMN, 23), P(FD_NUMBER, 26), P(FD_DICT, 28), P(FD_DOC_DICT, 30),
                  P(FD_DRILL_BACK, 32), P(FD_SIZE, 39)}},
    {"proc_entry", {P(PROC_PROMPT_ROW, 4), P(PROC_PROMPT_COL, 7), P(PROC_WIN_TOP, 10), P(PROC_WIN_LEFT, 13),
                    P(PROC_WIN_BOTTOM, 16), P(PROC_WIN_RIGHT, 19), P(PROC_REL_ROW, 22), P(PROC_REL_COL, 25),
                    P(PROC_NUMBER, 28), P(PROC_NAME, 30), P(PROC_NEXT, 33), P(PROC_MODES, 36),
                    P(PROC_PRIMARY, 39), P(PROC_QUERY, 42), P(PROC_WHEN, 45), P(PROC_START_KEYS, 48),
                    P(PROC_BEFORE, 51), P(PROC_AFTER, 54), P(PROC_DETAIL, 57), P(PROC_CONFIRM, 60),
                    P(PROC_LINK, 63), P(PROC_FLAGS_A, 66), P(PROC_FLAGS_B, 68), P(PROC_REVIEW_COUNT, 70),
                    P(PROC_REVIEW_LINES, 72), P(PROC_REVIEW_ROW, 74), P(PROC_KEY_FIELDS, 76),
                    P(PROC_KEY_NUMBER, 77), P(PROC_PARAMS, 80), P(PROC_RETURNS, 83), P(PROC_LOCALS, 86),
                    P(PROC_LOCAL_SIZE, 91), P(PROC_BUTTON_SIZE, 93), P(PROC_FOREGROUND, 96),
                    P(PROC_BACKGROUND, 99), P(PROC_REVIEW_FG, 102), P(PROC_REVIEW_BG, 105), P(PROC_TITLE, 108),
                    P(PROC_FLAGS_C, 111), P(PROC_MAP_SLOT, 113), P(PROC_WIN_POSITION, 115), P(PROC_SIZE, 121)}},
    {"param_node", {P(PARAM_NEXT, 0), P(PARAM_FIELD, 3), P(PARAM_OCCURS, 6), P(PARAM_SIZE, 9)}},
    {"mode_desc", {P(MODE_NEXT, 0), P(MODE_NAME, 3), P(MODE_PROMPT, 6), P(MODE_HELP, 9), P(MODE_ACTION, 12),
                   P(MODE_PERFORM, 14), P(MODE_WHEN, 17), P(MODE_SECURITY, 20), P(MODE_FG, 21), P(MODE_BG, 24),
                   P(MODE_ICON, 36), P(MODE_SIZE, 37)}},
    {"report_desc", {P(REP_NUMBER, 0), P(REP_NAME, 2), P(REP_NEXT, 5), P(REP_TITLE, 8), P(REP_FORM, 11),
                     P(REP_HEADER, 14), P(REP_FOOTER, 17), P(REP_LENGTH, 20), P(REP_DEPTH, 23), P(REP_WIDTH, 26),
                     P(REP_MARGIN, 29), P(REP_FONT, 32), P(REP_FLAGS, 35), P(REP_FILE, 37), P(REP_PITCH, 40),
                     P(REP_POINT, 43), P(REP_FG, 46), P(REP_BG, 49), P(REP_SIZE, 52)}},
    {"mode reference", {P(NODE_NEXT, 0), P(MREF_MODE, 3), P(MREF_SIZE, 6)}},
    {"argument node", {P(ARGN_CHAIN, 3), P(ARGN_SIZE, 6)}},
    {"result node", {P(RESN_FIELD, 3), P(RESN_SUBSCRIPT, 6), P(RESN_SIZE, 9)}},
    {"version record", {P(VERR_TEXT, 3), P(VERR_SOURCE, 6), P(VERR_SIZE, 9)}},
    {"link node", {P(LINKN_ORDINAL, 3), P(LINKN_TARGET, 5), P(LINKN_SIZE, 8)}},
    {"object node", {P(OBJN_OBJECT, 3), P(OBJN_SIZE, 6)}},
    {"field node", {P(FLDN_FIELD, 3), P(FLDN_SIZE, 6)}},
    {"error number node", {P(ERRN_NUMBER, 3), P(ERRN_SIZE, 6)}},
    {"field list node", {P(FLN_NEXT, 0), P(FLN_FIELD, 3), P(FLN_FLAGS, 6), P(FLN_SIZE, 8)}},
    {"key value node", {P(KVAL_NEXT, 0), P(KVAL_CHAIN, 3), P(KVAL_SIZE, 6)}},
    {"access record", {P(ACC_OBJECT, 0), P(ACC_KEY_FIELDS, 3), P(ACC_KEY_NUMBER, 4), P(ACC_MODE, 5),
                       P(ACC_FIELDS, 7), P(ACC_VALUES, 10), P(ACC_SIZE, 13)}},
    {"open record", {P(OPEN_OBJECT, 0), P(OPEN_FILE, 3), P(OPEN_FLAGS, 6), P(OPEN_SIZE, 8)}},
    {"serial record", {P(SER_FIELD, 0), P(SER_SUBSCRIPT, 3), P(SER_ACCESS, 6), P(SER_SIZE, 9)}},
    {"EXTRACT block", {P(EXB_ACCESS, 0), P(EXB_WHERE, 3), P(EXB_FINISH, 6), P(EXB_DETAIL, 9), P(EXB_BEFORE, 12),
                       P(EXB_AFTER, 15), P(EXTRACT_BLOCK_SIZE, 18)}},
    {"break group", {P(GRP_NEXT, 0), P(GRP_FIELDS, 3), P(GRP_CHAIN, 6), P(GRP_SIZE, 9)}},
    {"CONFIRM record", {P(CONF_ROW, 0), P(CONF_COL, 3), P(CONF_FLAGS, 6), P(CONF_PROMPT, 8), P(CONF_DEFAULT, 10),
                        P(CONF_WHEN, 12), P(CONF_BEFORE, 15), P(CONF_CONFIRMED, 18), P(CONF_NOT_CONFIRMED, 21),
                        P(CONF_AFTER, 24), P(CONF_ACCEPT, 27), P(CONF_SIZE, 30)}},
    {"run record", {P(RUN_FLAGS, 0), P(RUN_NAME, 2), P(RUN_PARAMS, 5), P(RUN_HOME, 8), P(RUN_RETURNS, 11),
                    P(RUN_MAX_PARAMS, 14), P(CALL_BLOCK_SIZE, 17)}},
    {"option record", {P(OPT_ROW, 0), P(OPT_COL, 3), P(OPT_TEXT, 6), P(OPT_HELP, 9), P(OPT_WHEN, 12),
                       P(OPT_SECURITY, 15), P(OPT_LOG, 17), P(OPT_FLAGS, 20), P(OPT_ICON, 21), P(OPT_BITMAP, 24),
                       P(OPT_BITMAP_PUSHED, 27), P(OPT_BITMAP_FOCUS, 30), P(OPT_TO_ROW, 33), P(OPT_TO_COL, 36),
                       P(OPT_SCALE_VALUE, 39), P(OPT_DEFAULT_BUTTON, 41), P(OPT_BITMAP_GRAYED, 44),
                       P(OPT_DETAIL, 47), P(OPT_TEXT_POSITION, 50), P(OPT_BITMAP_COLOUR, 53), P(OPT_SCALE, 56),
                       P(OPT_STYLE, 59), P(OPT_BITMAP_HOVER, 61), P(OPT_HOT_KEY, 64), P(OPTION_RECORD_SIZE, 67)}},
    {"message item", {P(MSGI_NEXT, 0), P(MSGI_VALUE, 3), P(MSGI_PICTURE, 6), P(MSGI_SIZEWORD, 9), P(MSGI_TYPE, 11),
                      P(MSGI_SIZE, 13)}},
    {"case value", {P(CASEV_NEXT, 0), P(CASEV_VALUE, 3), P(CASEV_SIZEWORD, 6), P(CASEV_SIZE, 8)}},
    {"STRING clause", {P(STRC_NEXT, 0), P(STRC_KIND, 3), P(STRC_TEXT, 5), P(STRC_AT, 8), P(STRC_TO, 11),
                       P(STRC_SIZE, 14)}},
    {"select_desc", {P(SD_UNION, 0), P(SD_ENCLOSING, 3), P(SD_NAME, 6), P(SD_FROM, 9), P(SD_FIELDS, 12),
                     P(SD_ORDER, 15), P(SD_GROUP, 18), P(SD_WHERE, 21), P(SD_HAVING, 24), P(SD_AGGRS, 27),
                     P(SD_FLAGS, 33), P(SD_FIELD_COUNT, 35), P(SD_AGGR_COUNT, 37), P(SD_OBJECT_COUNT, 39),
                     P(SD_NEXT_NAMED, 41), P(SD_SIZE, 44)}},
    {"from_desc", {P(FROM_NEXT, 0), P(FROM_POSITION, 3), P(FROM_OBJ, 5), P(FROM_FLAGS, 8), P(FROM_HINT, 11),
                   P(FROM_GROUP, 12), P(FROM_PARENT, 14), P(FROM_FIELD_LIST, 16), P(FROM_SIZE, 19)}},
    {"selfld_desc", {P(SF_NEXT, 0), P(SF_NUMBER, 3), P(SF_FIELD, 5), P(SF_FROM, 8), P(SF_EXPR, 11), P(SF_HOST, 14),
                     P(SF_RING, 17), P(SF_RANGES, 20), P(SF_FLAGS, 23), P(SF_SIZE, 25)}},
    {"aggr_desc", {P(AG_CODE, 0), P(AG_NEXT, 4), P(AG_NUMBER, 7), P(AG_SECTION, 9), P(AG_SIZEWORD, 12),
                   P(AG_ARG, 14), P(AG_DISTINCT, 17), P(AG_SIZE, 19)}},
    {"query node", {P(QN_NEXT, 0), P(QN_ENTRY, 3), P(QN_SIZE, 6)}},
    {"range_desc", {P(RD_NEXT, 0), P(RD_BOUNDS, 3), P(RD_SIZE, 6)}},
    {"bound_desc", {P(BD_NEXT, 0), P(BD_OPERAND, 3), P(BD_FLAGS, 6), P(BD_SIZE, 8)}},
    {"section_desc", {P(SC_NEXT, 0), P(SC_BREAKS, 3), P(SC_CHAIN, 6), P(SC_AGGRS, 9), P(SC_SIZE, 12)}},
};

}  // namespace

// Compares each constant with its literal. The checks are not fatal, so one run lists all the
// positions that moved, each with its record and name: an OPR_B of 10 would be reported as "op_rec
// OPR_B" with 10 against 9.
TEST(OpLayout, EveryPositionIsTheFormats) {
    for (const record& r : records)
        for (const pin& p : r.fields) EXPECT_EQ(p.actual, p.expected) << r.name << " " << p.name;
}

// Works on the header's values, not on the literals, and so catches two names on the same byte
// even if both columns of the table were edited alike. It compares starting positions; the widths
// of the fields are not part of the table.
TEST(OpLayout, FieldsFollowEachOtherInsideTheirRecord) {
    for (const record& r : records) {
        // Starts at 1 because each field is compared with its predecessor. The comparison is
        // strict, so constants that share a position on purpose cannot be listed in one record.
        for (size_t i = 1; i < r.fields.size(); ++i)
            EXPECT_LT(r.fields[i - 1].actual, r.fields[i].actual) << r.name << " " << r.fields[i].name;
    }
}

// These values are sizes, marks and reserved numbers, or positions that overlap a listed one, so
// they do not fit the rising order of the table and are pinned one by one.
TEST(OpLayout, LanguageImageAndConstants) {
    EXPECT_EQ(NLS_ENTRY_SIZE, 3);
    // The mark takes two bytes, the room between NLS_MAGIC at 0 and NLS_TIME at 2. The second is
    // the character '!', 0x21.
    EXPECT_EQ(NLS_MAGIC_0, 0x87);
    EXPECT_EQ(NLS_MAGIC_1, '!');
    // Four bytes, the room between OPH_MAGIC at 33 and OPH_OBJECT_COUNT at 37. The suffix keeps
    // the comparison unsigned.
    EXPECT_EQ(OP_MAGIC, 0x0D0AFF0Au);
    // Three bytes of link and one of opcode. It equals OPR_A, the position of the first operand,
    // and the length of an operation without operands.
    EXPECT_EQ(OPR_HEAD, 4);
    // Slot A, bytes 4-6, can also be read as a word at 4-5 and a single byte at 6. OPR_A_WORD
    // therefore equals OPR_A, which the strict order of the op_rec list would reject.
    EXPECT_EQ(OPR_A_WORD, 4);
    EXPECT_EQ(OPR_A_BYTE, 6);
    // Needs all three bytes between AG_SECTION at 9 and AG_SIZEWORD at 12; only the top bit is
    // set.
    EXPECT_EQ(AG_NO_SECTION, 0x800000u);
    // DICT_PROGRAM and DICT_LOCAL are the two highest values of a 16-bit word. They match only
    // where the word is read as unsigned; read as signed it would give -1 and -2.
    EXPECT_EQ(DICT_PROGRAM, 0xFFFF);
    EXPECT_EQ(DICT_LOCAL, 0xFFFE);
    // The same number as DICT_PROGRAM, so the value alone does not tell the two apart; the field
    // it was read from does.
    EXPECT_EQ(DOC_DICT_NONE, 0xFFFF);
}
