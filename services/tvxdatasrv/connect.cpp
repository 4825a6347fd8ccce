/*
 * Takes a new client from its first message to a ready connection, or ends the server with an exit
 * code. Control runs one way: handshake, connection string, user and password, dictionary number,
 * directory, dictionary, permission, then one reply with the final status. A local status collects
 * the outcome: the first failure is the one reported, except that a dictionary error replaces it.
 * The user, host and dictionary choice are left in globals.
 */
#include "services/tvxdatasrv/connect.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/db_admin.h"
#include "files/dict.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "services/tvxdatasrv/passwd_store.h"
#include "services/tvxdatasrv/server.h"

namespace {

// Calls f(key with '=', value, where the value starts, its length) for each item.
template <class F>
void each_item(const char* text, F f) {
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == ';') ++p;
        if (!*p) break;
        const char* eq = std::strchr(p, '=');
        const char* semi = std::strchr(p, ';');
        // In "abc;DSN=x" the first '=' lies beyond the first ';', so "abc" is passed over; without
        // this test the key would come out as "abc;DSN=".
        if (!eq || (semi && semi < eq)) {  // no '=' in this item: skipped
            p = semi ? semi + 1 : p + std::strlen(p);
            continue;
        }
        std::string key(p, size_t(eq + 1 - p));
        const char* v = eq + 1;
        // Only ';' ends a value, so it may hold '=' or spaces: "DIR=a=b" gives the key "DIR=" and
        // the value "a=b".
        const char* end = std::strchr(v, ';');
        size_t n = end ? size_t(end - v) : std::strlen(v);
        f(key, v, n);
        p = v + n;
    }
}

// The non-negative number of a text of digits, or -1.
long number_of(const std::string& s) {
    // An empty text counts as 0, so "DNO=" selects the same dictionary as no DNO at all. The limit
    // of nine digits keeps the result within a 32-bit long.
    if (s.empty()) return 0;
    if (s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::strtol(s.c_str(), nullptr, 10);
}

}  // namespace

conn_string parse_connection_string(const char* text) {
    conn_string c;
    each_item(text, [&](const std::string& key, const char* v, size_t n) {
        conn_string::item* it = key == "DSN="    ? &c.dsn
                                : key == "UID="  ? &c.uid
                                : key == "PWD="  ? &c.pwd
                                : key == "DIR="  ? &c.dir
                                : key == "HOST=" ? &c.host
                                : key == "DNO="  ? &c.dno
                                                 : nullptr;
        if (!it) return;
        // Set even for an empty value, which lets odbc_connect tell "PWD=" from a missing PWD.
        it->given = true;
        it->value.assign(v, n);
    });
    return c;
}

std::string masked_connection_string(const char* text) {
    std::string out;
    const char* p = text;
    each_item(text, [&](const std::string& key, const char* v, size_t n) {
        // p marks the end of the text already copied, so keys and separators come through
        // unchanged: "UID=a;PWD=xy;DIR=/t" becomes "UID=a;PWD=********;DIR=/t". The mask has the
        // same width for any password.
        out.append(p, size_t(v - p));
        if (key == "PWD=") out += "********";
        else out.append(v, n);
        p = v + n;
    });
    out += p;
    return out;
}

