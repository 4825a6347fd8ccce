// The engine's own message texts (numbers of 10000 and above).
#include "engine/messages.h"

#include "foundation/catalogue.h"

namespace {

msg_entry engine_msgs[] = {
    {10002, "NLS file missing/invalid", nullptr},
    {10003, "Generate National Language Support file for program?", nullptr},
    {10008, "PRINTING", nullptr},
    {10009, "SPOOLING", nullptr},
    {10013, "WARNING: Could not update program on local machine", nullptr},
    {10014, "NOTE: Could not copy program to local machine", nullptr},
    {10015, "Copying program to local machine...", nullptr},
    {10016, "Updating program on local machine...", nullptr},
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
    {10090, "Can't remap NLS file into memory", nullptr},
};

}  // namespace

void engine_messages_register() {
    msg_set_program_table(engine_msgs, static_cast<int>(sizeof engine_msgs / sizeof engine_msgs[0]));
}
