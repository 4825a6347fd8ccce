// Mutated replies of a file server to every operation of the client: a reply the client cannot
// place is a read failure of the connection ("SERVER READ"), and the client never writes outside
// the caller's areas. A short run of each kept seed is part of every test run; a longer one is
// asked for with TVX_FUZZ_ITERATIONS (per seed) and TVX_FUZZ_SEED (one seed instead of the kept
// ones), best under the sanitizer build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/srv.h"
#include "foundation/op_image.h"
#include "foundation/signals.h"
#include "records/delim.h"
#include "tests/files/drivers_support.h"
#include "tests/files/fake_server.h"
#include "tests/support/support.h"

namespace {

constexpr int GUARD = 64;

// A caller's area of n bytes on the heap with guard bytes behind it: a write past its end
// changes the guard (and beyond the guard the sanitizer sees it).
class area {
public:
    explicit area(int n) : n_(n), bytes_(new unsigned char[size_t(n) + GUARD]) {
        std::memset(bytes_.get(), 0x5A, size_t(n));
        std::memset(bytes_.get() + n, 0xEE, GUARD);
    }
    unsigned char* data() { return bytes_.get(); }
    char* text() { return reinterpret_cast<char*>(bytes_.get()); }
    int size() const { return n_; }
    bool guard_intact() const {
        for (int i = 0; i < GUARD; i++)
            if (bytes_[size_t(n_ + i)] != 0xEE) return false;
        return true;
    }

private:
    int n_;
    std::unique_ptr<unsigned char[]> bytes_;
};

bytes random_bytes(std::mt19937& rng, size_t n) {
    bytes b(n);
    for (auto& c : b) c = uint8_t(rng());
    return b;
}

bytes text_of(const std::string& s, bool terminated) {
    bytes b(s.begin(), s.end());
    if (terminated) b.push_back(0);
    return b;
}

// The reply a server built for the protocol might give to the request.
void plausible(const wire_request& rq, wire_reply& rp, std::mt19937& rng) {
    rp.result = (rng() % 8) ? 0 : -1;
    rp.err = rp.result < 0 ? int(rng() % 150) : 0;
    switch (rq.op) {
    case IO_OPEN: rp.result = int(rng() % 20); break;
    case IO_READ:
    case IO_BEFORE_IMAGE: rp.payload = random_bytes(rng, 18 + rng() % 80); break;
    case IO_WRITE:
    case IO_SAVE_POS: rp.payload = random_bytes(rng, 18); break;
    case IO_INFO:
        if (rq.key_no == 0) {
            rp.payload = random_bytes(rng, 10);
        } else if (rq.key_no > 0) {
            int parts = int(rng() % 9);
            rp.payload.clear();
            be16(rp.payload, 1);
            be16(rp.payload, parts);
            bytes more = random_bytes(rng, size_t(6 * parts));
            rp.payload.insert(rp.payload.end(), more.begin(), more.end());
        } else {
            rp.payload = random_bytes(rng, 28);
        }
        break;
    case IO_GETCWD: rp.payload = text_of("/srv/work", true); break;
    case IO_SERVER_VAR: rp.payload = text_of("/srv/tvx", true); break;
    case IO_SERVER_ID: rp.payload = random_bytes(rng, 62); break;
    case IO_TEMP_NAME: rp.payload = text_of("/tmp/tvxAB12", true); break;
    case IO_SERVER_LEVEL: rp.result = (rng() % 16) ? 3 : int(rng() % 16) - 4; break;
    default: break;
    }
}

// Damages a plausible reply. A reply whose header promises more than follows hangs up, so
// that the client is never left waiting.
void mutate(wire_reply& rp, std::mt19937& rng) {
    switch (rng() % 12) {
    case 0:
    case 1:
    case 2: break;  // as it is
    case 3: rp.payload = random_bytes(rng, rng() % 6000); break;
    case 4: rp.payload.resize(rp.payload.empty() ? 0 : rng() % rp.payload.size()); break;
    case 5: {
        bytes more = random_bytes(rng, 1 + rng() % 300);
        rp.payload.insert(rp.payload.end(), more.begin(), more.end());
        break;
    }
    case 6:
        for (int k = 0, m = 1 + int(rng() % 6); k < m && !rp.payload.empty(); k++)
            rp.payload[rng() % rp.payload.size()] = uint8_t(rng());
        break;
    case 7: rp.pack = true; break;  // the protocol's packing, which the client must undo
    case 8: {
        // A header of any length, followed by fewer or more bytes than it claims.
        bytes raw;
        be16(raw, int(rng()));
        be16(raw, int(rng()));
        be16(raw, int(rng()));
        bytes body = random_bytes(rng, rng() % 5000);
        raw.insert(raw.end(), body.begin(), body.end());
        rp.payload = raw;
        rp.raw = true;
        rp.hang_up = true;
        break;
    }
    case 9: {
        // Packed bytes of a claimed packed length: runs and escapes at random.
        bytes packed;
        for (int k = 0, m = int(rng() % 200); k < m; k++) {
            if (rng() % 3 == 0) {
                packed.push_back(0x80);
                packed.push_back(uint8_t(rng()));
                if (rng() % 4) packed.push_back(uint8_t(rng()));
            } else {
                packed.push_back(uint8_t(rng()));
            }
        }
        bytes raw;
        be16(raw, rp.result);
        be16(raw, rp.err);
        be16(raw, -int(packed.size()));
        raw.insert(raw.end(), packed.begin(), packed.end());
        rp.payload = raw;
        rp.raw = true;
        rp.hang_up = rng() % 2;
        break;
    }
    case 10: rp.hang_up = true; break;
    default:
        rp.result = int(int16_t(rng()));
        rp.err = int(rng() & 0xFFFF);
        break;
    }
}

// A record descriptor with a field list, as the object layer passes it.
struct record_desc {
    dict_layout_field fields[3] = {{"a", 4, 'A', 1, 0, 0}, {"b", 2, 'A', 1, 0, 0}, {"c", 6, 'A', 1, 0, 0}};
    desc_image built{'S', fields, 3};
    image_with_lists lists{built.p};
    int list_bc = 0;
    record_desc() {
        const unsigned char* saved = op_table_base;
        op_table_base = lists.base();
        list_bc = lists.list({fields[1].desc_offset, fields[2].desc_offset});
        op_table_base = saved;
    }
};

// A delimited-file descriptor (name text and a number) for the E and P conversions.
struct line_desc {
    dict_layout_field fields[2] = {{"name", 5, 'A', 1, 0, 0}, {"qty", 0x2000 | (4 << 5), 'N', 1, 0, 0}};
    desc_image img{'P', fields, 2};
};

using SrvFuzz = srv_client_test;

// One client operation chosen by the generator, on areas of exact size; false when an area's
// guard was written.
bool client_call(std::mt19937& rng, record_desc& rd, line_desc& ld) {
    keydesc keys[2] = {};
    keys[0].k_nparts = 2;
    keys[0].k_part[0] = {0, 4, 0};
    keys[0].k_part[1] = {6, 3, 0};
    keys[1].k_nparts = 1;
    keys[1].k_part[0] = {4, 2, 0};
    const int ops[] = {IO_OPEN, IO_CLOSE, IO_POSITION, IO_READ, IO_WRITE, IO_REWRITE, IO_DELETE, IO_RELEASE,
                       IO_ERASE, IO_INFO, IO_SAVE_POS, IO_RESTORE_POS, IO_FINISH, IO_BEGIN, IO_COMMIT,
                       IO_ROLLBACK, IO_CHDIR, IO_GETCWD, IO_DISCONNECT, IO_EXISTS, IO_SERVER_VAR, IO_SERVER_ID,
                       IO_RESTORE_POS_KEY, IO_SERVER_LEVEL, IO_TEMP_NAME, IO_BEFORE_IMAGE};
    int op = ops[rng() % (sizeof ops / sizeof ops[0])];
    int modes[] = {0, IOF_NEXT, IOF_PREV, IOF_CURRENT, IOF_FIRST, IOF_LAST, IOF_LOCK};
    int flags = modes[rng() % 7];
    bool with_fields = rng() % 2;
    int key_no = int(rng() % 3);
    int length = 12;
    const unsigned char* saved_base = op_table_base;
    op_table_base = rd.lists.base();
    struct restore_base {
        const unsigned char* b;
        ~restore_base() { op_table_base = b; }
    } restore{saved_base};
    unsigned char* desc = rd.lists.base();
    int list = with_fields ? rd.list_bc : 0;

    switch (op) {
    case IO_OPEN:
    case IO_ERASE:
    case IO_EXISTS:
    case IO_CHDIR: {
        // The request's buffer is a path, exactly as long as the path.
        std::string path = rng() % 2 ? "/data/items" : "/opt/tvx/lib/items";
        area a(int(path.size()) + 1);
        std::memcpy(a.data(), path.c_str(), path.size() + 1);
        srv_call('S', op, flags, 3, a.data(), op == IO_OPEN ? length : 0, keys, op == IO_OPEN ? key_no : 0, desc, 0);
        return a.guard_intact();
    }
    case IO_INFO: {
        int selector = int(rng() % 3) - 1;
        int n = selector == 0 ? int(sizeof(dict_info)) : selector > 0 ? int(sizeof(keydesc)) : int(sizeof(srv_file_status));
        area a(n);
        srv_call('S', op, 0, 3, a.data(), length, nullptr, selector, desc, 0);
        return a.guard_intact();
    }
    case IO_GETCWD:
    case IO_SERVER_VAR:
    case IO_TEMP_NAME:
    case IO_SERVER_ID: {
        int n = op == IO_SERVER_ID ? 62 : int(8 + rng() % 300);
        area a(n);
        std::memcpy(a.data(), "TALVEX", 7);
        srv_call('S', op, 0, 0, a.data(), n, nullptr, 0, nullptr, 0);
        return a.guard_intact();
    }
    case IO_READ:
        if (rng() % 4 == 0) {
            // E and P files: the reply is a line that the client converts into the record.
            op_table_base = ld.img.p;
            cur_obj_desc = ld.img.p;
            area rec(7);
            io_driver d = rng() % 2 ? io_text_p : io_text_e;
            d(IO_READ, IOF_NEXT | (1 << 28), 0, rec.data(), 7, nullptr, 0, ld.img.p, 0);
            cur_obj_desc = nullptr;
            return rec.guard_intact();
        }
        [[fallthrough]];
    default: {
        // Record operations on a record area of the record's length, or none at all.
        bool no_buffer = rng() % 5 == 0;
        area a(length);
        std::memcpy(a.data(), "ABCDxyUVWXYZ", 12);
        if (op == IO_RESTORE_POS || op == IO_RESTORE_POS_KEY) std::memset(pos_block, 0x42, sizeof pos_block);
        srv_call('S', op, flags, 3, no_buffer ? nullptr : a.data(), length, keys, key_no, desc, list);
        return a.guard_intact();
    }
    }
}

TEST_F(SrvFuzz, MutatedRepliesToEveryOperationStayInsideTheCallersAreas) {
    const char* n = std::getenv("TVX_FUZZ_ITERATIONS");
    const char* s = std::getenv("TVX_FUZZ_SEED");
    int iterations = n ? std::atoi(n) : 1000;
    std::vector<uint32_t> seeds = {1, 17, 4242, 90001, 31337};
    if (s) seeds = {uint32_t(std::strtoul(s, nullptr, 10))};

    record_desc rd;
    line_desc ld;
    scoped_env root("TALVEX", "/opt/tvx");
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 server_rng(seed), client_rng(seed ^ 0x5EEDu);
        fake_server server([&](const wire_request& rq, wire_reply& rp) {
            plausible(rq, rp, server_rng);
            mutate(rp, server_rng);
            return true;
        });
        server.keep_requests(false);
        scoped_env env("TVXSERVER", server.host().c_str());
        int failures = 0, calls = 0;
        for (int i = 0; i < iterations; i++) {
            try {
                if (srv_slot_socket(0) < 0) {
                    srv_reset();
                    reset_hooks();
                    srv_connect(nullptr);
                    ASSERT_FALSE(sig_held());
                    continue;
                }
                calls++;
                ASSERT_TRUE(client_call(client_rng, rd, ld)) << "written outside an area at iteration " << i;
                ASSERT_FALSE(sig_held()) << "iteration " << i;
            } catch (const tidy_up_exit&) {
                failures++;
                ASSERT_FALSE(sig_held()) << "iteration " << i;
                const std::string& what = hooks_seen.io_operation;
                ASSERT_TRUE(what == "SERVER READ" || what == "SERVER WRITE" ||
                            what.rfind("SERVER " + server.host() + " CONNECTION", 0) == 0)
                    << what << " at iteration " << i;
            }
        }
        EXPECT_GT(calls, 0);
        SUCCEED() << calls << " calls, " << failures << " ended as link failures";
    }
}

}  // namespace
