// The forms file and the form lists.
#include "spooler/forms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/install.h"
#include "spooler/forms_lock.h"
#include "spooler/messages.h"
#include "spooler/printers.h"
#include "spooler/profile.h"
#include "spooler/user_defaults.h"

// Keeps the list of forms in memory, reads it from and writes it to a comma-separated file, and
// finds the entry a form is printed with. all_forms owns the entries and usable_forms only points
// at them, so whatever destroys an entry must also take its pointer out of usable_forms.
// forms_parse fills and sorts all_forms; forms_load then picks the usable entries and lays the
// personal defaults over them. The edit functions change memory only, until forms_save writes the
// list out and reloads both lists from the new file.
std::vector<std::unique_ptr<form_entry>> all_forms;
std::vector<form_entry*> usable_forms;
print_selection_rec print_selection;

namespace {

// Folds A to Z only and ignores the locale, so the order and the name matches built on icmp are
// the same in every process.
std::string lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

int icmp(const std::string& a, const std::string& b) { return lower(a).compare(lower(b)); }

bool is_alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The buffer has room for the longest line forms_write makes, 511 characters, and the NUL.
std::string field(const char* line, int n) {
    char buf[FORMS_LINE_MAX + 1];
    split_field(line, buf, sizeof buf, ',', n);
    return buf;
}

// A field that split_field gives back unchanged.
bool plain_field(const std::string& s) {
    if (!s.empty() && (s[0] == ' ' || s[0] == '\t')) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == ',' || c == '"' || c == '\'') return false;
    return true;
}
// The description is written between double quotes, so it may contain commas; a double quote
// inside would end it early and a newline would split the entry in two.
bool quotable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == '"') return false;
    return true;
}

}  // namespace

std::string forms_file_path() {
    install_root_once();
    return std::string(tvx_net_lib_dir()) + "forms";
}

int compare_forms(const form_entry* a, const form_entry* b) {
    if (int c = icmp(a->form_name, b->form_name)) return c;
    // Either flag counts as default here: an entry with user_default 0 and system_default 1 still
    // goes ahead of one with both 0.
    int fa = a->user_default ? 1 : a->system_default;
    int fb = b->user_default ? 1 : b->system_default;
    if (fa != fb) return fa ? -1 : 1;
    if (int c = icmp(a->printer_name, b->printer_name)) return c;
    if (!a->printcap_name.empty() && !b->printcap_name.empty()) return icmp(a->printcap_name, b->printcap_name);
    return 0;
}

// Sorting moves the owning pointers, not the entries, so pointers in usable_forms and in callers
// stay valid, while indices into all_forms do not.
void sort_forms() {
    std::stable_sort(all_forms.begin(), all_forms.end(),
                     [](const auto& a, const auto& b) { return compare_forms(a.get(), b.get()) < 0; });
}

void forms_free() {
    // The pointers go before the entries they point at.
    usable_forms.clear();
    all_forms.clear();
}

void forms_parse(FILE* f) {
    forms_free();
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(char(c));
        // The end of the file stops the loop only after the current line is handled, so a last
        // line without a newline still gives an entry.
        more = c != EOF;
        if (line.empty() && !more) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An entry starts with its id. Blank lines and lines starting with a character such as '#'
        // give no entry, so forms_write does not write them back.
        if (line.empty() || !is_alnum(static_cast<unsigned char>(line[0]))) continue;
        auto e = std::make_unique<form_entry>();
        e->form_id = int32_t(std::strtol(field(line.c_str(), 0).c_str(), nullptr, 10));
        e->form_name = field(line.c_str(), 1);
        e->printer_name = field(line.c_str(), 2);
        e->description = field(line.c_str(), 3);
        e->system_default = field(line.c_str(), 4) == "Y";
        e->user_default = e->system_default;
        e->printcap_name = field(line.c_str(), 5);
        e->preprinted_form = field(line.c_str(), 6);
        all_forms.push_back(std::move(e));
    }
    sort_forms();
}

int forms_write(FILE* f) {
    // The lines are collected here first, so an entry refused halfway through leaves f untouched.
    std::string out;
    for (const auto& e : all_forms) {
        bool ok = plain_field(e->form_name) && plain_field(e->printer_name) && quotable(e->description) &&
                  plain_field(e->printcap_name) && plain_field(e->preprinted_form);
        // Entry 7, form Invoice, printer lp1, description Blue, large, default, nothing more: the
        // line is first 7,Invoice,lp1,"Blue, large",Y,, and then loses its two trailing commas.
        std::string fields[7] = {std::to_string(e->form_id), e->form_name, e->printer_name,
                                 e->description.empty() ? "" : "\"" + e->description + "\"",
                                 e->system_default ? "Y" : "", e->printcap_name, e->preprinted_form};
        std::string line = fields[0];
        for (int i = 1; i < 7; i++) line += "," + fields[i];
        while (!line.empty() && line.back() == ',') line.pop_back();
        if (!ok || line.size() > size_t(FORMS_LINE_MAX)) {
            char text[200];
            std::snprintf(text, sizeof text, "%s %d '%.60s'", msg_text(ok ? SM_FORMS_LINE_LONG : SM_FORMS_FIELD_BAD),
                          e->form_id, e->form_name.c_str());
            spool_msg(text);
            return -1;
        }
        out += line + "\n";
    }
    if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) return -1;
    // Flushing brings out a delayed write error and hands the data to the system, which the fsync
    // in forms_save needs.
    return std::fflush(f) == 0 ? 0 : -1;
}

