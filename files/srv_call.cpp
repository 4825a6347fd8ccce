// Requests to a file server: the nine driver arguments packed into a request, the reply
// unpacked into the caller's buffers.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "files/desc.h"
#include "files/io.h"
#include "files/local_io.h"
#include "files/sock.h"
#include "files/srv_state.h"
#include "files/srv_wire.h"
#include "format/bigendian.h"
#include "foundation/error_text.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/paths.h"

int remote_mode = -1;
int srv_level = 0;
int srv_local_db_set = 0;
int srv_local_db() { return srv_local_db_set; }
int srv_db_locked = 0;
int srv_sockets[SRV_SLOTS] = {-1, -1, -1, -1, -1, -1, -1};
char srv_hosts[SRV_SLOTS][40];
char srv_default_host[40];
int srv_cur_slot = 0;

static int call_depth = 0;

void srv_set_remote_mode(int mode) {
    remote_mode = mode;
    srv_remote_mode = mode == 1;
}

// The server's directory state for the path layer: SERVER-ID answers a 16-bit value and a
// text.
static int srv_identity(int16_t* value, char* text, int size) {
    unsigned char reply[SRVID_SIZE] = {};
    int r = srv_call(0, IO_SERVER_ID, 0, 0, reply, sizeof reply, nullptr, 0, nullptr, 0);
    if (r < 0) return r;
    *value = int16_t(get_be16(reply + SRVID_VALUE));
    if (size > 0) {
        int n = size - 1 < SRVID_TEXT_SIZE ? size - 1 : SRVID_TEXT_SIZE;
        memcpy(text, reply + SRVID_TEXT, n);
        text[n] = '\0';
    }
    return r;
}

// The client answers the path layer's questions about the server once it is linked in.
static const bool hook_installed = [] {
    srv_getcwd_hook = srv_identity;
    return true;
}();

namespace {

enum : int { PAYLOAD_MAX = int(SRV_SEND_SIZE) - int(SRVQ_SIZE), ANY_TEXT = 260 };
constexpr int FIELDS_MAX = 256;  // fields a request's field map names at the most

struct payload {
    unsigned char bytes[PAYLOAD_MAX];
    int n = 0;
    bool over = false;
    void add(const void* p, int len) {
        if (len < 0 || n + len > PAYLOAD_MAX || (!p && len > 0)) {
            over = true;
            return;
        }
        if (len == 0) return;
        memcpy(bytes + n, p, len);
        n += len;
    }
    void add16(int v) {
        unsigned char b[2];
        put_be16(b, v);
        add(b, 2);
    }
};

struct field_pair {
    int offset, length;
};

// The fields of the list as {offset, length} pairs.
int field_pairs(unsigned char* desc, int field_list, field_pair* out, int max) {
    int n = 0;
    io_field_list(desc, field_list, [&](int off, int len) {
        if (n < max) out[n] = {off, len};
        n++;
    });
    return n;
}

void add_field_map(payload& p, const field_pair* fields, int n) {
    if (n == 0) {
        p.add16(0);
        return;
    }
    p.add16(SRVF_PAIR_SIZE * (n + 1));
    for (int i = 0; i < n; i++) {
        p.add16(fields[i].offset);
        p.add16(fields[i].length);
    }
    p.add16(0);
    p.add16(0);
}

void add_key_values(payload& p, const void* buffer, void* keys, int key_no) {
    if (key_no <= 0 || !keys) return;
    if (!buffer) {
        p.over = true;  // the key values come from the record
        return;
    }
    const keydesc& k = static_cast<const keydesc*>(keys)[key_no - 1];
    for (int i = 0; i < k.k_nparts && i < MAX_KEY_PARTS; i++)
        p.add(static_cast<const unsigned char*>(buffer) + k.k_part[i].kp_start, k.k_part[i].kp_leng);
}

void add_path(payload& p, const void* buffer) {
    char mapped[1024];
    srv_path_map(mapped, static_cast<const char*>(buffer));
    p.add(mapped, int(strlen(mapped)) + 1);
}

// A reply that breaks the protocol's bounds is a read failure of the connection.
[[noreturn]] void bad_reply(int slot) { srv_link_failed(slot, "SERVER READ", EPROTO); }

// The operations that travel to the server; the numbers between READ and WRITE are unused.
bool builds_request(int op) { return op >= IO_OPEN && op <= IO_BEFORE_IMAGE && !(op > IO_READ && op < IO_WRITE); }

}  // namespace

