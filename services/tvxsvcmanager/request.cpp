/*
 * Turns one request line into a command word and a list of pairs, and a reply's status, message
 * and pairs into one line of text. parse_request writes the request half of an api_request and
 * format_reply reads the reply half. A blank line leaves the earlier command in place, and a line
 * without a list leaves the earlier pairs, so a reused object needs clear() between requests.
 */
#include "services/tvxsvcmanager/request.h"

api_request::api_request() {
    kv_list_init(&request);
    kv_list_init(&reply);
}

api_request::~api_request() {
    kv_list_destroy(&request);
    kv_list_destroy(&reply);
}

// Empties the lists without destroying them, so the object can take the next request; the
// destructor still releases them.
void api_request::clear() {
    is_command = false;
    command.clear();
    kv_list_clear(&request);
    status = 0;
    message.clear();
    kv_list_clear(&reply);
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool word_end(char c) { return blank(c) || c == '('; }

std::string without_trailing_blanks(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && blank(text[end - 1])) --end;
    return text.substr(0, end);
}

}  // namespace

int parse_request(api_request* r, const std::string& line) {
    if (line.empty()) return -1;
    size_t i = 0, n = line.size();
    while (i < n && blank(line[i])) ++i;
    if (i == n) {
        // A blank line names nothing: it is not a system command.
        r->is_command = false;
        return 0;
    }
    size_t start = i;
    while (i < n && !word_end(line[i])) ++i;
    if (i == n) {
        r->command = without_trailing_blanks(line.substr(start));
        r->is_command = true;
        return 0;
    }
    r->command = line.substr(start, i - start);
    r->is_command = true;
    // After "call" the next word becomes the command: "call fetch (a=1)" gives "fetch", is_command
    // false and the list text "a=1".
    if (word_cmp(r->command.c_str(), "call") == 0) {
        while (i < n && blank(line[i])) ++i;
        start = i;
        while (i < n && !word_end(line[i])) ++i;
        r->command = line.substr(start, i - start);
        r->is_command = false;
    }
    while (i < n && blank(line[i])) ++i;
    if (i == n) return 0;
    if (line[i] != '(') {
        r->command = without_trailing_blanks(line.substr(i));
        return 0;
    }
    // The list between "(" and the ")" that balances it; without one the list is ignored.
    int depth = 0;
    // For "(a=(1),b=2)" the depth runs 1, 2, 1, 0, so the inner parentheses stay in the text
    // "a=(1),b=2"; whatever follows the balancing one is ignored.
    for (size_t j = i; j < n; ++j) {
        if (line[j] == '(') ++depth;
        else if (line[j] == ')' && --depth == 0) {
            std::string inner = line.substr(i + 1, j - i - 1);
            if (!inner.empty()) parse_kv_list(&r->request, inner.c_str());
            break;
        }
    }
    return 0;
}

std::string format_reply(const api_request& r) {
    // Status 3 with the message busy and no pairs gives status=3,message="busy".
    std::string text = "status=" + std::to_string(r.status);
    if (!r.message.empty()) text += ",message=\"" + r.message + "\"";
    if (kv_list_count(&r.reply) > 0) {
        str_buf* list = kv_list_format(&r.reply);
        if (list && list->text) text += " (" + std::string(list->text) + ")";
        sbuf_free(list);
    }
    return text;
}