void forms_load(FILE* f) {
    forms_parse(f);
    usable_forms.clear();
    for (const auto& e : all_forms)
        if (std::find(printer_names.begin(), printer_names.end(), e->printer_name) != printer_names.end())
            usable_forms.push_back(e.get());
    int dropped = 0;
    // Id and name must both match, and only usable_forms is searched, so a personal default is
    // dropped when its form was renamed and also when its printer is not in printer_names.
    for (auto it = personal_defaults.begin(); it != personal_defaults.end();) {
        auto at = std::find_if(usable_forms.begin(), usable_forms.end(), [&](const form_entry* u) {
            return u->form_id == it->form_id && u->form_name == it->form_name;
        });
        if (at == usable_forms.end()) {
            it = personal_defaults.erase(it);
            dropped++;
            continue;
        }
        set_default_form(usable_forms, size_t(at - usable_forms.begin()), 1);
        ++it;
    }
    if (dropped) {
        char text[300];
        std::snprintf(text, sizeof text, "%s %d %s", msg_text(SM_DEFAULTS_THERE_ARE), dropped,
                      msg_text(SM_DEFAULTS_INVALID));
        spool_msg(text);
        save_personal_defaults();
        if (!user_profile_put(nullptr, nullptr, nullptr)) spool_msg(msg_text(SM_DEFAULTS_WRITE));
    }
}

int forms_save() {
    std::string path = forms_file_path();
    // The temporary file lies in the same directory because rename cannot replace a file across
    // file systems.
    std::string tmp = path + ".XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in NUL.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    FILE* f = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    if (!f) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
        }
        char text[400];
        std::snprintf(text, sizeof text, "%s %s %s", msg_text(SM_FORMS_OPEN), path.c_str(), msg_text(SM_FORMS_FILE));
        spool_msg(text);
        return -1;
    }
    // The file is shared by every user: it keeps its mode (read and write for everybody when new).
    struct stat st;
    // mkstemp gives access to the owner alone, so the mode must be set before the rename; fchmod
    // ignores the umask, so 0666 stays 0666.
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    // Each step runs only if the one before succeeded. The data is synced before the rename, so
    // the path never names a half-written file.
    bool ok = forms_write(f) == 0 && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        std::fclose(f);
        ::unlink(name.data());
        return -1;
    }
    // f still refers to the file just renamed, so the reload reads what was written. It destroys
    // every old entry: form_entry pointers taken before a successful save must not be used after
    // it. A failed save returns earlier and leaves both lists as they were.
    std::rewind(f);
    forms_load(f);
    std::fclose(f);
    return 0;
}

// With the entries A on p1, A on p2 and B on p3, index 1 clears the flag of the first, sets that
// of the second and leaves B alone. An index past the end changes nothing.
void set_default_form(std::vector<form_entry*>& list, size_t index, int which) {
    if (index >= list.size()) return;
    std::string name = list[index]->form_name;
    for (size_t i = 0; i < list.size(); i++) {
        if (icmp(list[i]->form_name, name) != 0) continue;
        int16_t& flag = which ? list[i]->user_default : list[i]->system_default;
        flag = i == index ? 1 : 0;
    }
}

// A personal default wins over a system default. A printer name narrows the search but does not
// replace the flag: an entry on that printer that is no default is not found, and the result is
// null.
form_entry* find_form(const char* form_name, const char* printer_name) {
    if (!form_name || !form_name[0]) return nullptr;
    auto matches = [&](const form_entry* e) {
        if (strcasecmp(e->form_name.c_str(), form_name) != 0) return false;
        return !printer_name || !printer_name[0] || strcasecmp(e->printer_name.c_str(), printer_name) == 0;
    };
    for (form_entry* e : usable_forms)
        if (e->user_default && matches(e)) return e;
    for (form_entry* e : usable_forms)
        if (e->system_default && matches(e)) return e;
    return nullptr;
}

