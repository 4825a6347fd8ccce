// The spooler's own message texts.
#include "spooler/messages.h"

#include <cstdio>

#include "foundation/message_box.h"
#include "screen/state.h"

msg_entry spool_msg_table[] = {
    {SM_PRINTER_WORD, "Printer", nullptr},
    {SM_PRINTED, "Printed", nullptr},
    {SM_SPOOLING_WARN, "Report is still being spooled!", nullptr},
    {SM_CHANGE_STATUS, "Do you really want to CHANGE it's status ?", nullptr},
    {SM_NO_PRINTERS, "No printers have been defined", nullptr},
    {SM_NONE, "none", nullptr},
    {SM_LOCK_WAIT, "Waiting for forms.lok file...", nullptr},
    {SM_ADMIN_SINCE, "has been in the Admin screen since", nullptr},
    {SM_LOCK_WRITING, "Attempting to write to the 'forms' file", nullptr},
    {SM_LOCK_READING, "Attempting to read from the 'forms' file", nullptr},
    {SM_LOCK_OPEN, "Can't open the forms.lok file - error", nullptr},
    {SM_CALL_ADMIN, "Call System Administrator", nullptr},
    {SM_FORMS_OPEN, "ERROR - Unable to open to the", nullptr},
    {SM_FORMS_FILE, "file", nullptr},
    {SM_DEFAULTS_THERE_ARE, "There are", nullptr},
    {SM_DEFAULTS_INVALID, "personal default forms now invalid, Please check", nullptr},
    {SM_DEFAULTS_WRITE, "Error writing to user defaults", nullptr},
    {SM_PRINTER_NAME, "Printer name", nullptr},
    {SM_EXCEEDS, "exceeds", nullptr},
    {SM_CHARS_IGNORED, "characters. Ignored.", nullptr},
    {SM_PRINTERS_OPEN, "Can't open printers file", nullptr},
    {SM_SLAVE, "slave", nullptr},
    {SM_PRINTCAP_OPEN, "Can't open printcap file", nullptr},
    {SM_FORMTYPE_ACCESS, "No access to form type file", nullptr},
    {SM_ERROR, "Error", nullptr},
    {SM_SEEKING, "seeking on", nullptr},
    {SM_WRITING, "writing to", nullptr},
    {SM_FORMTYPE_CHANGED, "Form type changed", nullptr},
    {SM_WRITE_ERROR, "Error writing to print file", nullptr},
    {SM_REOPEN_ERROR, "Error re-opening print file", nullptr},
    {SM_NO_PRIVILEGE, "Insufficient privileges to access the file", nullptr},
    {SM_CANT_OPEN, "Can't open the file", nullptr},
    {SM_BEING_SPOOLED, "Being Spooled", nullptr},
    {SM_BATCHED, "Batched", nullptr},
    {SM_SLAVE_NO_FORM, "Slave printers may not be linked to a form", nullptr},
    {SM_PRINTER_MANDATORY, "Printer name is mandatory", nullptr},
    {SM_SLAVE_WARNING, "WARNING: slave printer must be attached to your terminal", nullptr},
    {SM_PRINTER_UNDEFINED, "is not defined or invalid in the printers file", nullptr},
    {SM_FORMS_NOT_UNIQUE, "The combination of form, printer and preprinted form should be unique", nullptr},
    {SM_NOT_OWNER, "Security level 9 is needed for another user's report", nullptr},
    {SM_FORMS_LINE_LONG, "line too long for the forms file, nothing written: form", nullptr},
    {SM_FORMS_FIELD_BAD, "a field holds a separator or quote, nothing written: form", nullptr},
    {SM_LOCK_GIVE_UP, "Gave up waiting for the forms.lok file", nullptr},
    {SM_REPORT_MANAGER, "Report Manager", nullptr},
    {SM_NO_REPORTS, "No reports found for user", nullptr},
    {SM_CANT_CD, "Can't change directory to", nullptr},
    {SM_NOW_MAILING, "Now mailing", nullptr},
    {SM_NOW_PRINTING, "Now printing", nullptr},
    {SM_PRINTER_LOWER, "printer", nullptr},
    {SM_USER, "user", nullptr},
    {SM_NAME, "name", nullptr},
    {SM_REPORTS_DELETED, "Reports deleted", nullptr},
    {SM_CANT_REMOVE, "Can't remove report", nullptr},
    {SM_ERRNO, "errno", nullptr},
    {SM_REPORT, "report", nullptr},
    {SM_DELETED, "deleted", nullptr},
    {SM_NOT_OWNED_DELETED, "report/s that you did not own were not deleted", nullptr},
    {SM_NO_PRINTER_GIVEN, "No Printer has been specified", nullptr},
    {SM_FORM_FILE, "TALVEX form file", nullptr},
    {SM_CANT_CREATE, "Can't create file", nullptr},
    {SM_NOW_CONVERTING, "Now converting", nullptr},
    {SM_CANT_SEND, "Can't send report", nullptr},
    {SM_TEXT_FILE, "Text file", nullptr},
    {SM_CREATED, "created", nullptr},
    {SM_ERROR_WRITING, "Error writing to", nullptr},
    {SM_MAILING_TO, "Mailing to", nullptr},
    {SM_CANT_CD_REPORTS, "Can't change to report directory", nullptr},
    {SM_PRINTED_WORD, "printed", nullptr},
    {SM_REPORTS, "reports", nullptr},
    {SM_NOT_OWNED_PRINTED, "report/s that you did not own were not printed", nullptr},
    {SM_MAILED, "mailed", nullptr},
    {SM_NOT_OWNED_MAILED, "report/s that you did not own were not mailed", nullptr},
    {SM_SETUP_ERROR, "Error in print setup of", nullptr},
    {SM_BANNER_JOB, "Job name  : ", nullptr},
    {SM_BANNER_FILE, "File name : ", nullptr},
    {SM_BANNER_BY, "Printed by: ", nullptr},
    {SM_BANNER_AT, "Queued at : ", nullptr},
    {SM_USAGE, "Usage", nullptr},
    {SM_NOT_THERE, "does not exist or insufficient privileges", nullptr},
    {SM_DAYS, "days", nullptr},
    {SM_HOST, "host", nullptr},
    {SM_DIRECTORY, "directory", nullptr},
    {SM_SPOOL, "spool", nullptr},
    {SM_TEXT, "text", nullptr},
    {SM_HTML_FILE, "HTML file", nullptr},
    {SM_HTML, "HTML ", nullptr},
    {SM_REMOVE_TAGGED, "Remove all tagged reports ?", nullptr},
    {SM_REMOVE_ONE, "Remove the report ?", nullptr},
    {SM_CONTINUE, "Do you really want to continue ?", nullptr},
    {SM_SPOOLING_KEPT, "report/s still being spooled were not deleted", nullptr},
};
const int spool_msg_count = int(sizeof spool_msg_table / sizeof spool_msg_table[0]);

int spool_quiet = 0;

void spool_msg(const char* text) {
    if (spool_quiet) return;
    if (batch_mode) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    message_box("Report Manager", text, 0);
}
