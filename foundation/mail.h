// The mail client: the message being composed (one current message; the engine keeps one per
// program level through mail_ctx_swap), sending through SMTP and reading incoming mail through
// POP3.
//
// Where mail goes: the site settings TVXMAILSERVER (the SMTP host; without it no mail system is
// configured and every send fails), TVXMAILPORT (default 25) and TVXMAILFROM (the sender; default
// the login name). Where mail comes from: the value "Mailbox" of the current user's key "Mail"
// (a POP3 address such as "pop3://smith@mail.example:110"); without it every log-on and read
// fails. Lengths of 0 or less take a text up to its NUL.
#pragma once

struct mail_message;

// Discards any message being composed and starts one with the subject: 0, or -1.
int mail_new(const char* subject, int length);
// Appends one body line (trailing characters at or below blank cut): 0, or -1 without a message.
int mail_add(const char* text, int length);
// Adds a file to the body-file list (body_file set) or the attachment list: 0, or -1.
// conversion: 0 none, 1 HTML, 2 text (for reports); del: remove the file once it has been used.
int mail_attach(const char* path, int path_length, const char* name, int name_length, int body_file,
                int conversion, int del);
// Sends the message to the recipient (empty: the login name): 0 when the mail system accepted
// it, else -1. With discard the message goes; otherwise it is kept and sent next time as a copy.
int mapi_send_mail(const char* recipient, int length, int discard, int receipt);
// Discards the message being composed.
void mail_free();
// Makes the given message (or none) current and returns the previous one.
mail_message* mail_ctx_swap(mail_message* saved);

// Opens a reading session. The profile must be empty or the user's login name; the password,
// when given, is the mailbox's password. It is held only in memory, never written anywhere.
int mapi_logon(const char* profile, int profile_length, const char* password, int password_length);
// Ends the reading session: 0 (also without one).
int mapi_logoff();
// Reads the next message and removes it from the mailbox: 0, or -1 when none was read. Its text
// replaces the held text.
int mapi_read_mail();
// The held text (trailing characters at or below blank cut), then "" once it has been returned.
const char* mail_read_text();
// True when no text remains to be returned.
bool mail_at_end();

// For tests: the subject, body and list lengths of the current message (false without one).
struct mail_view {
    const char* subject;
    const char* body;
    int body_files, attachments;
    bool sent_once;
};
bool mail_current(mail_view* view);
