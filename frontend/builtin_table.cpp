// The compiler's view of the built-in functions, one entry per keyword token, in the order of
// the codes.
#include "frontend/builtin.h"

#include "format/builtin_codes.h"
#include "foundation/keywords.h"

const builtin_entry builtin_table[] = {
    {KW_A_AND, 1, {1, 1}},  // a_and
    {KW_ABS, 2, {1}},  // abs
    {KW_ADD_MONTH, 3, {1, 1, 1}},  // add_month add_months
    {KW_A_NOT, 4, {1}},  // a_not
    {KW_A_OR, 5, {1, 1}},  // a_or
    {KW_ASC, 6, {2}},  // asc ascii_num ascii
    {KW_ASCII_CHAR, 7, {1}},  // ascii_char chr
    {KW_AVERAGE, 8, {1}},  // average avg
    {KW_BATCH, 9, {}},  // batch batched
    {KW_CD, 10, {2}},  // cd
    {KW_COL_NO, 12, {}},  // col_no column_number
    {KW_COUNT, 14, {3}},  // count
    {KW_CONCAT, 13, {2, -2}},  // concat concatinate
    {KW_CURRENCY_SIGN, 15, {}},  // currency_sign
    {KW_DATE2JULIAN, 16, {2}},  // date2julian date_to_julian
    {KW_DATE_TIME, 17, {1, 1, 1}},  // date_time gmt_date_time
    {KW_DATE_FROM_DATE_TIME, 18, {1, 1}},  // date_from_date_time
    {KW_DAY, 19, {1}},  // day days
    {KW_DAY_NAME, 20, {1}},  // day_name
    {KW_DAYS_IN_MONTH, 21, {1, 1}},  // days_in_month
    {KW_DIARY, 22, {}},  // diary
    {KW_DIR, 23, {}},  // dir directory
    {KW_DOW, 24, {1}},  // dow
    {KW_ESCAPE, 25, {}},  // escape
    {KW_EXIT_STATUS, 26, {}},  // exit_status
    {KW_FINISH_DIR_SEARCH, 27, {}},  // finish_dir_search
    {KW_FILE_NAME, 28, {8}},  // file_name
    {KW_FILE_STATUS, 29, {}},  // file_status
    {KW_FILE_VERSION, 30, {8}},  // file_version
    {KW_FORMAT_PIC, 31, {3, 2}},  // format_pic format_picture
    {KW_FRACTION, 32, {1}},  // fraction
    {KW_FSTR, 33, {1, 1, 1}},  // fstr
    {KW_GET_ENV, 34, {2}},  // get_env get_environment
    {KW_GET_PARAM, 35, {1}},  // get_param get_parameter
    {KW_GID, 36, {}},  // gid
    {KW_GMT, 37, {}},  // gmt gm_time
    {KW_MAX_VALUE, 38, {5}},  // max_value
    {KW_HOUR, 39, {1}},  // hour hours
    {KW_IDX, 40, {1, -3}},  // idx
    {KW_INTEGER, 41, {1}},  // integer
    {KW_JULIAN2DATE, 42, {1}},  // julian2date julian_to_date
    {KW_JULIAN, 43, {1, 1, 1}},  // julian julian_date
    {KW_LEAP_YEAR, 44, {1}},  // leap_year
    {KW_LEFT_JUSTIFY, 45, {2}},  // left_justify
    {KW_LINE_NO, 46, {9}},  // line_no line_number
    {KW_LOGIN_ID, 47, {}},  // login_id logon_id
    {KW_LOWER_CASE, 48, {2}},  // lower_case
    {KW_MIN_VALUE, 49, {5}},  // min_value
    {KW_L_SHIFT, 50, {1, 1}},  // l_shift
    {KW_MAIL, 51, {}},  // mail
    {KW_MAX, 52, {3}},  // max maximum
    {KW_MAX_SCREEN_COLUMNS, 53, {}},  // max_screen_columns
    {KW_MAX_SCREEN_LINES, 54, {}},  // max_screen_lines max_screen_rows
    {KW_MIN, 55, {3}},  // min minimum
    {KW_MINUTE, 56, {1}},  // minute minutes
    {KW_MODE_NAME, 57, {}},  // mode_name
    {KW_MONTH, 58, {1}},  // month months
    {KW_MONTH_NAME, 59, {1}},  // month_name
    {KW_NEXT_DIR_ENTRY, 60, {}},  // next_dir_entry
    {KW_NUM, 61, {2}},  // num val
    {KW_OCCURANCE, 62, {4}},  // occurance occurence occurrance occurrence
    {KW_PAGE_NO, 63, {9}},  // page_no page_number
    {KW_PATTERN, 64, {2, 2}},  // pattern
    {KW_PARAM_CNT, 65, {}},  // param_cnt param_count
    {KW_PID, 66, {}},  // pid
    {KW_POWER_OF, 67, {1, 1}},  // power_of
    {KW_RESERVED, 68, {2}},  // reserved
    {KW_JUSTIFY, 69, {2, 1}},  // justify right_justify
    {KW_ROW_NO, 70, {}},  // row_no row_number
    {KW_R_SHIFT, 71, {1, 1}},  // r_shift
    {KW_REVIEW_ROW, 72, {}},  // review_row
    {KW_SCREEN_MODE, 73, {}},  // screen_mode
    {KW_SEARCH, 74, {}},  // search search_mode
    {KW_SECURITY_LEVEL, 75, {}},  // security_level
    {KW_SECOND, 76, {1}},  // second seconds
    {KW_SET_ENV, 77, {2, 2}},  // set_env set_environment
    {KW_SIGN_OF, 78, {1}},  // sign_of
    {KW_SIZE_OF, 79, {4}},  // size_of
    {KW_SLEEP, 80, {1}},  // sleep
    {KW_SPOOL_FILE_NAME, 81, {9}},  // spool_file_name
    {KW_SQUARE_ROOT, 82, {1}},  // square_root
    {KW_START_DIR_SEARCH, 83, {2, 2}},  // start_dir_search
    {KW_STR, 84, {1}},  // str
    {KW_STRING_LENGTH, 86, {2}},  // string_length str_len
    {KW_SUB_STRING, 87, {2, 1, 1}},  // sub_string
    {KW_SUM, 88, {1}},  // sum
    {KW_SUM_ARRAY, 89, {6, 1, 1}},  // sum_array
    {KW_SYSTEM_TIME, 90, {}},  // system_time sys_time
    {KW_TIME_ZONE, 91, {}},  // time_zone
    {KW_TIME_FROM_DATE_TIME, 92, {1, 1}},  // time_from_date_time
    {KW_TOD, 93, {}},  // tod
    {KW_TODAY, 94, {}},  // today
    {KW_TTY, 95, {}},  // tty
    {KW_UID, 96, {}},  // uid
    {KW_UPPER_CASE, 97, {2}},  // upper_case
    {KW_USER_GROUP, 98, {}},  // user_group
    {KW_VALID_NUM, 99, {2}},  // valid_num valid_number
    {KW_YEAR, 100, {1}},  // year years
    {KW_ZSTR, 101, {1, 1, 1}},  // zstr
    {KW_DATA_BASE_COMMAND, 102, {2}},  // data_base_command db_command
    {KW_DATA_BASE_TABLE_NAME, 103, {8}},  // data_base_table_name db_table_name
    {KW_SMALLEST_INCREMENT, 104, {4}},  // smallest_increment
    {KW_ERROR_DESCRIPTION, 105, {1}},  // error_description
    {KW_OPERATING_SYSTEM, 106, {}},  // operating_system
    {KW_MODIFICATION_TIME, 107, {2}},  // modification_time
    {KW_DATA_BASE_TYPE, 108, {}},  // data_base_type db_type
    {KW_TALVEX_RELEASE, 109, {}},  // talvex_release
    {KW_CD_WITHOUT_CLOSE_ALL, 110, {2}},  // cd_without_close_all
    {KW_FIND_PARAM, 111, {2}},  // find_param find_parameter
    {KW_MK_DIR, 112, {2}},  // mk_dir
    {KW_RM_DIR, 113, {2}},  // rm_dir
    {KW_IS_A_DIR, 114, {2}},  // is_a_dir is_a_directory
    {KW_NODE_NAME, 115, {}},  // node_name
    {KW_LOCAL_NO, 116, {}},  // local_no
    {KW_LOCAL_YES, 117, {}},  // local_yes
    {KW_TALVEX_USER_FLAGS, 119, {}},  // talvex_user_flags tvxuser_flags
    {KW_ACTIVE_PID, 120, {1}},  // active_pid
    {KW_CAN_DO_GRAPHICS, 121, {}},  // can_do_graphics
    {KW_OPEN_CLIP_BOARD, 123, {}},  // open_clip_board
    {KW_CREATE_CLIP_BOARD, 124, {}},  // create_clip_board
    {KW_GET_CLIP_BOARD, 125, {}},  // get_clip_board
    {KW_PUT_CLIP_BOARD, 126, {}},  // put_clip_board
    {KW_CLOSE_CLIP_BOARD, 127, {}},  // close_clip_board
    {KW_LOCAL_DIR, 128, {}},  // local_dir
    {KW_LOCAL_CD, 129, {2}},  // local_cd
    {KW_LOCAL_CD_WITHOUT_CLOSE_ALL, 130, {2}},  // local_cd_without_close_all
    {KW_MOUSE_COLUMN, 131, {}},  // mouse_column
    {KW_MOUSE_ROW, 132, {}},  // mouse_row
    {KW_WAIT_FOR_INPUT, 133, {}},  // wait_for_input
    {KW_HAVE_MOUSE, 134, {}},  // have_mouse
    {KW_CAN_DDE, 135, {}},  // can_dde
    {KW_MAIL_ADD_LINE, 136, {2}},  // mail_add_line
    {KW_MAIL_CANCEL, 137, {}},  // mail_cancel
    {KW_MAIL_SEND, 138, {2, 1, 1}},  // mail_send
    {KW_MAIL_START, 139, {2}},  // mail_start
    {KW_DDE_INITIATE, 140, {2, 2}},  // dde_initiate
    {KW_DDE_REQUEST, 141, {1, 2}},  // dde_request
    {KW_DDE_POKE, 142, {1, 2, 2}},  // dde_poke
    {KW_DDE_EXECUTE, 143, {1, 2}},  // dde_execute
    {KW_DDE_TERMINATE, 144, {1}},  // dde_terminate
    {KW_CREATE_DB_SCHEMA, 145, {2, 2}},  // create_db_schema
    {KW_CREATE_DB_USER, 146, {2, 2}},  // create_db_user
    {KW_GRANT_DB_SCHEMA, 147, {2, 2}},  // grant_db_schema
    {KW_REVOKE_DB_SCHEMA, 148, {2, 2}},  // revoke_db_schema
    {KW_CHANGE_DB_SCHEMA_PASSWORD, 149, {2, 2}},  // change_db_schema_password
    {KW_CHANGE_DB_USER_PASSWORD, 150, {2, 2}},  // change_db_user_password
    {KW_MAIL_LOGIN, 151, {2, 2}},  // mail_login mail_logon
    {KW_MAIL_LOGOFF, 152, {}},  // mail_logoff
    {KW_MAIL_READ, 153, {1}},  // mail_read
    {KW_MAIL_READ_LINE, 154, {}},  // mail_read_line
    {KW_MAIL_AT_END, 155, {}},  // mail_at_end
    {KW_DDE_ERROR_STATUS, 156, {}},  // dde_error_status
    {KW_GET_REGISTRY_VALUE, 157, {2}},  // get_registry_value
    {KW_FILE_EXISTS, 158, {2, 1}},  // file_exists
    {KW_SET_WINDOW_TITLE, 159, {2}},  // set_window_title
    {KW_DRILL_DOWN_LEVEL, 160, {9}},  // drill_down_level
    {KW_CAN_OLE, 161, {}},  // can_ole
    {KW_OLE_CALL_METHOD, 162, {1, 1, 1, 2, -2}},  // ole_call_method
    {KW_OLE_DISPATCH_ID, 163, {1, 1, 2}},  // ole_dispatch_id
    {KW_OLE_ERROR_STATUS, 164, {}},  // ole_error_status
    {KW_OLE_GET_DATE, 165, {1, 1, 1}},  // ole_get_date
    {KW_OLE_GET_DATE_TIME, 166, {1, 1, 1}},  // ole_get_date_time
    {KW_OLE_GET_NUMBER, 167, {1, 1, 1}},  // ole_get_number
    {KW_OLE_GET_STRING, 168, {1, 1, 1}},  // ole_get_string
    {KW_OLE_GET_TIME, 169, {1, 1, 1}},  // ole_get_time
    {KW_OLE_INITIATE, 170, {2}},  // ole_initiate
    {KW_OLE_INTERFACE_NO, 171, {1}},  // ole_interface_no
    {KW_OLE_PUT_DATE, 172, {1, 1, 1, 2, -1}},  // ole_put_date
    {KW_OLE_PUT_DATE_TIME, 173, {1, 1, 1, 2, -1}},  // ole_put_date_time
    {KW_OLE_PUT_NUMBER, 174, {1, 1, 1, 2, -1}},  // ole_put_number
    {KW_OLE_PUT_STRING, 175, {1, 1, 1, 2, -2}},  // ole_put_string
    {KW_OLE_PUT_TIME, 176, {1, 1, 1, 2, -1}},  // ole_put_time
    {KW_OLE_TERMINATE, 177, {1}},  // ole_terminate
    {KW_RANDOM, 178, {1}},  // random
    {KW_SET_DATA_AREA_NAME, 179, {2}},  // set_data_area_name
    {KW_SET_FUNCTION_CODE, 180, {2}},  // set_function_code
    {KW_SET_MODULE_CODE, 181, {2}},  // set_module_code
    {KW_SET_BACKGROUND, 182, {2}},  // set_background set_background_image
    {KW_SET_HELP_CONTEXT, 183, {2, 1}},  // set_help_context
    {KW_MAIL_ATTACH, 184, {2, 2, 1, 1, 1}},  // mail_attach
    {KW_TIME_ELAPSED, 185, {1, 1}},  // time_elapsed
    {KW_ENABLE_SYSTEM_MENU, 186, {1}},  // enable_system_menu
    {KW_ENABLE_TOOL_BAR, 187, {1}},  // enable_tool_bar
    {KW_REPORT_IS_XML, 188, {9}},  // report_is_xml
    {KW_SET_FOREGROUND_IMAGE, 189, {2}},  // set_foreground_image
    {KW_SET_TALVEX_NAME, 190, {2}},  // set_talvex_name
    {KW_SET_REGISTRY_VALUE, 191, {2, 2}},  // set_registry_value
    {KW_DELETE_REGISTRY_VALUE, 192, {2}},  // delete_registry_value
    {KW_GET_FIELD_VALUE, 193, {2}},  // get_field_value get_field_value_alpha
    {KW_GET_FIELD_VALUE_NUMERIC, 194, {2}},  // get_field_value_numeric
    {KW_RGB_TO_COLOR, 195, {1}},  // rgb_to_color rgb_to_colour
    {KW_COLOR_PICKER, 196, {1}},  // color_picker colour_picker
    {KW_GET_SYSTEM_METRICS, 197, {1}},  // get_system_metrics
    {KW_ENABLE_STATUS_BAR, 198, {1}},  // enable_status_bar
    {KW_REFRESH_QUICK_LINKS, 199, {}},  // refresh_quick_links
    {KW_SIN, 200, {1}},  // sin
    {KW_COS, 201, {1}},  // cos
    {KW_TAN, 202, {1}},  // tan
    {0, 0, {}},
};

const builtin_entry builtin_char_entry = {KW_ASCII_CHAR, BI_CHAR, {1}};
const builtin_entry builtin_string_concat_entry = {KW_CONCAT, BI_STRING_CONCAT, {2, -2}};

const builtin_entry* builtin_find(int32_t token) {
    int t = keyword_token(token);
    for (const builtin_entry* e = builtin_table; e->token; ++e)
        if (e->token == t) return e;
    return nullptr;
}
