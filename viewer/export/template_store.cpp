/*
 * Keeps named export templates in the current user's registry and reads them back. On saving, each
 * list's items are escaped, cut into pieces where too long, packed into values and written under
 * numbers from 0; loading reads the numbers in order and decodes the values as one sequence.
 * Display columns bypass this encoding and get one key per column with one value per setting. All
 * paths start at the key held in the_view, so the same template name leads elsewhere once that key
 * changes.
 */
#include "viewer/export/template_store.h"

#include "viewer/common/util.h"
#include "viewer/program/run_state.h"

namespace {

constexpr size_t value_limit = 502;  // a value's items stay below this many characters
// With the two characters of the mark and the closing ';' a full piece has 403 characters, which
// stays below value_limit.
constexpr size_t piece_size = 400;   // the pieces of an item too long for one value
const char* const mark = "\\+";      // ends a piece that the next one continues

std::string key_of(const std::string& name) { return template_root() + "\\" + name; }

// The item with ';' escaped, and every '\' escaped that a reader could take for an escape.
std::string escape_item(const std::string& item) {
    std::string out;
    for (size_t i = 0; i < item.size(); ++i) {
        char c = item[i];
        if (c == ';') {
            out += "\\;";
        } else if (c == '\\') {
            char n = i + 1 < item.size() ? item[i + 1] : '\0';
            // A trailing '\' is doubled because the ';' that closes the item follows it and would
            // otherwise read as escaped. For example, a\b stays as it is, while a\;b becomes
            // a\\\;b.
            out += (n == '\\' || n == ';' || n == '+' || n == '\0') ? "\\\\" : "\\";
        } else {
            out += c;
        }
    }
    return out;
}

// Cuts an escaped item into pieces of at most piece_size, never inside an escape pair.
std::vector<std::string> pieces_of(const std::string& escaped) {
    std::vector<std::string> out;
    // The 1 stands for the closing ';', so an escaped item of up to 500 characters stays whole. An
    // empty item becomes a lone ';', which the decoder drops.
    if (escaped.size() + 1 < value_limit) {
        out.push_back(escaped + ";");
        return out;
    }
    size_t at = 0;
    while (at < escaped.size()) {
        size_t end = std::min(escaped.size(), at + piece_size);
        if (end < escaped.size()) {
            // Count the backslashes before the cut: an odd run would split an escape.
            size_t k = end, run = 0;
            while (k > at && escaped[k - 1] == '\\') --k, ++run;
            // Moving back one character leaves an even run before the cut. Otherwise the last '\'
            // would pair with the '\' of the mark and the continuation would be lost. The next
            // piece then starts with the '\' left over.
            if (run % 2 == 1) --end;
        }
        std::string p = escaped.substr(at, end - at);
        at = end;
        out.push_back(p + (at < escaped.size() ? std::string(mark) + ";" : std::string(";")));
    }
    return out;
}

}  // namespace

const std::string& template_root() { return the_view.excel_template_key; }

// Packs pieces in order into as few values as this order allows, never splitting a piece over two
// values. An item of 1000 plain characters gives pieces of 403, 403 and 201 characters with their
// endings; no two fit together below 502, so they take three values.
std::vector<std::string> encode_template_values(const std::vector<std::string>& items) {
    std::vector<std::string> values;
    std::string buf;
    for (const std::string& item : items)
        for (const std::string& p : pieces_of(escape_item(item))) {
            if (p.size() + buf.size() < value_limit) {
                buf += p;
                continue;
            }
            if (!buf.empty()) values.push_back(buf);
            buf = p;
        }
    if (!buf.empty()) values.push_back(buf);
    return values;
}

// Must mirror escape_item and pieces_of: a '\' before any character but '\', ';' or the mark's
// "+;" stands for itself.
std::vector<std::string> decode_template_values(const std::vector<std::string>& values) {
    std::vector<std::string> items;
    std::string item;  // grows over the pieces of a continued item
    for (const std::string& v : values) {
        std::string piece;
        bool continues = false;
        for (size_t i = 0; i < v.size(); ++i) {
            char c = v[i];
            if (c == '\\' && i + 1 < v.size()) {
                char n = v[i + 1];
                if (n == '\\' || n == ';') {
                    piece += n;
                    ++i;
                } else if (n == '+' && i + 2 < v.size() && v[i + 2] == ';') {
                    continues = true;
                    // Skips only the '+', so that the next round meets the ';' and closes the
                    // piece with continues still set.
                    ++i;
                } else {
                    piece += c;
                }
                continue;
            }
            if (c != ';') {
                piece += c;
                continue;
            }
            item += piece;
            piece.clear();
            if (!continues) {
                if (!item.empty()) items.push_back(item);
                item.clear();
            }
            continues = false;
        }
        // Text after the last ';' of a value is not an item.
    }
    // A continued item whose last piece is absent is kept with the text gathered so far.
    if (!item.empty()) items.push_back(item);
    return items;
}

std::vector<std::string> enum_template_names() {
    std::vector<std::string> names;
    int n = count_reg_subkeys(ks_root::current_user, template_root());
    for (int i = 0; i < n; ++i) {
        std::string p;
        if (enum_reg_subkey(ks_root::current_user, i, template_root(), p) != 0) continue;
        // Only the part after the last '\' is the name; without a '\', rfind gives npos, and npos
        // + 1 wraps to 0, which keeps the whole text.
        names.push_back(p.substr(p.rfind('\\') + 1));
    }
    return names;
}

