// Mailing a report: the files of one mail prepared in the work folder (the report as html, as
// xml with its stylesheet, or packed), an optional zip archive of them, and the compose window
// of the user's mail program, opened through xdg-email with the subject, the note text and the
// attachments (the stand-in of the system's simple mail interface; the user adds recipients).
// Every operation reports by an error text, empty on success.
#pragma once

#include "viewer/common/util.h"

#include <functional>
#include <string>
#include <vector>

// Mail kinds.
enum : int { mail_html = 1, mail_xml = 2, mail_packed = 3 };

// The report title made safe for file names: blank to '_', other characters that are not ASCII
// letters or digits to 'x', cut to 20 characters; "no_name" when empty.
std::string sanitize_mail_name(const std::string& title);

// Prepares the files of one mail in the folder (the run's work folder). An html mail moves the
// html file there; the others copy the xml and the stylesheet.
void build_mail_package(temp_file_set& package, int kind, const std::string& html, const std::string& xml,
                        const std::string& xsl, const std::string& title, int compress, const std::string& folder,
                        std::string& error);

// A file's last write time in local time as the zip format's DOS date and time: 1, or 0 when
// the file is not found.
int file_dos_time(const std::string& path, unsigned long& dos_date, unsigned long& dos_time);

// Called after each block written: the index of the file being packed and its bytes so far.
using zip_progress = std::function<void(int index, long written)>;
// Packs the files into the archive: mode 1 replaces an existing archive, any other adds to it;
// level -1 is the default compression, 0 stores. Each entry is named by the file's base name
// (no folders: the receiver unpacks the files where the archive is). Names beginning with '-'
// are not packed (paths here begin with '/', so that is no mark); password null for none.
void zip_files(const zip_progress& progress, int mode, int level, const char* password, const std::string& archive,
               const std::vector<std::string>& files, std::string& error);

// True when the compose program (xdg-email) is on the path.
bool mapi_present();
void load_mapi(std::string& error);
// Opens the compose window with the note text as the body, the subject (when not empty) and
// the non-empty files (at most 20) as attachments; a closed window is no error.
void send_mapi_mail(const std::string& note, const std::vector<std::string>& files, const std::string& subject,
                    std::string& error);

// The mail of a report, after the mail dialog: prepares the package, packs a packed mail or
// runs `zip` (the compress dialog: true when it made the archive) for a compressed one, and
// sends. The sent files stay in the work folder until the viewer ends: the mail program may
// read them after the compose window has opened.
void send_report_mail(int kind, const std::string& html, const std::string& xml, const std::string& xsl,
                      const std::string& title, int compress, const std::string& folder,
                      const std::function<bool(temp_file_set&)>& zip, std::string& error);

// The zip of a compressed mail as the compress dialog runs it (mode 1, default level, no
// password), with the dialog's progress callback.
void zip_mail_package(const temp_file_set& package, const zip_progress& progress, std::string& error);
