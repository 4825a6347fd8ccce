// The mail dialog of the report manager.
#pragma once

// The dialog over the current or tagged reports (user names with the recipient picker on the
// list key, subject, five text lines), then the mail: 0, or -1 when cancelled or failed.
int mail_dialog();