// Searches all_forms, so a combination on a printer outside printer_names counts as taken too. A
// null preprinted matches entries without a pre-printed form.
bool form_combination_exists(const char* form_name, const char* printer_name, const char* preprinted) {
    for (const auto& e : all_forms)
        if (icmp(e->form_name, form_name) == 0 && icmp(e->printer_name, printer_name) == 0 &&
            icmp(e->preprinted_form, preprinted ? preprinted : "") == 0)
            return true;
    return false;
}

// Ids 1, 2 and 7 give 8, so gaps are not filled; an empty list gives 1.
int32_t next_form_id() {
    int32_t top = 0;
    for (const auto& e : all_forms) top = std::max(top, e->form_id);
    return top + 1;
}

namespace {

// The entries of all_forms with this form name (case-blind).
std::vector<form_entry*> same_name(const std::string& name) {
    std::vector<form_entry*> out;
    for (const auto& e : all_forms)
        if (icmp(e->form_name, name) == 0) out.push_back(e.get());
    return out;
}

void refuse_combination() { spool_msg(msg_text(SM_FORMS_NOT_UNIQUE)); }

}  // namespace

// The new entry is not put into usable_forms, so find_form cannot return it before forms_load has
// rebuilt that list.
form_entry* forms_add(const print_selection_rec& values) {
    if (values.form_name.empty()) return nullptr;
    if (form_combination_exists(values.form_name.c_str(), values.printer_name.c_str(), values.preprinted_form.c_str())) {
        refuse_combination();
        return nullptr;
    }
    auto e = std::make_unique<form_entry>();
    e->form_id = next_form_id();
    e->form_name = values.form_name;
    e->printer_name = values.printer_name;
    e->preprinted_form = values.preprinted_form;
    e->description = values.description;
    // Must be asked before the entry joins all_forms, or the entry would count itself and never be
    // the first of its name.
    e->system_default = same_name(values.form_name).empty() ? 1 : 0;
    e->user_default = e->system_default;
    form_entry* made = e.get();
    all_forms.push_back(std::move(e));
    sort_forms();
    return made;
}

form_entry* forms_correct(form_entry* entry, const print_selection_rec& values) {
    if (!entry || values.form_name.empty()) return nullptr;
    // A change to only the description or printcap name skips the test below, which would find the
    // entry itself and refuse.
    bool changed = entry->form_name != values.form_name || entry->printer_name != values.printer_name ||
                   entry->preprinted_form != values.preprinted_form;
    if (changed &&
        form_combination_exists(values.form_name.c_str(), values.printer_name.c_str(), values.preprinted_form.c_str())) {
        refuse_combination();
        return nullptr;
    }
    entry->form_name = values.form_name;
    entry->printer_name = values.printer_name;
    // The entry already has its new name here and is counted, so 1 means it stands alone under
    // that name.
    if (same_name(entry->form_name).size() == 1) entry->system_default = entry->user_default = 1;
    entry->printcap_name = values.printcap_name;
    entry->preprinted_form = values.preprinted_form;
    entry->description = values.description;
    sort_forms();
    return entry;
}

void forms_remove(form_entry* entry) {
    // A copy, because the entry is destroyed before the name is used again.
    std::string name = entry->form_name;
    usable_forms.erase(std::remove(usable_forms.begin(), usable_forms.end(), entry), usable_forms.end());
    all_forms.erase(std::remove_if(all_forms.begin(), all_forms.end(), [&](const auto& e) { return e.get() == entry; }),
                    all_forms.end());
    auto left = same_name(name);
    if (left.size() == 1) left[0]->system_default = left[0]->user_default = 1;
}

void forms_make_default(form_entry* entry) {
    std::vector<form_entry*> list;
    size_t at = 0;
    // set_default_form takes plain pointers and an index, so the whole list is copied in order and
    // the entry's place noted on the way.
    for (const auto& e : all_forms) {
        if (e.get() == entry) at = list.size();
        list.push_back(e.get());
    }
    set_default_form(list, at, 0);
    sort_forms();
}

// The indices hold only until all_forms is next sorted, reloaded, added to or removed from.
std::vector<size_t> build_shown_forms(const std::string& form_type) {
    bool all = form_type.empty() || lower(form_type) == "<none>";
    std::vector<size_t> shown;
    for (size_t i = 0; i < all_forms.size(); i++)
        if (all || icmp(all_forms[i]->form_name, form_type) == 0) shown.push_back(i);
    return shown;
}

// The write lock is refused while any reader is marked, so a caller still holding a read lock
// would wait for itself. If the lock is not obtained, the admin lock is already gone and the edits
// remain only in memory. The reload happens under the write lock and invalidates earlier entry
// pointers.
int forms_admin_write() {
    unlock_forms_file(FORMS_LOCK_ADMIN, 1);
    if (lock_forms_file(FORMS_LOCK_WRITE, 1) != 0) return -1;
    int r = forms_save();
    unlock_forms_file(FORMS_LOCK_WRITE, 1);
    return r;
}