void odbc_connect(odbc_channel& channel) {
    trace("New connection (pid=%d)\n", int(getpid()));
    odbc_msg m;
    if (channel.receive(m) != 0) {
        trace("read_head errno=%d\n", errno);
        // A client that has gone away is a normal end, exit code 0. Otherwise -2 stands for a
        // failed handshake exchange, -3 for a wrong first op, and -4 and -5 for the same two
        // failures at Connect.
        tidy_up(channel.peer_gone() ? 0 : -2);
    }
    if (m.op() != OP_HANDSHAKE) tidy_up(-3);
    set_msg_header(m, 0, time_mix_stamp(), nullptr, 0);
    if (channel.send(m) != 0) {
        trace("write_msg errno=%d\n", errno);
        tidy_up(channel.peer_gone() ? 0 : -2);
    }
    if (channel.receive(m) != 0) {
        trace("read_head errno=%d\n", errno);
        tidy_up(channel.peer_gone() ? 0 : -4);
    }
    if (m.op() != OP_CONNECT) tidy_up(-5);
    std::string text(m.text(), size_t(m.length()));
    text.resize(std::strlen(text.c_str()));
    trace("%s\n", masked_connection_string(text.c_str()).c_str());
    conn_string c = parse_connection_string(text.c_str());
    if (!c.dsn.given || !c.uid.given || !c.pwd.given) {
        trace("Incomplete connection info\n");
        set_msg_header(m, CONNECT_BAD_DIR, 0, nullptr, 0);
        channel.send(m);
        tidy_up(-1);
    }

    int status = CONNECT_OK;
    std::snprintf(connect_user, sizeof connect_user, "%s", c.uid.value.c_str());
    str_lower(connect_user);
    user_rec rec;
    std::string why;
    // An unknown user and a wrong password give the client the same status; only the trace carries
    // the reason. The user's record is applied after the password has passed.
    if (user_file_lookup(connect_user, rec) < 0) {
        status = CONNECT_BAD_USER;
    } else if (passwd_check(connect_user, c.pwd.value.c_str(), why) != 0) {
        if (!why.empty()) trace("%s\n", why.c_str());
        status = CONNECT_BAD_USER;
    } else {
        user_apply_record(rec);
    }

    long dno = 0;
    if (status == CONNECT_OK && c.dno.given) {
        dno = number_of(c.dno.value);
        const char* usr = std::getenv("TVXUSRDICT");
        // Numbers 0 and 1 take the dictionary name from TVXDICT and TVXUSRDICT, 2 passes no name;
        // 1 is refused when its variable is unset or empty.
        if (dno < 0 || dno > 2 || (dno == 1 && (!usr || !*usr))) status = CONNECT_BAD_DNO;
    }
    connect_dno = int(dno);
    if (status == CONNECT_OK && c.dir.given && !c.dir.value.empty() && chdir(c.dir.value.c_str()) != 0)
        status = CONNECT_BAD_DIR;

    // The dictionary opens whatever the status so far: an exit requested while it opens comes
    // back here as status 9997.
    try {
        request_active = 1;
        dict_open_state = 1;
        trace("About to open dictionary\n");
        const char* name = dno == 0 ? std::getenv("TVXDICT") : dno == 1 ? std::getenv("TVXUSRDICT") : nullptr;
        if (open_dictionaries(name, 1) != 0) dict_open_state = -1;
        else dict_open_state = 0;
    } catch (const odbc_recovery&) {
        dict_open_state = -1;
    }
    request_active = 0;
    if (dict_open_state == -1) {
        status = CONNECT_DICT_ERROR;
        trace("Dictionary open error %d\n", iserrno);
        dict_open_state = 0;
    }

    if (status == CONNECT_OK && !(permission_bits & 2)) status = CONNECT_NOT_PERMITTED;
    if (status == CONNECT_OK) {
        permission_bits &= uint16_t(~PERM_RESTRICTED);
        // Without a HOST value the user name stands in. The text is cut to leave room for the
        // terminator, which the copy of size + 1 bytes includes.
        std::string host = c.host.given && !c.host.value.empty() ? c.host.value : std::string(connect_user);
        host.resize(std::min(host.size(), sizeof connect_host - 1));
        std::memcpy(connect_host, host.c_str(), host.size() + 1);
        set_cur_dir(c.dir.given ? c.dir.value.c_str() : nullptr);
    }
    trace("Connection status = %d\n", status);
    set_msg_header(m, status, CONNECT_COUNT, nullptr, 0);
    // The status goes out before a refused connection ends the server, so the client learns why.
    if (channel.send(m) != 0) {
        trace("write_msg errno=%d\n", errno);
        tidy_up(channel.peer_gone() ? 0 : -1);
    }
    if (status != CONNECT_OK) tidy_up(-1);
}
