// The compiler's view of the built-in functions, one entry per keyword token, in the order of
// the codes.
#include "frontend/builtin.h"

#include "format/builtin_codes.h"
#include "foundation/keywords.h"

const builtin_entry builtin_table[] = {
    {KW_A_AND, BI_A_AND, {1, 1}},  // a_and
    {KW_ABS, BI_ABS, {1}},  // abs
    {KW_ADD_MONTH, BI_ADD_MONTH, {1, 1, 1}},  // add_month add_months
    {KW_A_NOT, BI_A_NOT, {1}},  // a_not
    {KW_A_OR, BI_A_OR, {1, 1}},  // a_or
    {KW_ASC, BI_ASC, {2}},  // asc ascii_num ascii
    {KW_ASCII_CHAR, BI_ASCII_CHAR, {1}},  // ascii_char chr
    {KW_AVERAGE, BI_AVERAGE, {1}},  // average avg
    {KW_BATCH, BI_BATCH, {}},  // batch batched
    {KW_CD, BI_CD, {2}},  // cd
    {KW_COL_NO, BI_COL_NO, {}},  // col_no column_number
    {KW_COUNT, BI_COUNT, {3}},  // count
    {KW_CONCAT, BI_CONCAT, {2, -2}},  // concat concatinate
    {KW_CURRENCY_SIGN, BI_CURRENCY_SIGN, {}},  // currency_sign
    {KW_DATE2JULIAN, BI_DATE2JULIAN, {2}},  // date2julian date_to_julian
    {KW_DATE_TIME, BI_DATE_TIME, {1, 1, 1}},  // date_time gmt_date_time
    {KW_DATE_FROM_DATE_TIME, BI_DATE_FROM_DATE_TIME, {1, 1}},  // date_from_date_time
    {KW_DAY, BI_DAY, {1}},  // day days
    {KW_DAY_NAME, BI_DAY_NAME, {1}},  // day_name
    {KW_DAYS_IN_MONTH, BI_DAYS_IN_MONTH, {1, 1}},  // days_in_month
    {KW_DIARY, BI_DIARY, {}},  // diary
    {KW_DIR, BI_DIR, {}},  // dir directory
    {KW_DOW, BI_DOW, {1}},  // dow
    {KW_ESCAPE, BI_ESCAPE, {}},  // escape
    {KW_EXIT_STATUS, BI_EXIT_STATUS, {}},  // exit_status
    {KW_FINISH_DIR_SEARCH, BI_FINISH_DIR_SEARCH, {}},  // finish_dir_search
    {KW_FILE_NAME, BI_FILE_NAME, {8}},  // file_name
    {KW_FILE_STATUS, BI_FILE_STATUS, {}},  // file_status
    {KW_FILE_VERSION, BI_FILE_VERSION, {8}},  // file_version
    {KW_FORMAT_PIC, BI_FORMAT_PIC, {3, 2}},  // format_pic format_picture
    {KW_FRACTION, BI_FRACTION, {1}},  // fraction
    {KW_FSTR, BI_FSTR, {1, 1, 1}},  // fstr
    {KW_GET_ENV, BI_GET_ENV, {2}},  // get_env get_environment
    {KW_GET_PARAM, BI_GET_PARAM, {1}},  // get_param get_parameter
    {KW_GID, BI_GID, {}},  // gid
    {KW_GMT, BI_GMT, {}},  // gmt gm_time
    {KW_MAX_VALUE, BI_MAX_VALUE, {5}},  // max_value
    {KW_HOUR, BI_HOUR, {1}},  // hour hours
    {KW_IDX, BI_IDX, {1, -3}},  // idx
    {KW_INTEGER, BI_INTEGER, {1}},  // integer
    {KW_JULIAN2DATE, BI_JULIAN2DATE, {1}},  // julian2date julian_to_date
    {KW_JULIAN, BI_JULIAN, {1, 1, 1}},  // julian julian_date
    {KW_LEAP_YEAR, BI_LEAP_YEAR, {1}},  // leap_year
    {KW_LEFT_JUSTIFY, BI_LEFT_JUSTIFY, {2}},  // left_justify
    {KW_LINE_NO, BI_LINE_NO, {9}},  // line_no line_number
    {KW_LOGIN_ID, BI_LOGIN_ID, {}},  // login_id logon_id
    {KW_LOWER_CASE, BI_LOWER_CASE, {2}},  // lower_case
    {KW_MIN_VALUE, BI_MIN_VALUE, {5}},  // min_value
    {KW_L_SHIFT, BI_L_SHIFT, {1, 1}},  // l_shift
    {KW_MAIL, BI_MAIL, {}},  // mail
    {KW_MAX, BI_MAX, {3}},  // max maximum
    {KW_MAX_SCREEN_COLUMNS, BI_MAX_SCREEN_COLUMNS, {}},  // max_screen_columns
    {KW_MAX_SCREEN_LINES, BI_MAX_SCREEN_LINES, {}},  // max_screen_lines max_screen_rows
    {KW_MIN, BI_MIN, {3}},  // min minimum
    {KW_MINUTE, BI_MINUTE, {1}},  // minute minutes
    {KW_MODE_NAME, BI_MODE_NAME, {}},  // mode_name
    {KW_MONTH, BI_MONTH, {1}},  // month months
    {KW_MONTH_NAME, BI_MONTH_NAME, {1}},  // month_name
    {KW_NEXT_DIR_ENTRY, BI_NEXT_DIR_ENTRY, {}},  // next_dir_entry
    {KW_NUM, BI_NUM, {2}},  // num val
    {KW_OCCURANCE, BI_OCCURANCE, {4}},  // occurance occurence occurrance occurrence
    {KW_PAGE_NO, BI_PAGE_NO, {9}},  // page_no page_number
    {KW_PATTERN, BI_PATTERN, {2, 2}},  // pattern
    {KW_PARAM_CNT, BI_PARAM_CNT, {}},  // param_cnt param_count
    {KW_PID, BI_PID, {}},  // pid
    {KW_POWER_OF, BI_POWER_OF, {1, 1}},  // power_of
    {KW_RESERVED, BI_RESERVED, {2}},  // reserved
    {KW_JUSTIFY, BI_JUSTIFY, {2, 1}},  // justify right_justify
    {KW_ROW_NO, BI_ROW_NO, {}},  // row_no row_number
    {KW_R_SHIFT, BI_R_SHIFT, {1, 1}},  // r_shift
    {KW_REVIEW_ROW, BI_REVIEW_ROW, {}},  // review_row
    {KW_SCREEN_MODE, BI_SCREEN_MODE, {}},  // screen_mode
    {KW_SEARCH, BI_SEARCH, {}},  // search search_mode
    {KW_SECURITY_LEVEL, BI_SECURITY_LEVEL, {}},  // security_level
    {KW_SECOND, BI_SECOND, {1}},  // second seconds
    {KW_SET_ENV, BI_SET_ENV, {2, 2}},  // set_env set_environment
    {KW_SIGN_OF, BI_SIGN_OF, {1}},  // sign_of
    {KW_SIZE_OF, BI_SIZE_OF, {4}},  // size_of
    {KW_SLEEP, BI_SLEEP, {1}},  // sleep
    {KW_SPOOL_FILE_NAME, BI_SPOOL_FILE_NAME, {9}},  // spool_file_name
    {KW_SQUARE_ROOT, BI_SQUARE_ROOT, {1}},  // square_root
    {KW_START_DIR_SEARCH, BI_START_DIR_SEARCH, {2, 2}},  // start_dir_search
    {KW_STR, BI_STR, {1}},  // str
    {KW_STRING_LENGTH, BI_STRING_LENGTH, {2}},  // string_length str_len
    {KW_SUB_STRING, BI_SUB_STRING, {2, 1, 1}},  // sub_string
    {KW_SUM, BI_SUM, {1}},  // sum
    {KW_SUM_ARRAY, BI_SUM_ARRAY, {6, 1, 1}},  // sum_array
    {KW_SYSTEM_TIME, BI_SYSTEM_TIME, {}},  // system_time sys_time
    {KW_TIME_ZONE, BI_TIME_ZONE, {}},  // time_zone
    {KW_TIME_FROM_DATE_TIME, BI_TIME_FROM_DATE_TIME, {1, 1}},  // time_from_date_time
    {KW_TOD, BI_TOD, {}},  // tod
    {KW_TODAY, BI_TODAY, {}},  // today
    {KW_TTY, BI_TTY, {}},  // tty
    {KW_UID, BI_UID, {}},  // uid
    {KW_UPPER_CASE, BI_UPPER_CASE, {2}},  // upper_case
    {KW_USER_GROUP, BI_USER_GROUP, {}},  // user_group
    {KW_VALID_NUM, BI_VALID_NUM, {2}},  // valid_num valid_number
    {KW_YEAR, BI_YEAR, {1}},  // year years
    {KW_ZSTR, BI_ZSTR, {1, 1, 1}},  // zstr
    {KW_DATA_BASE_COMMAND, BI_DATA_BASE_COMMAND, {2}},  // data_base_command db_command
    {KW_DATA_BASE_TABLE_NAME, BI_DATA_BASE_TABLE_NAME, {8}},  // data_base_table_name db_table_name
    {KW_SMALLEST_INCREMENT, BI_SMALLEST_INCREMENT, {4}},  // smallest_increment
    {KW_ERROR_DESCRIPTION, BI_ERROR_DESCRIPTION, {1}},  // error_description
    {KW_OPERATING_SYSTEM, BI_OPERATING_SYSTEM, {}},  // operating_system
    {KW_MODIFICATION_TIME, BI_MODIFICATION_TIME, {2}},  // modification_time
    {KW_DATA_BASE_TYPE, BI_DATA_BASE_TYPE, {}},  // data_base_type db_type
    {KW_TALVEX_RELEASE, BI_TALVEX_RELEASE, {}},  // talvex_release
    {KW_CD_WITHOUT_CLOSE_ALL, BI_CD_WITHOUT_CLOSE_ALL, {2}},  // cd_without_close_all
    {KW_FIND_PARAM, BI_FIND_PARAM, {2}},  // find_param find_parameter
    {KW_MK_DIR, BI_MK_DIR, {2}},  // mk_dir
    {KW_RM_DIR, BI_RM_DIR, {2}},  // rm_dir
    {KW_IS_A_DIR, BI_IS_A_DIR, {2}},  // is_a_dir is_a_directory
    {KW_NODE_NAME, BI_NODE_NAME, {}},  // node_name
    {KW_LOCAL_NO, BI_LOCAL_NO, {}},  // local_no
    {KW_LOCAL_YES, BI_LOCAL_YES, {}},  // local_yes
    {KW_TALVEX_USER_FLAGS, BI_TALVEX_USER_FLAGS, {}},  // talvex_user_flags tvxuser_flags
    {KW_ACTIVE_PID, BI_ACTIVE_PID, {1}},  // active_pid
    {KW_CAN_DO_GRAPHICS, BI_CAN_DO_GRAPHICS, {}},  // can_do_graphics
    {KW_OPEN_CLIP_BOARD, BI_OPEN_CLIP_BOARD, {}},  // open_clip_board
    {KW_CREATE_CLIP_BOARD, BI_CREATE_CLIP_BOARD, {}},  // create_clip_board
    {KW_GET_CLIP_BOARD, BI_GET_CLIP_BOARD, {}},  // get_clip_board
    {KW_PUT_CLIP_BOARD, BI_PUT_CLIP_BOARD, {}},  // put_clip_board
    {KW_CLOSE_CLIP_BOARD, BI_CLOSE_CLIP_BOARD, {}},  // close_clip_board
    {KW_LOCAL_DIR, BI_LOCAL_DIR, {}},  // local_dir
    {KW_LOCAL_CD, BI_LOCAL_CD, {2}},  // local_cd
    {KW_LOCAL_CD_WITHOUT_CLOSE_ALL, BI_LOCAL_CD_WITHOUT_CLOSE_ALL, {2}},  // local_cd_without_close_all
    {KW_MOUSE_COLUMN, BI_MOUSE_COLUMN, {}},  // mouse_column
    {KW_MOUSE_ROW, BI_MOUSE_ROW, {}},  // mouse_row
    {KW_WAIT_FOR_INPUT, BI_WAIT_FOR_INPUT, {}},  // wait_for_input
    {KW_HAVE_MOUSE, BI_HAVE_MOUSE, {}},  // have_mouse
    {KW_CAN_DDE, BI_CAN_DDE, {}},  // can_dde
    {KW_MAIL_ADD_LINE, BI_MAIL_ADD_LINE, {2}},  // mail_add_line
    {KW_MAIL_CANCEL, BI_MAIL_CANCEL, {}},  // mail_cancel
    {KW_MAIL_SEND, BI_MAIL_SEND, {2, 1, 1}},  // mail_send
    {KW_MAIL_START, BI_MAIL_START, {2}},  // mail_start
    {KW_DDE_INITIATE, BI_DDE_INITIATE, {2, 2}},  // dde_initiate
    {KW_DDE_REQUEST, BI_DDE_REQUEST, {1, 2}},  // dde_request
    {KW_DDE_POKE, BI_DDE_POKE, {1, 2, 2}},  // dde_poke
    {KW_DDE_EXECUTE, BI_DDE_EXECUTE, {1, 2}},  // dde_execute
    {KW_DDE_TERMINATE, BI_DDE_TERMINATE, {1}},  // dde_terminate
    {KW_CREATE_DB_SCHEMA, BI_CREATE_DB_SCHEMA, {2, 2}},  // create_db_schema
    {KW_CREATE_DB_USER, BI_CREATE_DB_USER, {2, 2}},  // create_db_user
    {KW_GRANT_DB_SCHEMA, BI_GRANT_DB_SCHEMA, {2, 2}},  // grant_db_schema
    {KW_REVOKE_DB_SCHEMA, BI_REVOKE_DB_SCHEMA, {2, 2}},  // revoke_db_schema
    {KW_CHANGE_DB_SCHEMA_PASSWORD, BI_CHANGE_DB_SCHEMA_PASSWORD, {2, 2}},  // change_db_schema_password
    {KW_CHANGE_DB_USER_PASSWORD, BI_CHANGE_DB_USER_PASSWORD, {2, 2}},  // change_db_user_password
    {KW_MAIL_LOGIN, BI_MAIL_LOGIN, {2, 2}},  // mail_login mail_logon
    {KW_MAIL_LOGOFF, BI_MAIL_LOGOFF, {}},  // mail_logoff
    {KW_MAIL_READ, BI_MAIL_READ, {1}},  // mail_read
    {KW_MAIL_READ_LINE, BI_MAIL_READ_LINE, {}},  // mail_read_line
    {KW_MAIL_AT_END, BI_MAIL_AT_END, {}},  // mail_at_end
    {KW_DDE_ERROR_STATUS, BI_DDE_ERROR_STATUS, {}},  // dde_error_status
    {KW_GET_REGISTRY_VALUE, BI_GET_REGISTRY_VALUE, {2}},  // get_registry_value
    {KW_FILE_EXISTS, BI_FILE_EXISTS, {2, 1}},  // file_exists
    {KW_SET_WINDOW_TITLE, BI_SET_WINDOW_TITLE, {2}},  // set_window_title
    {KW_DRILL_DOWN_LEVEL, BI_DRILL_DOWN_LEVEL, {9}},  // drill_down_level
    {KW_CAN_OLE, BI_CAN_OLE, {}},  // can_ole
    {KW_OLE_CALL_METHOD, BI_OLE_CALL_METHOD, {1, 1, 1, 2, -2}},  // ole_call_method
    {KW_OLE_DISPATCH_ID, BI_OLE_DISPATCH_ID, {1, 1, 2}},  // ole_dispatch_id
    {KW_OLE_ERROR_STATUS, BI_OLE_ERROR_STATUS, {}},  // ole_error_status
    {KW_OLE_GET_DATE, BI_OLE_GET_DATE, {1, 1, 1}},  // ole_get_date
    {KW_OLE_GET_DATE_TIME, BI_OLE_GET_DATE_TIME, {1, 1, 1}},  // ole_get_date_time
    {KW_OLE_GET_NUMBER, BI_OLE_GET_NUMBER, {1, 1, 1}},  // ole_get_number
    {KW_OLE_GET_STRING, BI_OLE_GET_STRING, {1, 1, 1}},  // ole_get_string
    {KW_OLE_GET_TIME, BI_OLE_GET_TIME, {1, 1, 1}},  // ole_get_time
    {KW_OLE_INITIATE, BI_OLE_INITIATE, {2}},  // ole_initiate
    {KW_OLE_INTERFACE_NO, BI_OLE_INTERFACE_NO, {1}},  // ole_interface_no
    {KW_OLE_PUT_DATE, BI_OLE_PUT_DATE, {1, 1, 1, 2, -1}},  // ole_put_date
    {KW_OLE_PUT_DATE_TIME, BI_OLE_PUT_DATE_TIME, {1, 1, 1, 2, -1}},  // ole_put_date_time
    {KW_OLE_PUT_NUMBER, BI_OLE_PUT_NUMBER, {1, 1, 1, 2, -1}},  // ole_put_number
    {KW_OLE_PUT_STRING, BI_OLE_PUT_STRING, {1, 1, 1, 2, -2}},  // ole_put_string
    {KW_OLE_PUT_TIME, BI_OLE_PUT_TIME, {1, 1, 1, 2, -1}},  // ole_put_time
    {KW_OLE_TERMINATE, BI_OLE_TERMINATE, {1}},  // ole_terminate
    {KW_RANDOM, BI_RANDOM, {1}},  // random
    {KW_SET_DATA_AREA_NAME, BI_SET_DATA_AREA_NAME, {2}},  // set_data_area_name
    {KW_SET_FUNCTION_CODE, BI_SET_FUNCTION_CODE, {2}},  // set_function_code
    {KW_SET_MODULE_CODE, BI_SET_MODULE_CODE, {2}},  // set_module_code
    {KW_SET_BACKGROUND, BI_SET_BACKGROUND, {2}},  // set_background set_background_image
    {KW_SET_HELP_CONTEXT, BI_SET_HELP_CONTEXT, {2, 1}},  // set_help_context
    {KW_MAIL_ATTACH, BI_MAIL_ATTACH, {2, 2, 1, 1, 1}},  // mail_attach
    {KW_TIME_ELAPSED, BI_TIME_ELAPSED, {1, 1}},  // time_elapsed
    {KW_ENABLE_SYSTEM_MENU, BI_ENABLE_SYSTEM_MENU, {1}},  // enable_system_menu
    {KW_ENABLE_TOOL_BAR, BI_ENABLE_TOOL_BAR, {1}},  // enable_tool_bar
    {KW_REPORT_IS_XML, BI_REPORT_IS_XML, {9}},  // report_is_xml
    {KW_SET_FOREGROUND_IMAGE, BI_SET_FOREGROUND_IMAGE, {2}},  // set_foreground_image
    {KW_SET_TALVEX_NAME, BI_SET_TALVEX_NAME, {2}},  // set_talvex_name
    {KW_SET_REGISTRY_VALUE, BI_SET_REGISTRY_VALUE, {2, 2}},  // set_registry_value
    {KW_DELETE_REGISTRY_VALUE, BI_DELETE_REGISTRY_VALUE, {2}},  // delete_registry_value
    {KW_GET_FIELD_VALUE, BI_GET_FIELD_VALUE, {2}},  // get_field_value get_field_value_alpha
    {KW_GET_FIELD_VALUE_NUMERIC, BI_GET_FIELD_VALUE_NUMERIC, {2}},  // get_field_value_numeric
    {KW_RGB_TO_COLOR, BI_RGB_TO_COLOR, {1}},  // rgb_to_color rgb_to_colour
    {KW_COLOR_PICKER, BI_COLOR_PICKER, {1}},  // color_picker colour_picker
    {KW_GET_SYSTEM_METRICS, BI_GET_SYSTEM_METRICS, {1}},  // get_system_metrics
    {KW_ENABLE_STATUS_BAR, BI_ENABLE_STATUS_BAR, {1}},  // enable_status_bar
    {KW_REFRESH_QUICK_LINKS, BI_REFRESH_QUICK_LINKS, {}},  // refresh_quick_links
    {KW_SIN, BI_SIN, {1}},  // sin
    {KW_COS, BI_COS, {1}},  // cos
    {KW_TAN, BI_TAN, {1}},  // tan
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