void srv_link_failed(int slot, const char* what, int err) {
    if (srv_sockets[slot] >= 0) close(srv_sockets[slot]);
    srv_sockets[slot] = -2;
    errno = err;
    io_error(what, nullptr, system_error_status(err), 0);
}

void srv_send(int slot, const void* bytes, int n) {
    if (sock_send_all(srv_sockets[slot], bytes, n) != 0) srv_link_failed(slot, "SERVER WRITE", errno);
}

void srv_recv(int slot, void* bytes, int n) {
    if (sock_recv_all(srv_sockets[slot], bytes, n) != 0) srv_link_failed(slot, "SERVER READ", errno);
}

namespace {

// One exchange's request as srv_exchange was given it, with the record's fields as pairs.
struct request {
    int slot = 0, letter = 0, op = 0, wire_op = 0, flags = 0, handle = 0;
    void* buffer = nullptr;
    int length = 0;
    void* keys = nullptr;
    int key_no = 0;
    field_pair fields[FIELDS_MAX];
    int nfields = 0;
};

// OPEN: file letter, record length, the key descriptions and the path.
void add_open(payload& p, const request& q) {
    const keydesc* kd = static_cast<const keydesc*>(q.keys);
    int nkeys = kd ? q.key_no : 0;
    int kbytes = 0;
    for (int i = 0; i < nkeys; i++) kbytes += SRVK_PARTS + SRVK_PART_SIZE * kd[i].k_nparts;
    const char* path = static_cast<const char*>(q.buffer);
    int plen = int(strlen(path));
    p.add16(q.letter);
    p.add16(q.length);
    p.add16(kbytes);
    p.add16(plen);
    for (int i = 0; i < nkeys; i++) {
        p.add16(kd[i].k_flags);
        p.add16(kd[i].k_nparts);
        for (int j = 0; j < kd[i].k_nparts && j < MAX_KEY_PARTS; j++) {
            p.add16(kd[i].k_part[j].kp_start);
            p.add16(kd[i].k_part[j].kp_leng);
            p.add16(kd[i].k_part[j].kp_type);
        }
    }
    p.add(path, plen);
}

// The request's payload for its operation.
void add_payload(payload& p, const request& q) {
    int mode = q.flags & IOF_MODES;
    auto* rec = static_cast<unsigned char*>(q.buffer);
    switch (q.wire_op) {
    case IO_OPEN: add_open(p, q); break;
    case IO_POSITION:
        add_field_map(p, q.fields, q.nfields);
        add_key_values(p, q.buffer, q.keys, q.key_no);
        break;
    case IO_READ:
        if (mode & (IOF_NEXT | IOF_PREV | IOF_FIRST | IOF_LAST)) {
            if (q.nfields) add_field_map(p, q.fields, q.nfields);
        } else {
            add_field_map(p, q.fields, q.nfields);
            add_key_values(p, q.buffer, q.keys, q.key_no);
        }
        break;
    case IO_BEFORE_IMAGE:
        if (q.nfields) add_field_map(p, q.fields, q.nfields);
        break;
    case IO_WRITE: p.add(q.buffer, q.length); break;
    case IO_REWRITE:
        add_field_map(p, q.fields, q.nfields);
        if (!rec)
            p.over = true;
        else if (q.nfields)
            for (int i = 0; i < q.nfields; i++) p.add(rec + q.fields[i].offset, q.fields[i].length);
        else
            p.add(q.buffer, q.length);
        break;
    case IO_ERASE:
    case IO_EXISTS:
    case IO_CHDIR: add_path(p, q.buffer); break;
    case IO_RESTORE_POS:
    case IO_RESTORE_POS_KEY: p.add(pos_block, PB_SIZE); break;
    case IO_SERVER_VAR: p.add(q.buffer, int(strlen(static_cast<const char*>(q.buffer))) + 1); break;
    default: break;
    }
}

// The message header and the payload (packed where that is shorter), sent.
void send_request(const request& q, const payload& p) {
    unsigned char msg[SRV_SEND_SIZE];
    put_be16(msg + SRVQ_OP, q.wire_op);
    put_be16(msg + SRVQ_HANDLE, q.handle);
    bool letter_word = q.op == IO_ERASE || q.op == IO_EXISTS || q.op == IO_TEMP_NAME ||
                       (q.op == IO_FINISH && q.slot == 0 && remote_mode == 1);
    put_be16(msg + SRVQ_WORD, letter_word ? q.letter : (q.flags & 0xFFFF));
    put_be16(msg + SRVQ_KEY, q.key_no);
    int packed = srv_pack(p.bytes, p.n, msg + SRVQ_SIZE, PAYLOAD_MAX);
    if (packed > 0) {
        put_be16(msg + SRVQ_LENGTH, -packed);
    } else {
        memcpy(msg + SRVQ_SIZE, p.bytes, p.n);
        put_be16(msg + SRVQ_LENGTH, p.n);
    }
    srv_send(q.slot, msg, SRVQ_SIZE + (packed > 0 ? packed : p.n));
}

// The reply's header into `*result` and `*err`, its payload (unpacked) into `work`; its length.
int receive_reply(int slot, unsigned char* work, int* result, int* err) {
    unsigned char head[SRVR_SIZE];
    srv_recv(slot, head, SRVR_SIZE);
    *result = get_be16(head + SRVR_RESULT);
    *err = get_be16(head + SRVR_ERROR) & 0xFFFF;
    int plen = get_be16(head + SRVR_LENGTH);
    int n = 0;
    if (plen > 0) {
        if (plen > SRV_WORK_SIZE) bad_reply(slot);
        srv_recv(slot, work, plen);
        n = plen;
    } else if (plen < 0) {
        unsigned char packed_in[SRV_WORK_SIZE];
        if (-plen > SRV_WORK_SIZE) bad_reply(slot);
        srv_recv(slot, packed_in, -plen);
        n = srv_unpack(packed_in, -plen, work, SRV_WORK_SIZE);
        if (n < 0) bad_reply(slot);
    }
    return n;
}

// READ and BEFORE-IMAGE: the position block, then the record or its listed fields.
void store_record(const request& q, const unsigned char* work, int n) {
    auto* rec = static_cast<unsigned char*>(q.buffer);
    if (n < PB_SIZE || (n > PB_SIZE && !rec)) bad_reply(q.slot);
    memcpy(pos_block, work, PB_SIZE);
    int at = PB_SIZE;
    if (q.nfields) {
        for (int i = 0; i < q.nfields && at < n; i++) {
            int len = q.fields[i].length;
            if (at + len > n || q.fields[i].offset + len > q.length) bad_reply(q.slot);
            memcpy(rec + q.fields[i].offset, work + at, len);
            at += len;
        }
    } else {
        if (n - PB_SIZE > q.length) bad_reply(q.slot);
        if (n > PB_SIZE) memcpy(rec, work + PB_SIZE, n - PB_SIZE);
    }
}

// INFO: the file's counts (key 0), one key's description (key > 0) or the file's status.
void store_info(const request& q, const unsigned char* work, int n) {
    if (!q.buffer) bad_reply(q.slot);
    if (q.key_no == 0) {
        if (n < SRVI_COUNTS_SIZE) bad_reply(q.slot);
        dict_info info{};
        info.nkeys = int16_t(get_be16(work + SRVI_NKEYS));
        info.recsize = int16_t(get_be16(work + SRVI_RECSIZE));
        info.idxsize = int16_t(get_be16(work + SRVI_IDXSIZE));
        info.nrecords = get_be32(work + SRVI_NRECORDS);
        memcpy(q.buffer, &info, sizeof info);
    } else if (q.key_no > 0) {
        keydesc k{};
        if (n < SRVK_PARTS) bad_reply(q.slot);
        k.k_flags = int16_t(get_be16(work + SRVK_FLAGS));
        k.k_nparts = int16_t(get_be16(work + SRVK_NPARTS));
        if (k.k_nparts < 0 || k.k_nparts > MAX_KEY_PARTS || n < SRVK_PARTS + SRVK_PART_SIZE * k.k_nparts)
            bad_reply(q.slot);
        for (int j = 0; j < k.k_nparts; j++) {
            const unsigned char* part = work + SRVK_PARTS + SRVK_PART_SIZE * j;
            k.k_part[j].kp_start = int16_t(get_be16(part + SRVKP_START));
            k.k_part[j].kp_leng = int16_t(get_be16(part + SRVKP_LENGTH));
            k.k_part[j].kp_type = int16_t(get_be16(part + SRVKP_TYPE));
        }
        memcpy(q.buffer, &k, sizeof k);
    } else {
        if (n < SRVS_SIZE) bad_reply(q.slot);
        srv_file_status st{};
        static_assert(sizeof st.text == SRVS_TEXT_SIZE && sizeof st.word / sizeof st.word[0] == SRVS_WORD_COUNT);
        for (int j = 0; j < SRVS_WORD_COUNT; j++) st.word[j] = uint16_t(get_be16(work + SRVS_WORDS + 2 * j));
        st.size = get_be32(work + SRVS_LENGTH);
        st.time = get_be32(work + SRVS_TIME);
        memcpy(st.text, work + SRVS_TEXT, sizeof st.text);
        memcpy(q.buffer, &st, sizeof st);
    }
}

// A reply's payload where its operation puts it.
void store_reply(const request& q, const unsigned char* work, int n) {
    switch (q.wire_op) {
    case IO_READ:
    case IO_BEFORE_IMAGE: store_record(q, work, n); break;
    case IO_WRITE:
    case IO_SAVE_POS:
        if (n < PB_SIZE) bad_reply(q.slot);
        memcpy(pos_block, work, PB_SIZE);
        break;
    case IO_INFO: store_info(q, work, n); break;
    default: {
        // Into the caller's buffer as it came, within its length; a text (working
        // directory, variable value, temporary name) must end inside it. The path a
        // request carried is no place for a reply.
        bool text = q.wire_op == IO_GETCWD || q.wire_op == IO_SERVER_VAR || q.wire_op == IO_TEMP_NAME;
        bool path = q.wire_op == IO_OPEN || q.wire_op == IO_ERASE || q.wire_op == IO_EXISTS || q.wire_op == IO_CHDIR;
        int cap = q.length > 0 ? q.length : text ? ANY_TEXT : 0;
        if (!q.buffer || path || n > cap) bad_reply(q.slot);
        if (text && !memchr(work, 0, size_t(n))) bad_reply(q.slot);
        memcpy(q.buffer, work, n);
        break;
    }
    }
}

}  // namespace

