// The recipient list and the texts of the "User Name(s)" field.
#include "spooler/recipients.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "screen/msg.h"

namespace {

// Reads the user file into a sorted list of recipients, works out their mail addresses and builds
// the text of the recipient field. Known users are held as marks on the list entries, while
// addresses and unknown names travel as plain words in the text. collect_recipients sorts
// command-line words into these two groups, and recipient_field_text joins typed addresses and
// marked users again. The list owns its entries, so no recipient pointer may be used after
// recipient_list_free.
enum : int { USER_LINE_MAX = 511, FIELD_TEXT_MAX = 49 };

// Field n (from 1) of a user-file line: the text before the n-th colon, leading blanks
// skipped; empty when the line has fewer colons.
std::string user_field(const std::string& line, int n) {
    size_t start = 0;
    for (int i = 1; i < n; i++) {
        size_t c = line.find(':', start);
        if (c == std::string::npos) return "";
        start = c + 1;
    }
    // The closing colon is required for the last field too: in "ann:x:7" field 2 is "x", but field
    // 3 is empty.
    size_t end = line.find(':', start);
    if (end == std::string::npos) return "";
    while (start < end && line[start] == ' ') start++;
    return line.substr(start, end - start);
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

bool is_mail_address(const std::string& word) { return word.find_first_of("@!.") != std::string::npos; }

recipient_list* recipient_list_new() {
    auto* list = new recipient_list;
    install_root_once();
    std::string path = std::string(tvx_net_lib_dir()) + "tvxuser";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        msg_printf("%s %s", msg_text(6000), path.c_str());
        return list;
    }
    // Room for 511 characters, the newline and the terminator.
    char buf[USER_LINE_MAX + 2];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        // A last line without a newline is not whole either; the skip then meets the end of the
        // file at once and the line is used as read.
        bool whole = !line.empty() && line.back() == '\n';
        if (whole) line.pop_back();
        else {
            // A longer line is beyond the format: its rest is passed over.
            for (int c; (c = std::fgetc(f)) != EOF && c != '\n';) {
            }
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string name = user_field(line, 1);
        if (name.empty()) continue;  // no user name: not a user
        auto* r = new recipient;
        r->user_name = name;
        r->full_name = user_field(line, 5);
        r->mail_host = user_field(line, 8);
        list->entries.push_back(r);
    }
    std::fclose(f);
    // Equal names keep their file order, so among duplicates find_recipient returns the one that
    // stands first in the file.
    std::stable_sort(list->entries.begin(), list->entries.end(), [](const recipient* a, const recipient* b) {
        return strcasecmp(a->user_name.c_str(), b->user_name.c_str()) < 0;
    });
    return list;
}

void recipient_list_free(recipient_list* list) {
    if (!list) return;
    for (recipient* r : list->entries) delete r;
    delete list;
}

// For user "ann" the host "@hq" gives "ann@hq", and "post@hq" is taken as it is. A bare "hq" holds
// no address character, so the plain user name comes back.
std::string recipient_address(const recipient* r) {
    if (!r->mail_host.empty() && r->mail_host[0] == '@') return r->user_name + r->mail_host;
    if (is_mail_address(r->mail_host)) return r->mail_host;
    return r->user_name;
}

int find_recipient(const recipient_list* list, const std::string& text) {
    if (!list) return -1;
    bool address = is_mail_address(text);
    for (size_t i = 0; i < list->entries.size(); i++) {
        const recipient* r = list->entries[i];
        if (recipient_address(r) == text) return int(i);
        // Covers the bare host: user "ann" with host "hq" has the address "ann", yet a typed
        // "ann@hq" finds her too.
        if (address && r->user_name + "@" + r->mail_host == text) return int(i);
    }
    return -1;
}

void set_recipient_selected(recipient_list*, recipient* r, int value) {
    if (r) r->selected = int16_t(value);
}

void clear_recipient_selection(recipient_list* list) {
    if (list)
        for (recipient* r : list->entries) r->selected = 0;
}

int count_selected_recipients(const recipient_list* list) {
    int n = 0;
    if (list)
        for (const recipient* r : list->entries) n += r->selected != 0;
    return n;
}

std::string recipient_field_text(const recipient_list* list, const std::string& field) {
    std::string text;
    for (const std::string& w : words_of(field)) {
        // Typed user names are dropped here, because picked users are added from their marks below
        // and would otherwise appear twice.
        if (!is_mail_address(w)) continue;
        if (!text.empty()) text += ' ';
        text += w;
    }
    if (!list) return text;
    for (const recipient* r : list->entries) {
        if (!r->selected) continue;
        // Only user names are held to the limit; typed addresses are already in, whatever their
        // length. After 45 characters a name of 3 makes 49 and fits, while one of 4 makes 50 and
        // ends the text with "...".
        size_t grown = text.size() + (text.empty() ? 0 : 1) + r->user_name.size();
        if (grown > FIELD_TEXT_MAX) {
            text += "...";
            break;
        }
        if (!text.empty()) text += ' ';
        text += r->user_name;
    }
    return text;
}

std::string collect_recipients(recipient_list* list, const std::vector<std::string>& args) {
    std::string text;
    std::vector<std::string> seen;
    for (const std::string& a : args) {
        if (std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
        seen.push_back(a);
        // An address stays in the text even when it belongs to a known user, so it does not mark
        // him.
        int found = is_mail_address(a) ? -1 : find_recipient(list, a);
        // A user whose mail goes to a host is named by his user name: left in the text he would be
        // passed over at sending (he is a user of the user file) and get nothing.
        for (size_t i = 0; found < 0 && !is_mail_address(a) && list && i < list->entries.size(); i++)
            if (list->entries[i]->user_name == a) found = int(i);
        if (found >= 0) {
            set_recipient_selected(list, list->entries[size_t(found)], 1);
            continue;
        }
        size_t grown = text.size() + (text.empty() ? 0 : 1) + a.size();
        // This ends the whole loop, so users named after the word that did not fit are not marked
        // either.
        if (grown >= FIELD_TEXT_MAX + 1) break;
        if (!text.empty()) text += ' ';
        text += a;
    }
    return text;
}
