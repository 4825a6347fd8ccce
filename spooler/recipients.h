// The recipients of mailed reports: the users of the user file "lib/tvxuser", their mail
// addresses, the matching of typed names and addresses, and the text of a "User Name(s)" field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct recipient {
    int16_t selected = 0;    // 1 while the user is picked
    std::string user_name;   // field 1
    std::string full_name;   // field 5; empty = none
    std::string mail_host;   // field 8: "@host" or a whole address; empty = none
};

struct recipient_list {
    std::vector<recipient*> entries;  // sorted by user name, case-blind
};

// The user file read into a new list (message 6000 when it cannot be read: the list is empty).
recipient_list* recipient_list_new();
void recipient_list_free(recipient_list* list);
std::string recipient_address(const recipient* r);
// The index of the first recipient the text names (-1 when none).
int find_recipient(const recipient_list* list, const std::string& text);
void set_recipient_selected(recipient_list* list, recipient* r, int value);
void clear_recipient_selection(recipient_list* list);
int count_selected_recipients(const recipient_list* list);
// Whether a word is a mail address (it holds an at sign, "!" or ".").
bool is_mail_address(const std::string& word);
// The field text after picking: the typed addresses, then the picked user names while the text
// stays within 49 characters ("..." after the last one that fitted).
std::string recipient_field_text(const recipient_list* list, const std::string& field);
// The command-line recipients after "-m": addresses and unknown names into the text, known
// users selected; collecting stops at the first one that would make the text 50 characters.
std::string collect_recipients(recipient_list* list, const std::vector<std::string>& args);
