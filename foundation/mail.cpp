// Mail composition, SMTP sending and POP3 reading through libcurl.
#include "foundation/mail.h"

#include <curl/curl.h>
#include <unistd.h>

#include "platform/dynlib/dynlib.h"

namespace {

// libcurl is loaded with the first mail sent or read: a program that mails nothing does not
// load it, nor the many libraries it needs, when it starts.
#define CURL_ENTRIES(X)                                                            \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) \
    X(curl_easy_perform) X(curl_slist_append) X(curl_slist_free_all)
DYNLIB_TABLE(curl_api, CURL_ENTRIES);

const curl_api* curl_library() { return dynlib_once<curl_api>("libcurl.so.4"); }

}  // namespace

// Every call below goes to the loaded library (a handle is made only once it is there).
#define curl_global_init curl_library()->curl_global_init
#define curl_easy_init curl_library()->curl_easy_init
#define curl_easy_cleanup curl_library()->curl_easy_cleanup
#undef curl_easy_setopt  // curl.h names it as a macro of its own
#define curl_easy_setopt curl_library()->curl_easy_setopt
#define curl_easy_perform curl_library()->curl_easy_perform
#define curl_slist_append curl_library()->curl_slist_append
#define curl_slist_free_all curl_library()->curl_slist_free_all

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/user.h"
#include "platform/registry/keystore.h"

struct mail_entry {
    std::string path, name;
    bool del = false;
};

struct mail_message {
    std::string subject;
    std::string body;  // lines, each ending in CR LF
    std::vector<mail_entry> body_files, attachments;
    bool sent_once = false;
};

