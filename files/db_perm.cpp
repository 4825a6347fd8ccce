// The database list and the permission table with its cached rule lists.
#include "files/db_perm.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/desc.h"
#include "files/io.h"
#include "foundation/install.h"
#include "foundation/iserrno.h"
#include "foundation/user.h"
#include "screen/msg.h"

namespace {

constexpr int DB_NAME_MAX = 14;
constexpr int LIST_LINE_MAX = 98;
constexpr int NO_SUCH_FILE = 2;

// The built-in layout "dbperm".
dict_layout_obj perm_obj{"dbperm", 'I', ' ', 0};
// Not const because make_obj_desc writes each field's record and descriptor offsets back. Order
// and sizes must agree with the DBP_ offsets: 14 + 14 + 1 + 30 + 10 makes the 69 bytes of
// DBP_RECORD_SIZE.
dict_layout_field perm_fields[] = {
    {"db_user_name", DBP_USER_SIZE, 'A', 1, 0, 0},
    {"db_database_name", DBP_DATABASE_SIZE, 'A', 1, 0, 0},
    {"db_rec_type", 1, 'A', 1, 0, 0},
    {"db_object_name", DBP_OBJECT_SIZE, 'A', 1, 0, 0},
    {"db_access_codes", DBP_ACCESS_CODES_SIZE, 'A', 1, 0, 0},
};
// The first entry becomes key 1, the one load_perm_rules reads by. Flags 0 makes both keys unique,
// and the parts left out are null, which ends each list.
const dict_layout_key perm_keys[] = {
    {{{"db_user_name", 0}, {"db_database_name", 0}, {"db_rec_type", 0}, {"db_object_name", 0}}, 0},
    {{{"db_database_name", 0}, {"db_user_name", 0}, {"db_rec_type", 0}, {"db_object_name", 0}}, 0},
};

// The state of the permission system: not tried yet, being opened, open, absent (no table: no
// restriction) or broken (a table that exists but cannot be opened: every check denies).
enum class perm_state { untried, opening, open, absent, broken };

struct rule_list {
    bool loaded = false;
    std::string user, database;  // the full names the list was loaded for
    std::vector<perm_rule> rules;
};

// image and keys are allocated blocks that are made and freed together. user_db depends on user
// and database, user_any on the user, any_db on the database and any_any on neither, which decides
// what check_db_perm reloads when a name changes.
struct perm_system {
    perm_state state = perm_state::untried;
    unsigned char* image = nullptr;
    keydesc* keys = nullptr;
    int handle = -1;
    rule_list user_db, user_any, any_db, any_any;
    bool db_cached = false, user_cached = false;
    std::string cached_db, cached_user;
};
perm_system perm;

// Set before the lookup starts, so a failed lookup is remembered as an empty name and not tried
// again until db_perm_reset.
bool list_read = false;
char list_answer[DB_NAME_MAX + 1];

bool user_set = false;
std::string perm_user;

// Trailing blanks and control characters removed (leading ones kept).
std::string trim_trailing(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}

// A blank-padded field holds exactly the name.
bool field_is(const unsigned char* at, int room, const std::string& name) {
    if (name.size() > size_t(room)) return false;
    if (std::memcmp(at, name.data(), name.size()) != 0) return false;
    // The rest must be padding, or a search for "ann" would also accept the record of "anna".
    for (int i = int(name.size()); i < room; ++i)
        if (at[i] != ' ' && at[i] != 0) return false;
    return true;
}

void put_field(unsigned char* at, int room, const std::string& name) {
    std::memset(at, ' ', size_t(room));
    std::memcpy(at, name.data(), name.size() < size_t(room) ? name.size() : size_t(room));
}

int perm_io(int op, int flags, void* rec, int key) {
    return io_dispatch(op, flags, perm.handle, rec, DBP_RECORD_SIZE, perm.keys, key, perm.image);
}

// The rules of (user, database) in key order; an empty name stands for "*".
void load_perm_rules(rule_list& list, const std::string& user, const std::string& database) {
    list.loaded = true;
    list.user = user;
    list.database = database;
    list.rules.clear();
    std::string u = user.empty() ? "*" : user;
    std::string d = database.empty() ? "*" : database;
    // A name longer than its field can match no record.
    if (u.size() > size_t(DBP_USER_SIZE) || d.size() > size_t(DBP_DATABASE_SIZE)) return;
    unsigned char rec[DBP_RECORD_SIZE + 1];
    // Blanks in the type and object parts sort before any printable letter, so the search key
    // stands ahead of the pair's rules.
    std::memset(rec, ' ', sizeof rec);
    put_field(rec + DBP_USER, DBP_USER_SIZE, u);
    put_field(rec + DBP_DATABASE, DBP_DATABASE_SIZE, d);
    if (perm_io(IO_POSITION, 0, rec, 1) != 0) return;
    while (perm_io(IO_READ, IOF_NEXT, rec, 1) == 0) {
        // Key 1 begins with user and database, so the rules of a pair are adjacent and the first
        // other record ends the list.
        if (!field_is(rec + DBP_USER, DBP_USER_SIZE, u) || !field_is(rec + DBP_DATABASE, DBP_DATABASE_SIZE, d))
            break;
        const char* name = reinterpret_cast<const char*>(rec + DBP_OBJECT);
        size_t n = 0;
        while (n < size_t(DBP_OBJECT_SIZE) && name[n] != ' ' && name[n] != 0) ++n;
        list.rules.push_back({std::string(name, n), static_cast<char>(rec[DBP_REC_TYPE])});
    }
}

int decide(const rule_list& list, const char* object) {
    return match_perm_rules(list.rules.data(), int(list.rules.size()), object);
}

}  // namespace

