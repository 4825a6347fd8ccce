#include "frontend/diag.h"

// The numbered syntax errors: text and what the message names.
const syntax_entry syntax_table[SYNTAX_ENTRIES] = {
    {"Syntax error", CTX_TOKEN},  // 0
    {"Statement is invalid or not known", CTX_TOKEN},  // 1
    {"Invalid screen name", CTX_TOKEN},  // 2
    {"Row/Column is invalid or out of range", CTX_TOKEN},  // 3
    {"Name already defined", CTX_TOKEN},  // 4
    {"Invalid clause", CTX_TOKEN},  // 5
    {"Primary object required for screen", CTX_TOKEN},  // 6
    {"Invalid screen mode", CTX_TOKEN},  // 7
    {"Alpha-literal expected", CTX_TOKEN},  // 8
    {"Numeric-literal expected", CTX_TOKEN},  // 9
    {"Numeric value invalid or out of range", CTX_TOKEN},  // 10
    {"Object name expected", CTX_TOKEN},  // 11
    {"Screen name expected", CTX_TOKEN},  // 12
    {"Field name expected", CTX_TOKEN},  // 13
    {"No such index for object", CTX_TOKEN},  // 14
    {"Object not defined in dictionary", CTX_NAME},  // 15
    {"Field not defined", CTX_NAME},  // 16
    {"Object contained in dictionary", CTX_NAME},  // 17
    {"Record size for object is invalid", CTX_TOKEN},  // 18
    {"Operations nested too deeply", CTX_TOKEN},  // 19
    {"Statement is not conditional", CTX_TOKEN},  // 20
    {"Invalid expression", CTX_TOKEN},  // 21
    {"Invalid operator", CTX_TOKEN},  // 22
    {"Mixed numeric and alpha operands in expression", CTX_TOKEN},  // 23
    {"Incorrect nesting of conditional statements", CTX_TOKEN},  // 24
    {"END missing", CTX_TOKEN},  // 25
    {"Expression too complex", CTX_TOKEN},  // 26
    {"Invalid coordinates for BOX", CTX_TOKEN},  // 27
    {"Too many nested procedures", CTX_TOKEN},  // 28
    {"No current SCREEN, MENU or PROCEDURE", CTX_TOKEN},  // 29
    {"Screen/Procedure not defined", CTX_NAME},  // 30
    {"No key fields ACCEPTed in Screen", CTX_NAME},  // 31
    {"Dictionary field definitions are different", CTX_NAME},  // 32
    {"Defined field is present in Object/s", CTX_NAME},  // 33
    {"Row/Column coordinates expected", CTX_TOKEN},  // 34
    {"Value not compatible with field", CTX_TOKEN},  // 35
    {"Statement can't be used after a CONFIRM", CTX_TOKEN},  // 36
    {"Multiple CONFIRM statements are not allowed", CTX_TOKEN},  // 37
    {"Display/Print line overflow", CTX_TOKEN},  // 38
    {"Name invalid or reserved word", CTX_TOKEN},  // 39
    {"Field name already exists or defined", CTX_TOKEN},  // 40
    {"Duplicate or incompatible clause", CTX_TOKEN},  // 41
    {"Invalid PICTURE string", CTX_TOKEN},  // 42
    {"Invalid TYPE", CTX_TOKEN},  // 43
    {"PICTURE & TYPE not compatible", CTX_TOKEN},  // 44
    {"Invalid date", CTX_TOKEN},  // 45
    {"PICTURE not compatible with field/expression", CTX_TOKEN},  // 46
    {"Literal value expected", CTX_TOKEN},  // 47
    {"Literal value not compatible with field", CTX_TOKEN},  // 48
    {"Key values not compatible with key format required", CTX_TOKEN},  // 49
    {"I/O operation invalid for object's file type", CTX_TOKEN},  // 50
    {"Alphanumeric expression required", CTX_TOKEN},  // 51
    {"Too many parameters specified", CTX_TOKEN},  // 52
    {"Statement only valid within the DETAIL of a MENU/SCREEN", CTX_TOKEN},  // 53
    {"Statement only valid within the DETAIL of a SCREEN", CTX_TOKEN},  // 54
    {"Function requires a parameter list", CTX_TOKEN},  // 55
    {"Invalid parameter list for function", CTX_TOKEN},  // 56
    {"Parameters not of correct type", CTX_TOKEN},  // 57
    {"Too many LABELs in current procedure", CTX_TOKEN},  // 58
    {"LABEL not defined in current procedure", CTX_NAME},  // 59
    {"LABEL name invalid or not present", CTX_TOKEN},  // 60
    {"LABEL name redefined", CTX_TOKEN},  // 61
    {"Command group invalid here", CTX_TOKEN},  // 62
    {"Can't leave an EXTRACT loop this way", CTX_TOKEN},  // 63
    {"LABEL cannot be placed here", CTX_TOKEN},  // 64
    {"Row/Column coordinates are mandatory", CTX_TOKEN},  // 65
    {"Coordinates are outside current row range", CTX_TOKEN},  // 66
    {"REVIEW field/expr. not at start of review area", CTX_TOKEN},  // 67
    {"Invalid alpha literal string", CTX_TOKEN},  // 68
    {"Invalid character", CTX_TOKEN},  // 69
    {"No previous ACCEPT statement in screen", CTX_TOKEN},  // 70
    {"Field not previously ACCEPTed in screen", CTX_TOKEN},  // 71
    {"WHEN only valid if PRIMARY object specified", CTX_TOKEN},  // 72
    {"Not in a looping section of code", CTX_TOKEN},  // 73
    {"Invalid subscript expression", CTX_TOKEN},  // 74
    {"Field requires a subscript", CTX_TOKEN},  // 75
    {"Field should not be subscripted", CTX_TOKEN},  // 76
    {"Literal subscript is out of range", CTX_TOKEN},  // 77
    {"Invalid field occurrence", CTX_TOKEN},  // 78
    {"Storage allocation for field too large", CTX_TOKEN},  // 79
    {"Incorrect number of fields in key", CTX_TOKEN},  // 80
    {"Field not contained in object", CTX_TOKEN},  // 81
    {"No fields defined for object", CTX_TOKEN},  // 82
    {"No keys defined for object", CTX_TOKEN},  // 83
    {"Too many keys defined", CTX_TOKEN},  // 84
    {"File cannot have keys", CTX_TOKEN},  // 85
    {"Field must be numeric", CTX_TOKEN},  // 86
    {"Field not contained in any objects referenced", CTX_NAME},  // 87
    {"Mode not defined/known", CTX_TOKEN},  // 88
    {"ON INDEX must preceed KEY IS clause", CTX_TOKEN},  // 89
    {"All references must have all or no object prefixes", CTX_NAME},  // 90
    {"Aggregate functions invalid here", CTX_TOKEN},  // 91
    {"Statement invalid in command group", CTX_TOKEN},  // 92
    {"Statement must be in a command group", CTX_TOKEN},  // 93
    {"LABEL LINE and TITLE LINE statements incompatible", CTX_TOKEN},  // 94
    {"Title/Label line overflow", CTX_TOKEN},  // 95
    {"Field title too large", CTX_TOKEN},  // 96
    {"Break list must be in ascending order", CTX_TOKEN},  // 97
    {"DEPTH cannot be greater than report LENGTH", CTX_TOKEN},  // 98
    {"WITH BREAKS needed for a subtotal", CTX_TOKEN},  // 99
    {"Invalid time", CTX_TOKEN},  // 100
    {"Clause cannot be specified in dictionary", CTX_TOKEN},  // 101
    {"SWITCH statement is not active", CTX_TOKEN},  // 102
    {"CASE value not compatible with expression in SWITCH", CTX_TOKEN},  // 103
    {"Incompatible field", CTX_TOKEN},  // 104
    {"Statement contained in conditional code", CTX_TOKEN},  // 105
    {"Aggregate functions cannot be nested", CTX_TOKEN},  // 106
    {"HAVING may only contain aggregates and literals", CTX_TOKEN},  // 107
    {"Literal value larger than field", CTX_TOKEN},  // 108
    {"Defined field not referenced", CTX_NAME},  // 109
    {"Parameter list mismatch", CTX_TOKEN},  // 110
    {"Rows in DETAIL of REVIEW screen cannot be expressions", CTX_TOKEN},  // 111
    {"REPEAT statement is not active", CTX_TOKEN},  // 112
    {"Field not in SELECT list", CTX_TOKEN},  // 113
    {"Field cannot be preceded by a :", CTX_NAME},  // 114
    {"Impossible field range", CTX_NAME},  // 115
    {"REPORT NAME already defined", CTX_TOKEN},  // 116
    {"REPORT name not defined", CTX_TOKEN},  // 117
    {"Both upper & lower case specified, last specified used", CTX_TOKEN},  // 118
    {"Field not defined in object", CTX_NAME},  // 119
    {"Object name prefix is not allowed here", CTX_TOKEN},  // 120
    {"Implementation of clause different in this release ", CTX_TOKEN},  // 121
    {"Clause not supported on relational databases", CTX_TOKEN},  // 122
    {"Object not declared as NO-JOINS", CTX_TOKEN},  // 123
    {"PRINTing outside report bounds", CTX_TOKEN},  // 124
    {"Previous PRINT statement/s exceeded report bounds", CTX_TOKEN},  // 125
    {"@ coordinates only valid for named FULL-PAGE reports", CTX_TOKEN},  // 126
    {"Previous PRINT statements used @ coordinates", CTX_TOKEN},  // 127
    {"FOR-UPDATE only allowed for single object SELECT", CTX_TOKEN},  // 128
    {"FOR-UPDATE not allowed with aggregates or groups", CTX_TOKEN},  // 129
    {"Must use GET to maintain locks", CTX_TOKEN},  // 130
    {"Only * or object.* allowed", CTX_TOKEN},  // 131
    {"Object prefixes are not consistent", CTX_TOKEN},  // 132
    {"You are not permitted access to this object", CTX_NAME},  // 133
    {"FOR-UPDATE not allowed with DISTINCT", CTX_TOKEN},  // 134
    {"FOR-UPDATE not allowed in a UNION", CTX_TOKEN},  // 135
    {"Object not in FROM clause", CTX_TOKEN},  // 136
    {"JOIN type not supported", CTX_TOKEN},  // 137
    {"Invalid version number", CTX_TOKEN},  // 138
    {"Expression not allowed", CTX_TOKEN},  // 139
    {"Parameter has different field occurrence factor", CTX_TOKEN},  // 140
    {"Invalid array parameter", CTX_TOKEN},  // 141
    {"Statement not valid in REVIEW/DATA-GRID", CTX_TOKEN},  // 142
    {"Statement requires FORM-ENTRY screen", CTX_TOKEN},  // 143
};
