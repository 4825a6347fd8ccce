// The engine's own message texts (numbers of 10000 and above).
#include "engine/messages.h"

#include "foundation/catalogue.h"

namespace {

// Supplies the engine's numbered texts and hands them to the message catalogue as one table. Code
// elsewhere holds just the number: the language image loader, for example, reports an image whose
// time differs from its table's through msg_text(10074). The rows run in ascending order of
// number, with gaps such as the one between 10003 and 10008, and no number occurs twice. The third
// member is null in every row. The texts hold no format directives, so a caller that shows a value
// after one such as "Maximum decimal places is:" has to add it itself.
msg_entry engine_msgs[] = {
    {10002, "NLS file missing/invalid", nullptr},
    {10003, "Generate National Language Support file for program?", nullptr},
    {10008, "PRINTING", nullptr},
    {10009, "SPOOLING", nullptr},
    {10013, "WARNING: Could not update program on local machine", nullptr},
    {10014, "NOTE: Could not copy program to local machine", nullptr},
    {10015, "Copying program to local machine...", nullptr},
    {10016, "Updating program on local machine...", nullptr},
    {10017, "Field is mandatory", nullptr},
    {10018, "Incorrect number of days in month", nullptr},
    {10019, "Incorrect month name/number", nullptr},
    {10020, "Invalid year", nullptr},
    {10021, "Invalid date - try format of DD/MM/YY", nullptr},
    {10022, "Invalid date - try format of MM/DD/YY", nullptr},
    {10023, "Invalid date - try format of YY/MM/DD", nullptr},
    {10024, "Invalid date", nullptr},
    {10025, "Time is invalid - try format of HH:MM:SS", nullptr},
    {10026, "Value must be numeric", nullptr},
    {10027, "Maximum decimal places is:", nullptr},
    {10028, "Maximum integer places is:", nullptr},
    {10029, "Value cannot be negative", nullptr},
    {10030, "Value already present in object", nullptr},
    {10031, "Value not present in object", nullptr},
    {10032, "Enter 'Y' or 'N' only", nullptr},
    {10033, "Enter 'Y' to confirm, 'N' to cancel, or Up-Arrow", nullptr},
    {10034, "Enter 'Y' to confirm or 'N' not to confirm", nullptr},
    {10035, " Confirm (Y/N)?", nullptr},
    {10037, "Positive numeric. Decimal places =", nullptr},
    {10038, "Numeric. Decimal places =", nullptr},
    {10039, "Date format (MMM,DD-YYYY) e.g. JUN,21-2001", nullptr},
    {10040, "Date format (YYYY-MMM-DD) e.g. 2001-JUN-21", nullptr},
    {10041, "Date format (DD-MMM-YYYY) e.g. 21-JUN-2001", nullptr},
    {10042, "Time format (HH:MM:SS)", nullptr},
    {10043, "Alpha-numeric. Size =", nullptr},
    {10055, "You are not positioned on a current record", nullptr},
    {10056, "Sorry, can't re-read & lock record", nullptr},
    {10057, "Record not updated", nullptr},
    {10058, "Re-entry of field is mandatory", nullptr},
    {10059, "Can't insert", nullptr},
    {10060, "Can't update", nullptr},
    {10061, "Can't remove", nullptr},
    {10063, "*** OPERATIONS TABLE INCORRECT FOR CURRENT INSTALLATION ***", nullptr},
    {10064, "*** OPERATIONS TABLE OUT OF DATE ***", nullptr},
    {10065, "*** OPERATIONS TABLE NOT PRESENT FOR PROGRAM ***", nullptr},
    {10066, "Compile program?", nullptr},
    {10068, "The database you are accessing is currently flagged as being READ ONLY.", nullptr},
    {10069, "You will not be able to enter, correct or remove any data.", nullptr},
    {10070, "Reason: ", nullptr},
    {10071, "Sorry, the database you are attempting to access is currently locked.", nullptr},
    {10072, "No access is allowed until it is unlocked!", nullptr},
    {10073, "The database you are now accessing is not locked!", nullptr},
    {10074, "NLS file for program out of date with operations table - can't use!", nullptr},
    {10075, "NLS file for program inconsistent with operations table - can't use!", nullptr},
    {10083, "Unknown override field:", nullptr},
    {10088, "Really cancel entry?", nullptr},
    {10089, "Suppressed/readonly field has invalid default", nullptr},
    {10090, "Can't remap NLS file into memory", nullptr},
    {10091, "Can't update. Record changed by another process. Try change again.", nullptr},
    {10100, "Invalid date-time value - try format of DD-MMM-YYYY HH:MM:SS", nullptr},
    {10101, "Date-time format: DD-MMM-YYYY HH:MM:SS", nullptr},
    {10102, "Enter Y to acknowledge:", nullptr},
};

}  // namespace

// Has to run before the first lookup of these numbers, which the local copying and the language
// image code make through msg_text. The catalogue is given the array itself: it has static
// storage, so the address stays valid for the whole run, and it is not const, so its rows can be
// written through that address.
void engine_messages_register() {
    // The row count comes from the array's own size, so a row can be added or removed above
    // without touching a number here. This works only while engine_msgs is visible as an array;
    // through a pointer, sizeof would give the pointer's size.
    msg_set_program_table(engine_msgs, static_cast<int>(sizeof engine_msgs / sizeof engine_msgs[0]));
}
