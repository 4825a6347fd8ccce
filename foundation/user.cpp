/*
 * Establishes who is running the program and what they may do. user_identify takes the system
 * login name, finds its line with user_file_lookup and hands the fields to user_apply_record,
 * which sets the globals. login_name is filled before the lookup, and srv_user_name and
 * mail_waiting use it afterwards.
 */
#include "foundation/user.h"

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/line_reader.h"
#include "foundation/screen_services.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

char login_name[65];
int security_level = 0;
bool expert_mode = false;
char default_task[41];
char group_letter = ' ';
uint16_t permission_bits = 0;

namespace {
std::string user_full_name;  // the record's full name, which user_apply_record answers
}  // namespace

// Cuts the text to size - 1 characters and always terminates it; only ASCII letters are folded.
static void copy_lower(char* dst, const char* src, size_t size) {
    size_t i = 0;
    for (; src[i] && i + 1 < size; ++i) {
        char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    dst[i] = '\0';
}

const char* os_login_name() {
    static char name[65];
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) != 0 || !res || !res->pw_name || !*res->pw_name)
        return nullptr;
    // The strings in res point into the local buf, so the name has to be copied out before
    // returning.
    std::strncpy(name, res->pw_name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    return name;
}

const char* user_identify() {
    const char* os = os_login_name();
    copy_lower(login_name, os ? os : "unknown", sizeof login_name);
    user_rec rec;
    if (user_file_lookup(login_name, rec) != 0) {
        fnd_msg_printf("%s - %s", msg_text(5022), login_name);
        tidy_up(-1);
    }
    return user_apply_record(rec);
}

// Both names are cut to 63 characters before they are compared, case-sensitively, and the first
// matching line wins. rec is left untouched when nothing matches.
int user_file_lookup(const char* login, user_rec& rec) {
    install_root_once();
    std::string path = std::string(tvx_net_root()) + "lib/tvxuser";
    line_reader in(path.c_str(), 511);
    if (!in.ok()) {
        fnd_msg_printf("Can't access user registration file: %s", path.c_str());
        return -1;
    }
    std::string want(login, strnlen(login, 63));
    std::string line;
    while (in.next(line)) {
        size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        if (name.size() > 63) name.resize(63);
        if (name != want) continue;
        rec = user_rec{};
        size_t start = 0;
        for (size_t k = 0; k < rec.field.size(); ++k) {
            // The eleventh field takes the rest of the line.
            size_t next = k + 1 == rec.field.size() ? std::string::npos : line.find(':', start);
            // With k = 10 next is npos, so any further colons stay inside the last field. A
            // shorter line leaves the loop early, with the remaining fields empty from the reset
            // above.
            rec.field[k] = line.substr(start, next == std::string::npos ? std::string::npos : next - start);
            if (next == std::string::npos) break;
            start = next + 1;
        }
        return 0;
    }
    return -1;
}

// A decimal number with optional sign; anything else reads as 0.
static long decimal(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

const char* user_apply_record(const user_rec& rec) {
    long level = decimal(rec.field[1]);
    // A level outside 0 to 9 drops to 0 instead of being clamped to the nearest end, so "12" gives
    // 0.
    security_level = level < 0 || level > 9 ? 0 : static_cast<int>(level);
    char g = rec.field[6].empty() ? ' ' : rec.field[6][0];
    if (g >= 'a' && g <= 'z') g = static_cast<char>(g - 'a' + 'A');
    group_letter = g >= 'A' && g <= 'Z' ? g : ' ';
    expert_mode = rec.field[2] == "E" && !screen_calls.batch();
    if (!rec.field[3].empty()) {
        std::strncpy(default_task, rec.field[3].c_str(), sizeof default_task - 1);
        default_task[sizeof default_task - 1] = '\0';
    }
    long bits = decimal(rec.field[9]);
    // Only an empty field derives the bits from the level: 8 gives 3, 9 gives 7, and lower levels
    // give 0. An explicit "0" stays 0 at any level.
    if (rec.field[9].empty()) {
        bits = 0;
        if (security_level >= 8) bits |= 3;
        if (security_level == 9) bits |= 7;
    }
    permission_bits = static_cast<uint16_t>(bits);
    // A restricted user is capped at level 6 and keeps only bits 2 and 8: 27 (16+8+2+1) becomes
    // 10. This comes after the bits are worked out, so the cap does not affect their derivation.
    if (permission_bits & PERM_RESTRICTED) {
        if (security_level > 6) security_level = 6;
        permission_bits &= 2 | 8;
    }
    user_full_name = rec.field[4];
    // The pointer leads into the file-level string and holds only until the next record is
    // applied.
    return user_full_name.c_str();
}

const char* srv_user_name() {
    static char name[65];
    // Falls back to the system's name while login_name is still empty, that is, before
    // user_identify has run.
    const char* src = login_name[0] ? login_name : os_login_name();
    copy_lower(name, src ? src : "unknown", sizeof name);
    return name;
}

int mail_waiting() {
    struct stat st;
    // The first directory that exists is used, even if the user's mailbox is in one of the others.
    const char* dir = stat("/usr/mail", &st) == 0           ? "/usr/mail/"
                      : stat("/usr/spool/mail", &st) == 0 ? "/usr/spool/mail/"
                                                            : "/var/spool/mail/";
    std::string path = std::string(dir) + login_name;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0 ? 1 : 0;
}