int srv_exchange(int slot, int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
                 int key_no, unsigned char* desc, int field_list) {
    int saved_slot = srv_cur_slot;
    srv_cur_slot = slot;
    request q;
    q.slot = slot;
    q.letter = letter;
    q.op = op;
    q.wire_op = op;
    if (op == IO_FINISH && (remote_mode == 0 || slot != 0)) q.wire_op = IO_DISCONNECT;
    q.flags = flags;
    q.handle = handle;
    q.buffer = buffer;
    q.length = length;
    q.keys = keys;
    q.key_no = key_no;
    q.nfields = field_list ? field_pairs(desc, field_list, q.fields, FIELDS_MAX) : 0;
    bool names_path = op == IO_OPEN || op == IO_ERASE || op == IO_EXISTS || op == IO_CHDIR || op == IO_SERVER_VAR;
    payload p;
    if (q.nfields <= FIELDS_MAX && !(names_path && !buffer)) add_payload(p, q);
    if (q.nfields > FIELDS_MAX || (names_path && !buffer) || p.over) {
        srv_cur_slot = saved_slot;
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    send_request(q, p);

    if (q.wire_op == IO_DISCONNECT) {
        errno = 0;
        int r = close(srv_sockets[slot]);
        iserrno = errno;
        srv_sockets[slot] = -1;
        srv_cur_slot = saved_slot;
        return r;
    }
    unsigned char work[SRV_WORK_SIZE];
    int result = 0, err = 0;
    int n = receive_reply(slot, work, &result, &err);
    if (n > 0) store_reply(q, work, n);
    errno = err;
    iserrno = err;
    srv_cur_slot = saved_slot;
    return result;
}

int srv_call(int letter, int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
             unsigned char* desc, int field_list) {
    int slot = io_flag_slot(flags);
    if (slot < 0) slot = 0;
    if (srv_sockets[slot] < 0) {
        if (op == IO_DISCONNECT || op == IO_FINISH) return 0;
        if (slot != 0 || srv_sockets[0] == -2) return -1;
        if (srv_connect(nullptr) != 0 || srv_sockets[0] < 0) return -1;
    }
    if (!builds_request(op)) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    bool outer = call_depth++ == 0;
    if (outer) sig_hold();
    struct leave {
        bool outer;
        ~leave() {
            call_depth--;
            if (outer) sig_release();
        }
    } guard{outer};

    if (slot == 0 && (op == IO_FINISH || op == IO_DISCONNECT))
        for (int s = SRV_SLOTS - 1; s >= 1; s--)
            if (srv_sockets[s] >= 0) srv_exchange(s, letter, op, flags, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    return srv_exchange(slot, letter, op, flags, handle, buffer, length, keys, key_no, desc, field_list);
}
