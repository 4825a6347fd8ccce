// The report painter's own messages, in order; a language file replaces them by number.
#include "tools/tvxrptdesign/messages.h"

namespace rptpaint {

// Rows run in ascending number order with gaps between them, and the last row, numbered 0, only
// marks the end and holds no message.
msg_entry rpt_msg_table[] = {
    {15485, "Run out of memory.", nullptr},
    {20048, "Can't open", nullptr},
    {20081, "Warning: Errors found in code", nullptr},
    {20082, "Format is not RPT", nullptr},
    {20083, "Group by field", nullptr},
    {20084, "not in SELECT list", nullptr},
    {20085, "Order by field", nullptr},
    {20086, "Sort on field", nullptr},
    {20087, "Errors found - do you still wish to paint (Y/N)?", nullptr},
    {20145, "TVXDICT environment not set", nullptr},
    {20146, "Read/Write permission denied on file", nullptr},
    {20147, "Usage:", nullptr},
    {20148, "Can't create work file", nullptr},
    {20149, "Can't create temporary file", nullptr},
    {20150, "Warning: error loading work file", nullptr},
    {20151, "Can't create", nullptr},
    {20152, "- error", nullptr},
    {20153, "Warning: error loading text", nullptr},
    {20154, "Report has too many lines", nullptr},
    {20156, "Can't remove", nullptr},
    {20159, "Can't re-open work file", nullptr},
    {20160, "Can't re-open temporary file", nullptr},
    {20161, "Can't create new file", nullptr},
    {20162, "contains new file", nullptr},
    {20168, "Processing level out - line", nullptr},
    {20169, "Too many skip statements in report", nullptr},
    {20170, "Too many display lines in report", nullptr},
    {20171, "Too many expressions in report", nullptr},
    {0, "", nullptr},
};
// The closing row is left out of the count, so the 29 rows give 28. It is worked out here because
// the header declares the table without a size, so sizeof cannot be used on it elsewhere. The
// header's extern declaration also gives this const external linkage.
const int RPT_MSG_COUNT = int(sizeof rpt_msg_table / sizeof rpt_msg_table[0]) - 1;

// main calls this after files_init and before shell_start, so the numbers are registered by the
// time the painter runs.
void rpt_messages_register() { msg_set_program_table(rpt_msg_table, RPT_MSG_COUNT); }

}  // namespace rptpaint