int write_template_list(const std::string& name, const std::string& list, const std::vector<std::string>& items,
                        std::string& message) {
    std::string key = key_of(name) + "\\" + list;
    // The old values go first: a shorter new list would otherwise be followed by leftover higher
    // numbers, which the reader would take as its continuation.
    delete_reg_key(ks_root::current_user, key);
    std::vector<std::string> values = encode_template_values(items);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!ks_create_key(ks_root::current_user, key)) {
            message = "Can't create registry value.";
            return -1;
        }
        if (write_reg_string(ks_root::current_user, key, std::to_string(i), values[i]) != 0) {
            message = "Can't set registry value.";
            return -1;
        }
    }
    return 0;
}

void read_template_list(const std::string& name, const std::string& list, std::vector<std::string>& items) {
    items.clear();
    std::string key = key_of(name) + "\\" + list;
    std::vector<std::string> values;
    for (int i = 0; i < 100; ++i) {
        std::string v;
        // The first number that can't be read ends the list, so the numbering must have no gaps. A
        // list without values gives no items.
        if (read_reg_string(ks_root::current_user, key, std::to_string(i), v) != 0) break;
        values.push_back(v);
    }
    items = decode_template_values(values);
}

int save_template_lists(const std::string& name, const template_lists& l, const display_columns* dc,
                        std::string& message) {
    message.clear();
    if (name.empty()) {
        message = "Can't find template name.";
        return -1;
    }
    delete_reg_key(ks_root::current_user, key_of(name));
    // These key names must match those in load_template_lists.
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"Sections", &l.sections}, {"Columns", &l.columns}, {"Positions", &l.positions},
        {"ReportHeader", &l.report_header}};
    for (const auto& [list, items] : lists)
        if (write_template_list(name, list, *items, message) != 0) {
            delete_reg_key(ks_root::current_user, key_of(name));
            return -1;
        }
    if (dc) {
        save_display_columns(name, *dc, message);
        // save_display_columns returns nothing; it clears message at its start, so a text here
        // means that it failed.
        if (!message.empty()) {
            delete_reg_key(ks_root::current_user, key_of(name));
            return -1;
        }
    }
    return 0;
}

// Only an empty name gives -1. A template that isn't stored still gives 0, with empty lists. A
// null dc leaves the display columns unread.
int load_template_lists(const std::string& name, template_lists& l, display_columns* dc, std::string& message) {
    message.clear();
    if (name.empty()) {
        message = "Can't find template name.";
        return -1;
    }
    read_template_list(name, "Sections", l.sections);
    read_template_list(name, "Columns", l.columns);
    read_template_list(name, "Positions", l.positions);
    read_template_list(name, "ReportHeader", l.report_header);
    if (dc) load_display_columns(name, *dc);
    return 0;
}

void save_display_columns(const std::string& name, const display_columns& dc, std::string& message) {
    message.clear();
    // Without columns, or without lines in the first one, nothing is written or deleted, and the
    // caller sees success.
    if (dc.list.empty() || dc.list[0].sub_lines.empty()) return;
    std::string base = key_of(name) + "\\DisplayColumn";
    delete_reg_tree(ks_root::current_user, base);
    auto fail = [&](const std::string& key) { message = "Can't create registry setting. path:" + key; };
    // The line count comes from the first column alone; loading uses it to fill up shorter
    // columns.
    if (create_reg_string(ks_root::current_user, base, "NumberOfLine", std::to_string(dc.list[0].sub_lines.size())) != 0)
        return fail(base);
    for (size_t i = 0; i < dc.list.size(); ++i) {
        const display_column& c = dc.list[i];
        std::string key = base + "\\SubColumn" + std::to_string(i);
        if (create_reg_string(ks_root::current_user, key, "IsSelect", c.selected ? "1" : "0") != 0 ||
            create_reg_string(ks_root::current_user, key, "Type", std::to_string(c.type)) != 0)
            return fail(key);
        for (size_t j = 0; j < c.sub_lines.size(); ++j)
            if (create_reg_string(ks_root::current_user, key, "SubLine" + std::to_string(j), c.sub_lines[j]) != 0)
                return fail(key);
    }
}

void load_display_columns(const std::string& name, display_columns& dc) {
    dc.clear();
    std::string base = key_of(name) + "\\DisplayColumn", v;
    if (read_reg_string(ks_root::current_user, base, "NumberOfLine", v) != 0) return;
    size_t lines = static_cast<size_t>(std::max(0, std::atoi(v.c_str())));
    for (int i = 0;; ++i) {
        std::string key = base + "\\SubColumn" + std::to_string(i);
        if (read_reg_string(ks_root::current_user, key, "IsSelect", v) != 0) {
            // Reached at the first column number without "IsSelect", the regular end of the list.
            // undefined is set to 0 only if at least one column was read.
            if (i > 0) dc.undefined = 0;
            return;
        }
        display_column c;
        c.selected = std::atoi(v.c_str()) != 0;
        // A column without its type ends the loading early: the columns before it stay in the
        // list, but undefined isn't set here.
        if (read_reg_string(ks_root::current_user, key, "Type", v) != 0) return;
        c.type = std::atoi(v.c_str());
        for (int j = 0; read_reg_string(ks_root::current_user, key, "SubLine" + std::to_string(j), v) == 0; ++j)
            c.sub_lines.push_back(v.empty() ? " " : v);
        while (c.sub_lines.size() < lines) c.sub_lines.push_back(" ");
        dc.list.push_back(c);
    }
}