const char* read_database_list() {
    if (list_read) return list_answer;
    list_read = true;
    list_answer[0] = 0;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return list_answer;
    install_root_once();
    std::string path = std::string(tvx_lib_dir()) + "databases";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return list_answer;
    char line[LIST_LINE_MAX + 1];  // 98 characters of a line at most
    while (std::fgets(line, sizeof line, f)) {
        size_t len = std::strlen(line);
        // The rest of an overlong line is not a line of its own.
        bool cut = len > 0 && line[len - 1] != '\n' && !std::feof(f);
        std::string text(line, len);
        if (cut) {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        // A line reads name|directory, optionally followed by another bar and text that is
        // ignored: "sales|/data/sales|x" gives "sales" and "/data/sales". Lines without a bar are
        // skipped.
        size_t bar = text.find('|');
        if (bar == std::string::npos) continue;
        std::string name = trim_trailing(text.substr(0, bar));
        std::string rest = text.substr(bar + 1);
        std::string dir = trim_trailing(rest.substr(0, rest.find('|')));
        if (dir == cwd) {
            std::snprintf(list_answer, sizeof list_answer, "%s", name.c_str());
            break;
        }
    }
    std::fclose(f);
    return list_answer;
}

unsigned char* db_perm_table_image() {
    if (!perm.image) {
        unsigned char* image = make_obj_desc(db_perm_table_path().c_str(), &perm_obj, perm_fields, 5, perm_keys,
                                             DBP_KEY_COUNT);
        // Both blocks are stored only when both were built, so a set perm.image implies a set
        // perm.keys, and a failure leaves the next call free to try again.
        keydesc* keys = image ? make_keydesc(image) : nullptr;
        if (!keys) {
            std::free(image);
            return nullptr;
        }
        perm.image = image;
        perm.keys = keys;
    }
    return perm.image;
}

keydesc* db_perm_table_keys() { return db_perm_table_image() ? perm.keys : nullptr; }

std::string db_perm_table_path() {
    install_root_once();
    return std::string(tvx_root()) + "sysinfo/DBPERM0";
}

int read_db_permissions() {
    if (perm.state == perm_state::open) return 0;
    if (perm.state != perm_state::untried) return -1;
    // A check made while the open is under way finds this state and is allowed, instead of
    // starting a second open.
    perm.state = perm_state::opening;
    std::string path = db_perm_table_path();
    if (!db_perm_table_image()) {
        msg_printf("%s '%s'", "Internal error defining", path.c_str());
        status_flush();
        perm.state = perm_state::broken;
        return -1;
    }
    // Cleared so that a nonzero value afterwards comes from this open; when it stays 0, the cause
    // is taken from errno.
    iserrno = 0;
    perm.handle = io_dispatch(IO_OPEN, IOF_READ_ONLY, 0, const_cast<char*>(path.c_str()), 0, perm.keys, DBP_KEY_COUNT,
                              perm.image);
    if (perm.handle < 0) {
        int cause = iserrno ? iserrno : errno;
        perm.handle = -1;
        if (cause == NO_SUCH_FILE) {
            // No table: no restriction.
            perm.state = perm_state::absent;
        } else {
            // A table that is there but cannot be read restricts everything: the rules it holds
            // must not be lost to an open that failed.
            perm.state = perm_state::broken;
            msg_printf("Table permissions: can't open '%s' (error=%d): access denied", path.c_str(), cause);
            status_flush();
        }
        return -1;
    }
    // Loaded once here because it depends on neither user nor database; check_db_perm never
    // reloads it.
    load_perm_rules(perm.any_any, "", "");
    perm.state = perm_state::open;
    return 0;
}

int match_perm_rules(const perm_rule* rules, int count, const char* object) {
    int result = 1;
    // Starts below 0 so that a lone "*", whose prefix is empty, can still win. For "orders", a D
    // rule "*" (prefix 0) sets -1, then a G rule "ord*" (prefix 3) sets 0. Between equal prefixes
    // the first in the list stays, and key order puts D before G.
    int best_prefix = -1;
    auto apply = [&result](char letter) {
        if (letter == 'D' || letter == 'd') result = -1;
        else if (letter == 'G' || letter == 'g') result = 0;
    };
    for (int i = 0; i < count; ++i) {
        const std::string& name = rules[i].object;
        if (name == object) {
            apply(rules[i].letter);
            return result;
        }
        if (!name.empty() && name.back() == '*') {
            size_t prefix = name.size() - 1;
            if (std::strncmp(object, name.data(), prefix) == 0 && int(prefix) > best_prefix) {
                best_prefix = int(prefix);
                apply(rules[i].letter);
            }
        }
    }
    return result;
}

int check_db_perm(const char* user, const char* database, const char* object) {
    if (perm.state == perm_state::untried) read_db_permissions();
    if (perm.state == perm_state::opening || perm.state == perm_state::absent) return 0;
    if (perm.state != perm_state::open) return -1;
    std::string u = user && *user ? user : db_perm_user();
    // An empty database name, which read_database_list gives when nothing matched, is looked up as
    // "*" by load_perm_rules.
    std::string d = database ? database : read_database_list();
    if (!object) object = "";
    // The caches are keyed on the full names: two users or databases that share a leading part
    // never share rules.
    if (!perm.db_cached || d != perm.cached_db) {
        load_perm_rules(perm.any_db, "", d);
        load_perm_rules(perm.user_db, u, d);
    } else if (!perm.user_cached || u != perm.cached_user) {
        // Same database, other user: any_db still holds, and only the lists that involve the user
        // are reloaded.
        load_perm_rules(perm.user_db, u, d);
    }
    perm.cached_db = d;
    perm.db_cached = true;
    // cached_user has to keep the previous name until this test, or user_any would go on holding
    // the old user's rules.
    if (!perm.user_cached || u != perm.cached_user) {
        load_perm_rules(perm.user_any, u, "");
        perm.cached_user = u;
        perm.user_cached = true;
    }
    // From most to least specific: the first list with a decision wins, so a grant for this user
    // and database overrides a deny stored for "*".
    const rule_list* order[] = {&perm.user_db, &perm.user_any, &perm.any_db, &perm.any_any};
    bool any_rule = false;
    for (const rule_list* l : order) {
        int r = decide(*l, object);
        if (r == 0 || r == -1) return r;
        any_rule = any_rule || !l->rules.empty();
    }
    // Nothing matched the object. If one of the lists has rules, what they do not mention is
    // denied, while four empty lists mean no restriction.
    return any_rule ? -1 : 0;
}

void set_db_perm_user(const char* user) {
    // The rule caches need no clearing, since check_db_perm compares names. Null is stored as an
    // empty name, and the login name comes back only after db_perm_reset.
    perm_user = user ? user : "";
    user_set = true;
}

const char* db_perm_user() { return user_set ? perm_user.c_str() : login_name; }

void db_perm_reset() {
    // The close needs the handle and the image, so it comes before the frees and before perm is
    // overwritten.
    if (perm.handle >= 0 && perm.image)
        io_dispatch(IO_CLOSE, 0, perm.handle, nullptr, 0, nullptr, 0, perm.image);
    std::free(perm.image);
    std::free(perm.keys);
    perm = perm_system{};
    list_read = false;
    list_answer[0] = 0;
    user_set = false;
    perm_user.clear();
}