namespace {

constexpr size_t PATH_LIMIT = 259;
constexpr size_t MAX_ATTACHMENTS = 10;
constexpr long TIMEOUT_SECONDS = 120;

mail_message* current = nullptr;

struct mail_reader {
    std::string password;
    std::string text;  // the note text of the last message read
    bool returned = true;
};
mail_reader* reader = nullptr;

std::string text_of(const char* text, int length) {
    if (!text) return "";
    size_t n = length > 0 ? strnlen(text, size_t(length)) : std::strlen(text);
    return std::string(text, n);
}

void cut_trailing(std::string& s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
}

void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string last_part(const std::string& path) {
    size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

void curl_once() {
    static bool done = false;
    if (!done) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        done = true;
    }
}

struct curl_handle {
    CURL* c;
    curl_handle() : c(curl_library() ? (curl_once(), curl_easy_init()) : nullptr) {}
    ~curl_handle() {
        if (c) curl_easy_cleanup(c);
    }
};

std::string setting(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string base64(const std::string& data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out, line;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8 | (unsigned char)data[i + 2];
        line += digits[v >> 18];
        line += digits[(v >> 12) & 63];
        line += digits[(v >> 6) & 63];
        line += digits[v & 63];
        if (line.size() >= 76) {
            out += line + "\r\n";
            line.clear();
        }
    }
    if (i < data.size()) {
        unsigned v = (unsigned char)data[i] << 16;
        if (i + 1 < data.size()) v |= (unsigned char)data[i + 1] << 8;
        line += digits[v >> 18];
        line += digits[(v >> 12) & 63];
        line += i + 1 < data.size() ? digits[(v >> 6) & 63] : '=';
        line += '=';
    }
    if (!line.empty()) out += line + "\r\n";
    return out;
}

bool read_file(const std::string& path, std::string& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The message as it goes on the wire: headers, then the body alone or a multipart/mixed
// message with the body first and each attachment as a base64 part.
std::string message_text(const mail_message& m, const std::string& from, const std::string& to,
                          bool copy, bool receipt, const std::vector<mail_entry>& files) {
    std::string t = "From: <" + from + ">\r\n";
    t += (copy ? "Cc: <" : "To: <") + to + ">\r\n";
    t += "Subject: " + m.subject + "\r\n";
    if (receipt) t += "Disposition-Notification-To: <" + from + ">\r\n";
    t += "MIME-Version: 1.0\r\n";
    const std::string boundary = "talvex-part-boundary";
    if (files.empty()) {
        t += "Content-Type: text/plain; charset=windows-1252\r\n\r\n";
        t += m.body;
        return t;
    }
    t += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    t += "--" + boundary + "\r\nContent-Type: text/plain; charset=windows-1252\r\n\r\n" + m.body;
    for (const mail_entry& f : files) {
        std::string data;
        read_file(f.path, data);
        t += "\r\n--" + boundary + "\r\n";
        t += "Content-Type: application/octet-stream; name=\"" + f.name + "\"\r\n";
        t += "Content-Transfer-Encoding: base64\r\n";
        t += "Content-Disposition: attachment; filename=\"" + f.name + "\"\r\n\r\n";
        t += base64(data);
    }
    t += "\r\n--" + boundary + "--\r\n";
    return t;
}

struct upload {
    const std::string* text;
    size_t at = 0;
};

size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<upload*>(user);
    size_t n = std::min(size * count, u->text->size() - u->at);
    std::memcpy(buffer, u->text->data() + u->at, n);
    u->at += n;
    return n;
}

size_t take_download(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Sends the text to one recipient through the site's SMTP server: true when it was accepted.
bool smtp_send(const std::string& from, const std::string& to, const std::string& text) {
    std::string server = setting("TVXMAILSERVER");
    if (server.empty()) return false;
    std::string port = setting("TVXMAILPORT");
    if (port.empty()) port = "25";
    curl_handle h;
    if (!h.c) return false;
    std::string url = "smtp://" + server + ":" + port;
    std::string mail_from = "<" + from + ">", rcpt = "<" + to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
    upload u{&text};
    curl_easy_setopt(h.c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.c, CURLOPT_MAIL_FROM, mail_from.c_str());
    curl_easy_setopt(h.c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(h.c, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(h.c, CURLOPT_READDATA, &u);
    curl_easy_setopt(h.c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h.c, CURLOPT_TIMEOUT, TIMEOUT_SECONDS);
    curl_easy_setopt(h.c, CURLOPT_NOSIGNAL, 1L);
    CURLcode r = curl_easy_perform(h.c);
    curl_slist_free_all(recipients);
    return r == CURLE_OK;
}

std::string mailbox() {
    std::string v;
    if (!ks_get(ks_root::current_user, "Mail", "Mailbox", v)) return "";
    while (!v.empty() && v.back() == '/') v.pop_back();
    return v;
}

// One POP3 exchange on the mailbox: the item after the address ("" lists the messages), the
// command ("" for the default LIST or RETR), whether a body is expected.
bool pop3(const std::string& item, const char* command, std::string* out) {
    std::string box = mailbox();
    if (box.empty()) return false;
    curl_handle h;
    if (!h.c) return false;
    std::string url = box + "/" + item;
    std::string sink;
    curl_easy_setopt(h.c, CURLOPT_URL, url.c_str());
    if (reader && !reader->password.empty()) curl_easy_setopt(h.c, CURLOPT_PASSWORD, reader->password.c_str());
    if (command) {
        curl_easy_setopt(h.c, CURLOPT_CUSTOMREQUEST, command);
        curl_easy_setopt(h.c, CURLOPT_NOBODY, 1L);
    }
    curl_easy_setopt(h.c, CURLOPT_WRITEFUNCTION, take_download);
    curl_easy_setopt(h.c, CURLOPT_WRITEDATA, out ? out : &sink);
    curl_easy_setopt(h.c, CURLOPT_TIMEOUT, TIMEOUT_SECONDS);
    curl_easy_setopt(h.c, CURLOPT_NOSIGNAL, 1L);
    return curl_easy_perform(h.c) == CURLE_OK;
}

// The note text of a message: what follows the headers, with its line ends.
std::string note_text(const std::string& message) {
    size_t at = message.find("\r\n\r\n");
    if (at != std::string::npos) return message.substr(at + 4);
    at = message.find("\n\n");
    return at == std::string::npos ? "" : message.substr(at + 2);
}

std::string os_user() {
    const char* n = os_login_name();
    return n ? n : "";
}

}  // namespace

int mail_new(const char* subject, int length) {
    mail_free();
    current = new mail_message;
    current->subject = text_of(subject, length);
    cut_trailing(current->subject);
    return 0;
}

int mail_add(const char* text, int length) {
    if (!current) return -1;
    std::string line = text_of(text, length);
    cut_trailing(line);
    current->body += line;
    current->body += "\r\n";
    return 0;
}

int mail_attach(const char* path, int path_length, const char* name, int name_length, int body_file,
                int conversion, int del) {
    if (!current) return -1;
    mail_entry e;
    e.path = text_of(path, path_length);
    if (e.path.size() > PATH_LIMIT) e.path.resize(PATH_LIMIT);
    cut_trailing(e.path);
    if (e.path.empty()) return -1;
    e.name = text_of(name, name_length);
    if (e.name.size() > PATH_LIMIT) e.name.resize(PATH_LIMIT);
    cut_trailing(e.name);
    if (e.name.empty()) e.name = e.path;
    e.del = del != 0;
    auto& list = body_file ? current->body_files : current->attachments;
    list.push_back(e);
    size_t index = list.size() - 1;

    std::string last = last_part(e.path);
    bool report = ends_with(e.path, ".xml") || last.compare(0, 2, "#P") == 0;
    if (report) {
        if (body_file && conversion < 2) conversion = 2;
        if (conversion == 0) return 0;
        // Converting a report needs the print spooler's text and HTML forms, which this
        // installation does not offer: the conversion fails and the entry stays unconverted.
        return -1;
    }
    if (!exists(e.path)) return -1;
    if (e.path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return -1;
        std::string full = std::string(cwd) + "/" + e.path;
        if (full.size() > PATH_LIMIT) return -1;
        list[index].path = full;
    }
    return 0;
}

int mapi_send_mail(const char* recipient, int length, int discard, int receipt) {
    if (!current) return -1;
    if (setting("TVXMAILSERVER").empty()) return -1;  // no mail system: the message stays
    std::string to = text_of(recipient, length);
    cut_trailing(to);
    if (to.size() >= 255) {
        if (discard) mail_free();
        return -1;
    }
    if (to.empty()) to = os_user();
    if (to.empty()) to = "self";
    std::string from = setting("TVXMAILFROM");
    if (from.empty()) from = login_name[0] ? login_name : os_user();

    // Text body files are inlined line by line.
    for (size_t i = 0; i < current->body_files.size();) {
        mail_entry& e = current->body_files[i];
        if (!ends_with(e.path, "txt")) {
            ++i;
            continue;
        }
        std::ifstream in(e.path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() > 1023) line.resize(1023);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            mail_add(line.c_str(), int(line.size()));
        }
        in.close();
        if (e.del) std::remove(e.path.c_str());
        current->body_files.erase(current->body_files.begin() + long(i));
    }
    std::vector<mail_entry> files(current->attachments.begin(),
                                  current->attachments.begin() +
                                      long(std::min(current->attachments.size(), MAX_ATTACHMENTS)));
    std::string text = message_text(*current, from, to, current->sent_once, receipt != 0, files);
    bool ok = smtp_send(from, to, text);
    if (ok)
        for (const mail_entry& f : files)
            if (f.del) std::remove(f.path.c_str());
    if (discard) {
        mail_free();
    } else {
        current->sent_once = true;
        if (ok) {
            // Sent attachments marked for deletion are gone: keep only the others.
            std::vector<mail_entry> kept;
            for (size_t i = 0; i < current->attachments.size(); ++i)
                if (!(i < files.size() && current->attachments[i].del)) kept.push_back(current->attachments[i]);
            current->attachments = kept;
        }
    }
    return ok ? 0 : -1;
}

void mail_free() {
    delete current;
    current = nullptr;
}

mail_message* mail_ctx_swap(mail_message* saved) {
    mail_message* previous = current;
    current = saved;
    return previous;
}

int mapi_logon(const char* profile, int profile_length, const char* password, int password_length) {
    std::string name = text_of(profile, profile_length);
    if (name.size() > 29) name.resize(29);
    cut_trailing(name);
    if (!name.empty() && name != login_name) return -1;
    if (reader) mapi_logoff();
    if (mailbox().empty()) return -1;
    reader = new mail_reader;
    reader->password = text_of(password, password_length);
    cut_trailing(reader->password);
    if (!pop3("", nullptr, nullptr)) {
        mapi_logoff();
        return -1;
    }
    return 0;
}

int mapi_logoff() {
    if (!reader) return 0;
    wipe(reader->password);
    delete reader;
    reader = nullptr;
    return 0;
}

int mapi_read_mail() {
    if (!reader && mapi_logon("", 0, "", 0) != 0) return -1;
    std::string list;
    if (!pop3("", nullptr, &list)) return -1;
    // The first line of the listing names the next message: "<number> <size>".
    size_t end = list.find_first_of(" \r\n");
    std::string number = list.substr(0, end);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    std::string message;
    if (!pop3(number, nullptr, &message)) return -1;
    // Each message read replaces the held text, so no read message is lost.
    reader->text = note_text(message);
    reader->returned = false;
    pop3(number, "DELE", nullptr);
    return 0;
}

const char* mail_read_text() {
    static std::string out;
    if (!reader || reader->returned) return "";
    out = reader->text;
    cut_trailing(out);
    reader->returned = true;
    return out.c_str();
}

bool mail_at_end() { return !reader || reader->returned; }

bool mail_current(mail_view* view) {
    if (!current) return false;
    view->subject = current->subject.c_str();
    view->body = current->body.c_str();
    view->body_files = int(current->body_files.size());
    view->attachments = int(current->attachments.size());
    view->sent_once = current->sent_once;
    return true;
}
