// The file-server client against a fake server on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_text.h"
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "foundation/clock.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "files/sock.h"
#include "files/srv.h"
#include "foundation/iserrno.h"
#include "records/delim.h"
#include "tests/files/drivers_support.h"
#include "tests/files/fake_server.h"
#include "tests/support/support.h"

namespace {

// No terminator is added; payloads that need one append bytes{0}.
bytes text_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A 16-bit wire value, high byte first: 12 gives 00 0C.
bytes w16(int v) {
    bytes b;
    be16(b, v);
    return b;
}

using SrvClient = srv_client_test;

// A run travels as 0x80, count, byte. The count is a single byte, so 300 equal bytes split into
// 255 and 45 (0xFF and 0x2D). A lone 0x80 in the data must be escaped as 0x80 0x00, which
// lengthens it; srv_pack answers -1 when packing brings nothing.
TEST_F(SrvClient, PackingRules) {
    struct {
        const char* what;
        bytes in;
        bytes packed;  // empty: travels unpacked
    } cases[] = {
        {"ten bytes are never packed", bytes(10, 'a'), {}},
        {"300 equal bytes pack as two runs", bytes(300, 'a'), {0x80, 0xFF, 'a', 0x80, 0x2D, 'a'}},
        {"a single 0x80 travels as 0x80 0x00", bytes{0x80} + bytes(11, 'x'), {0x80, 0x00, 0x80, 0x0B, 'x'}},
        {"three equal bytes stand as they are", text_bytes("aaa") + bytes(11, 'b'), {'a', 'a', 'a', 0x80, 0x0B, 'b'}},
        {"no shorter form", text_bytes("abcdefghijkl"), {}},
        {"0x80 bytes alone double the size", bytes(6, 0x80) + text_bytes("abcdef"), {0x80, 0x06, 0x80, 'a', 'b', 'c', 'd', 'e', 'f'}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char out[1024], back[1024];
        int n = srv_pack(c.in.data(), int(c.in.size()), out, sizeof out);
        if (c.packed.empty()) {
            EXPECT_EQ(n, -1);
            continue;
        }
        ASSERT_GT(n, 0);
        EXPECT_EQ(bytes(out, out + n), c.packed);
        int m = srv_unpack(out, n, back, sizeof back);
        EXPECT_EQ(bytes(back, back + m), c.in);
    }
    // Malformed packed bytes, or more than fits, are refused.
    unsigned char out[300];
    // A marker without its count, a run without its byte, and two runs of 255 that make 510 bytes
    // for a buffer of 300.
    const bytes bad[] = {{0x80}, {'a', 0x80, 0x05}, {0x80, 0xFF, 'x', 0x80, 0xFF, 'y'}};
    for (auto& b : bad) EXPECT_EQ(srv_unpack(b.data(), int(b.size()), out, 300), -1);
}

TEST_F(SrvClient, HandshakeAndFirstCallSettleRemoteMode) {
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_OPEN) rp.result = 5;
        return true;
    });
    scoped_env env("TVXSERVER", server.host().c_str());
    scoped_env root("TALVEX", "/opt/tvx");
    // -1 is the undecided state: the first driver call tries to connect, and only then is the mode
    // 1 for remote or 0 for local.
    ASSERT_EQ(remote_mode, -1);
    EXPECT_EQ(io_text(IO_OPEN, IOF_CREATE, 0, const_cast<char*>("/data/x.txt"), 80, nullptr, 0, nullptr, 0), 5);
    EXPECT_EQ(remote_mode, 1);
    EXPECT_EQ(std::string(srv_slot_host(0)), server.host());
    // The handshake and the call leave no signal-protected section behind.
    EXPECT_FALSE(sig_held());

    auto hs = server.handshakes();
    ASSERT_EQ(hs.size(), 1u);
    // 6996 marks the process's main connection; further servers get 6997.
    EXPECT_EQ(hs[0].word, 6996);
    std::string user = srv_user_name();
    EXPECT_EQ(hs[0].user, user.empty() ? "guest" : user);
    EXPECT_EQ(hs[0].product, "talvex");
    char host[256];
    ASSERT_EQ(local_host_name(host, sizeof host), 0);
    EXPECT_EQ(hs[0].host, host);
    EXPECT_EQ(hs[0].host.find('.'), std::string::npos);

    auto rq = server.requests(2);
    ASSERT_EQ(rq.size(), 2u);
    // The level check offers capability bits 0 and 1.
    EXPECT_EQ(rq[0].op, IO_SERVER_LEVEL);
    EXPECT_EQ(rq[0].word, 3);
    EXPECT_EQ(rq[0].length, 0);
    EXPECT_EQ(rq[1].op, IO_OPEN);
    EXPECT_EQ(rq[1].word, IOF_CREATE);
    // Driver letter, record length, size of the key description (none here), length of the path,
    // then the path without a terminator.
    EXPECT_EQ(rq[1].payload, w16('T') + w16(80) + w16(0) + w16(11) + text_bytes("/data/x.txt"));

    // Later calls go straight to the server.
    EXPECT_EQ(io_text(IO_CLOSE, 0, 5, nullptr, 80, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(server.requests(3).back().op, IO_CLOSE);
    EXPECT_EQ(server.handshakes().size(), 1u);

    // A call with the local bit stays local even in remote mode.
    temp_dir dir;
    std::string local = (dir.path() / "local.txt").string();
    // Each call on this file carries the local bit; without it the call would go to the server, as
    // the close above did.
    int fd = io_text(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, local.data(), 80, nullptr, 0, nullptr, 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(io_text(IO_WRITE, IOF_LOCAL, fd, const_cast<char*>("here"), 4, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(io_text(IO_CLOSE, IOF_LOCAL, fd, nullptr, 4, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(read_file(local), "here\r\n");
    // Level check, open and close: the local calls sent nothing.
    EXPECT_EQ(server.requests().size(), 3u);
}

// The request bytes of each operation, and how replies come back into the caller's buffers.
TEST_F(SrvClient, RequestBytesOfEachOperation) {
    // The key number selects the answer: the reads among the steps below use key 1 and get an
    // empty reply, while the reply checks further down read with key 0 and get a position block
    // and a record.
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_TEMP_NAME) rp.payload = text_bytes("/tmp/tvxAB12") + bytes{0};
        if (rq.op == IO_READ && rq.key_no == 0) {
            // A position block of 18 bytes numbered 1 to 18 goes ahead of the record, so its first
            // and last byte can be checked.
            for (int i = 1; i <= 18; i++) rp.payload.push_back(uint8_t(i));
            rp.payload = rp.payload + text_bytes("record-bytes");
            rp.pack = true;
        }
        if (rq.op == IO_INFO && rq.key_no == 0) rp.payload = w16(0) + w16(12) + w16(0) + w16(0) + w16(77);
        if (rq.op == IO_INFO && rq.key_no == 1) rp.payload = w16(1) + w16(1) + w16(2) + w16(4) + w16(0x80);
        if (rq.op == IO_INFO && rq.key_no == -1) {
            rp.payload = w16(1) + w16(2) + w16(3);
            be32(rp.payload, 100);
            be32(rp.payload, 200);
            rp.payload = rp.payload + text_bytes("status-text-14");
        }
        if (rq.op == IO_WRITE) rp.payload = bytes(PB_SIZE, 0x42);
        return true;
    });
    scoped_env env("TVXSERVER", server.host().c_str());
    scoped_env root("TALVEX", "/opt/tvx");

    // The fields lie at offsets 0, 4 and 6 in a record of 12 bytes.
    dict_layout_field fields[] = {{"a", 4, 'A', 1, 0, 0}, {"b", 2, 'A', 1, 0, 0}, {"c", 6, 'A', 1, 0, 0}};
    desc_image built('S', fields, 3);
    image_with_lists img_lists(built.p);
    struct {
        unsigned char* p;
    } img{img_lists.base()};
    // The global points at this image during the test and is put back at the end, as the image
    // goes with the test.
    const unsigned char* saved = op_table_base;
    op_table_base = img.p;
    int list_b = img_lists.list({fields[1].desc_offset, fields[2].desc_offset});  // b, then c

    keydesc key{};
    // Part 1 is all of a, part 2 the first three bytes of c, so the values taken from rec are ABCD
    // and UVW.
    key.k_flags = 0;
    key.k_nparts = 2;
    key.k_part[0] = {0, 4, 0};
    key.k_part[1] = {6, 3, 0};
    char rec[] = "ABCDxyUVWXYZ";
    char path[] = "/data/items";

    struct step {
        const char* what;
        int op, flags, key_no, field_list;
        void* buffer;
        int length;
        int word;       // expected header word
        bytes payload;  // expected payload (unpacked)
    };
    // The field map: its size in bytes, then offset and length of each field, closed by a pair of
    // zeros. b is 4,2 and c is 6,6, which with the end makes three pairs, or 12 bytes. The
    // position and rewrite steps without a field list send a size of 0 in its place.
    bytes map_bc = w16(12) + w16(4) + w16(2) + w16(6) + w16(6) + w16(0) + w16(0);
    // In the open, 16 is the size of the key description: flags and part count take 4 bytes, two
    // parts of three words 12. A keyed read sends the key values, a read next does not need them.
    // A rewrite of fields sends only b and c, joined as xyUVWXYZ.
    std::vector<step> steps = {
        {"open with keys", IO_OPEN, 0, 1, 0, path, 12, 0,
         w16('S') + w16(12) + w16(16) + w16(11) + w16(0) + w16(2) + w16(0) + w16(4) + w16(0) + w16(6) + w16(3) + w16(0) +
             text_bytes(path)},
        {"keyed position", IO_POSITION, 0, 1, 0, rec, 12, 0, w16(0) + text_bytes("ABCD") + text_bytes("UVW")},
        {"read next sends nothing", IO_READ, IOF_NEXT, 1, 0, rec, 12, IOF_NEXT, {}},
        {"keyed read with fields", IO_READ, IOF_LOCK, 1, list_b, rec, 12, IOF_LOCK,
         map_bc + text_bytes("ABCD") + text_bytes("UVW")},
        {"read next with fields", IO_READ, IOF_NEXT, 1, list_b, rec, 12, IOF_NEXT, map_bc},
        {"write", IO_WRITE, 0, 0, 0, rec, 12, 0, text_bytes(rec)},
        {"rewrite of fields", IO_REWRITE, IOF_LOCKS, 1, list_b, rec, 12, IOF_LOCKS, map_bc + text_bytes("xyUVWXYZ")},
        {"rewrite of the record", IO_REWRITE, 0, 1, 0, rec, 12, 0, w16(0) + text_bytes(rec)},
        {"before image", IO_BEFORE_IMAGE, 0, 0, list_b, rec, 12, 0, map_bc},
        {"erase carries the letter", IO_ERASE, 0, 0, 0, path, 0, 'S', text_bytes(path) + bytes{0}},
        {"exists carries the letter", IO_EXISTS, 0, 0, 0, path, 0, 'S', text_bytes(path) + bytes{0}},
        {"restore position", IO_RESTORE_POS, 0, 0, 0, nullptr, 12, 0, bytes(PB_SIZE, 0x42)},
        {"delete", IO_DELETE, 0, 0, 0, nullptr, 12, 0, {}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        size_t before = server.requests().size();
        // Set just before the call, since replies to earlier steps may have changed the block.
        if (s.op == IO_RESTORE_POS) memset(pos_block, 0x42, sizeof pos_block);
        // Bit 28 is added to the flags of each call, yet the expected header words lack it: it
        // must not reach the wire.
        int r = io_seq(s.op, s.flags | (1 << 28), 3, s.buffer, s.length, &key, s.key_no, img.p, s.field_list);
        EXPECT_EQ(r, 0);
        auto rq = server.requests(before + 1);
        // A step that sent nothing must stop here, or back() would give the request of the step
        // before.
        ASSERT_GT(rq.size(), before);
        const wire_request& got = rq.back();
        EXPECT_EQ(got.op, s.op);
        EXPECT_EQ(got.handle, 3);
        EXPECT_EQ(got.word, s.word);
        EXPECT_EQ(got.key_no, s.key_no);
        EXPECT_EQ(got.payload, s.payload);
        // A negative length marks a packed payload and gives its packed size; got.payload is
        // compared unpacked in both cases.
        if (got.length < 0) {
            EXPECT_EQ(-got.length, int(got.packed.size()));
        } else {
            EXPECT_EQ(got.length, int(s.payload.size()));
        }
    }

    // Replies: a read fills the position block and the record, info the info block, a temporary
    // name the buffer; a write returns the position block.
    char buf[12];
    // Cleared so that the 1 and the 18 below can only come from the reply.
    memset(pos_block, 0, sizeof pos_block);
    ASSERT_EQ(io_seq(IO_READ, IOF_FIRST, 3, buf, 12, nullptr, 0, img.p, 0), 0);
    EXPECT_EQ(std::string(buf, 12), "record-bytes");
    EXPECT_EQ(pos_block[0], 1);
    EXPECT_EQ(pos_block[PB_SIZE - 1], PB_SIZE);
    dict_info info{};
    // The key number chooses what info returns: 0 the data of the file, 1 a key description, -1
    // the file status. The buffer passed must be of the matching type.
    ASSERT_EQ(io_seq(IO_INFO, 0, 3, &info, 12, nullptr, 0, img.p, 0), 0);
    EXPECT_EQ(info.recsize, 12);
    EXPECT_EQ(info.nrecords, 77);
    keydesc got_key{};
    ASSERT_EQ(io_seq(IO_INFO, 0, 3, &got_key, 12, nullptr, 1, img.p, 0), 0);
    EXPECT_EQ(got_key.k_flags, 1);
    EXPECT_EQ(got_key.k_nparts, 1);
    EXPECT_EQ(got_key.k_part[0].kp_start, 2);
    EXPECT_EQ(got_key.k_part[0].kp_leng, 4);
    EXPECT_EQ(got_key.k_part[0].kp_type, 0x80);
    srv_file_status st{};
    ASSERT_EQ(io_seq(IO_INFO, 0, 3, &st, 12, nullptr, -1, img.p, 0), 0);
    EXPECT_EQ(st.word[0], 1);
    EXPECT_EQ(st.word[2], 3);
    EXPECT_EQ(st.size, 200);  // the second 32-bit value
    EXPECT_EQ(st.time, 100);  // the first
    EXPECT_EQ(std::string(st.text, 14), "status-text-14");
    char name[64] = {};
    ASSERT_EQ(io_seq(IO_TEMP_NAME, 0, 0, name, sizeof name, nullptr, 0, img.p, 0), 0);
    EXPECT_STREQ(name, "/tmp/tvxAB12");
    EXPECT_EQ(server.requests().back().word, 'S');

    // Operations that never travel, and a record longer than a request holds.
    size_t sent = server.requests().size();
    // Refused in the client with nothing sent; the request count at the end shows it for these and
    // for the oversized write.
    for (int op : {5, 6, 29, 30}) {
        EXPECT_EQ(io_seq(op, 0, 3, buf, 12, nullptr, 0, img.p, 0), -1);
        EXPECT_EQ(iserrno, ISE_BAD_ARG);
    }
    std::vector<char> huge(5000, 'h');
    EXPECT_EQ(io_seq(IO_WRITE, 0, 3, huge.data(), 5000, nullptr, 0, img.p, 0), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    EXPECT_EQ(server.requests().size(), sent);
    op_table_base = saved;
}

TEST_F(SrvClient, PathLayerSeesTheServerDirectory) {
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_SERVER_ID) {
            bytes text = text_bytes("/srv/work");
            // The reply is a word and then a text field of fixed width, padded with zeros to 60
            // bytes.
            text.resize(60, 0);
            rp.payload = w16(7) + text;
        }
        return true;
    });
    scoped_env env("TVXSERVER", server.host().c_str());
    EXPECT_FALSE(srv_remote_mode);
    ASSERT_EQ(srv_connect(nullptr), 0);
    EXPECT_FALSE(sig_held());  // a handshake made outside srv_call releases what it held
    EXPECT_TRUE(srv_remote_mode);
    srv_getcwd();
    EXPECT_EQ(srv_dir_value, 7);
    EXPECT_STREQ(srv_dir_text(), "/srv/work");
    srv_reset();
    EXPECT_FALSE(srv_remote_mode);
}

TEST_F(SrvClient, QuotedFilesTravelAsLinesWithLetterE) {
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_READ) rp.payload = bytes(18, 0) + text_bytes("\"Nut\",3") + bytes{0};
        return true;
    });
    scoped_env env("TVXSERVER", server.host().c_str());
    // A two-byte number after five letters: the record is 7 bytes.
    dict_layout_field fields[] = {{"name", 5, 'A', 1, 0, 0}, {"qty", 0x2000 | (4 << 5), 'N', 1, 0, 0}};
    desc_image img('P', fields, 2);
    const unsigned char* saved = op_table_base;
    op_table_base = img.p;
    cur_obj_desc = img.p;

    EXPECT_EQ(io_text_p(IO_OPEN, 0, 0, const_cast<char*>("/d/q.csv"), 7, nullptr, 0, img.p, 0), 0);
    // The P driver opens the file on the server as E: whole lines travel, and quoting stays with
    // the client.
    EXPECT_EQ(server.requests(2).back().payload, w16('E') + w16(7) + w16(0) + w16(8) + text_bytes("/d/q.csv"));
    unsigned char rec[7] = {'B', 'o', 'l', 't', ' ', 0, 12};
    EXPECT_EQ(io_text_p(IO_WRITE, 0, 0, rec, 7, nullptr, 0, img.p, 0), 0);
    // The blank that pads Bolt to 5 is dropped, and the bytes 0, 12 become the digits 12.
    EXPECT_EQ(server.requests(3).back().payload, text_bytes("\"Bolt\",12"));
    unsigned char got[7];
    EXPECT_EQ(io_text_p(IO_READ, IOF_NEXT, 0, got, 7, nullptr, 0, img.p, 0), 0);
    // The way back pads: Nut gets two blanks, and 3 becomes the bytes 0, 3.
    EXPECT_EQ(bytes(got, got + 7), (bytes{'N', 'u', 't', ' ', ' ', 0, 3}));
    cur_obj_desc = nullptr;
    op_table_base = saved;
}

TEST_F(SrvClient, FinishRunsOnBothSidesAndDropsOtherServers) {
    fake_server main_server, other;
    scoped_env env("TVXSERVER", main_server.host().c_str());
    scoped_env root("TALVEX", "/opt/tvx");
    ASSERT_EQ(srv_connect(nullptr), 0);
    EXPECT_EQ(remote_mode, 1);
    // A second server named by a file name gets slot 1 and the second handshake word.
    int slot = -1;
    std::string name = other.host() + ":/data/f.txt";
    // Resolving the name connects to the host as a side effect, which is why the other server has
    // already seen a handshake, and returns the path after the colon.
    const char* rest = srv_resolve_path(name.c_str(), &slot);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "/data/f.txt");
    EXPECT_EQ(slot, 1);
    ASSERT_EQ(other.handshakes().size(), 1u);
    EXPECT_EQ(other.handshakes()[0].word, 6997);
    // The same host again uses the same slot.
    EXPECT_NE(srv_resolve_path(name.c_str(), &slot), nullptr);
    EXPECT_EQ(slot, 1);

    // Op 15 through a driver: the server gets it with the letter, then it runs locally (where
    // the text driver refuses it), and the other server is disconnected.
    EXPECT_EQ(io_text(IO_FINISH, 0, 0, nullptr, 10, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    auto fin = main_server.with_op(IO_FINISH);
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0].word, 'T');
    EXPECT_EQ(other.requests(2).back().op, IO_DISCONNECT);
    // -1 is a closed slot; -2, in the tests below, is a broken one.
    EXPECT_EQ(srv_slot_socket(1), -1);
    EXPECT_GE(srv_slot_socket(0), 0);

    // The program's end sends op 15 of the database driver (letter I) on to the server, then
    // disconnects slot 0 as well.
    io_shutdown();
    EXPECT_EQ(srv_slot_socket(0), -1);
    // Four requests: level check, op 15 from the driver call, op 15 from the shutdown, disconnect.
    EXPECT_EQ(main_server.requests(4).back().op, IO_DISCONNECT);
}

TEST_F(SrvClient, LocalFileNamesAndPathMapping) {
    scoped_env none("TVXSERVER", nullptr);
    // A value no slot has, to show that the call leaves it alone for local names.
    int slot = -7;
    // A host is taken only when more than a single letter stands before the colon, with no slash
    // or backslash in it. So drive letters, an empty host and a colon later in the path all mean a
    // local file.
    for (const char* p : {"c:/data/x", "C:\\data\\x", ":x", "plain/name", "/srv/data/report:2024.T",
                          "data/report:2024.T", "..\\data\\report:2024.T"}) {
        EXPECT_EQ(srv_resolve_path(p, &slot), nullptr) << p;
    }
    EXPECT_EQ(slot, -7);
    // With TVXSERVER unset the mode is settled as local, so srv_reset is needed before the server
    // below can be used.
    EXPECT_EQ(remote_mode, 0);
    EXPECT_EQ(srv_slot_socket(0), -1);

    // A path under the install root is given the server's root.
    fake_server server([](const wire_request& rq, wire_reply& rp) {
        // The server's root ends in '/' and must still join with lib/a without a doubled one.
        if (rq.op == IO_SERVER_VAR) rp.payload = text_bytes("/srv/tvx/") + bytes{0};
        return true;
    });
    srv_reset();
    scoped_env env("TVXSERVER", server.host().c_str());
    scoped_env root("TALVEX", "/opt/tvx");
    ASSERT_EQ(srv_connect(nullptr), 0);
    EXPECT_EQ(io_seq(IO_ERASE, 0, 0, const_cast<char*>("/opt/tvx\\lib\\a"), 0, nullptr, 0, nullptr, 0), 0);
    auto rq = server.requests(3);
    ASSERT_EQ(rq.size(), 3u);
    EXPECT_EQ(rq[1].op, IO_SERVER_VAR);
    EXPECT_EQ(rq[1].payload, text_bytes("TALVEX") + bytes{0});
    EXPECT_EQ(rq[2].op, IO_ERASE);
    EXPECT_EQ(rq[2].word, 'S');
    EXPECT_EQ(rq[2].payload, text_bytes("/srv/tvx/lib/a") + bytes{0});
    // Outside the root (or a root that only shares a prefix) the path stays, with '/' only.
    char out[300];
    // A match needs a separator after the root: /opt/tvxother starts with /opt/tvx but is another
    // directory.
    srv_path_map(out, "/opt/tvxother\\f");
    EXPECT_STREQ(out, "/opt/tvxother/f");
}

// Replies that break the protocol's bounds are a read failure of the connection: reported,
// the slot broken, and nothing written beyond the caller's buffer.
TEST_F(SrvClient, MalformedRepliesAreRejected) {
    struct {
        const char* what;
        // Result, error, payload, then three switches. With the second one set the payload is the
        // whole reply, header included: result, error and length as three words. -60 announces 60
        // packed bytes, 20 runs of 3, that unpack to 20 times 255, or 5100; -13 covers 11 plain
        // bytes and a run without its byte.
        wire_reply reply;
    } cases[] = {
        {"header length beyond the work buffer", {0, 0, w16(0) + w16(0) + w16(5000), false, true, false}},
        {"record longer than the caller's buffer", {0, 0, bytes(18, 1) + bytes(40, 'r'), false, false, false}},
        {"packed run beyond the work buffer",
         {0, 0, w16(0) + w16(0) + w16(-60) + [] {
              bytes b;
              for (int i = 0; i < 20; i++) b = b + bytes{0x80, 0xFF, 'x'};
              return b;
          }(),
          false, true, false}},
        {"packed bytes cut inside a run", {0, 0, w16(0) + w16(0) + w16(-13) + bytes(11, 'a') + bytes{0x80, 0x05}, false, true, false}},
        {"position block cut short", {0, 0, bytes(5, 1), false, false, false}},
        {"connection closed inside the reply", {0, 0, bytes{0, 0, 0}, false, true, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A broken slot stays broken, so each case starts from a reset client and cleared hooks.
        srv_reset();
        reset_hooks();
        wire_reply reply = c.reply;
        fake_server server([&](const wire_request& rq, wire_reply& rp) {
            // Other calls keep the default reply; otherwise the connection would already fail at
            // the level check.
            if (rq.op == IO_READ) rp = reply;
            return true;
        });
        scoped_env env("TVXSERVER", server.host().c_str());
        ASSERT_EQ(srv_connect(nullptr), 0);
        // 12 bytes for the caller's buffer and 32 guard bytes that must keep 0xEE.
        unsigned char area[12 + 32];
        memset(area, 0xEE, sizeof area);
        // The driver does not return an error here: the failure ends the program, which the test
        // sees as an exception.
        EXPECT_THROW(io_seq(IO_READ, IOF_NEXT, 1, area, 12, nullptr, 0, nullptr, 0), tidy_up_exit);
        EXPECT_EQ(hooks_seen.io_operation, "SERVER READ");
        EXPECT_EQ(std::string(file_error_report(hooks_seen.io_status)).rfind("System error ", 0), 0u)
            << file_error_report(hooks_seen.io_status);
        EXPECT_FALSE(sig_held());
        EXPECT_EQ(srv_slot_socket(0), -2);
        for (size_t i = 12; i < sizeof area; i++) ASSERT_EQ(area[i], 0xEE) << i;
        // A broken slot is not retried.
        EXPECT_EQ(srv_call('S', IO_READ, 0, 1, area, 12, nullptr, 0, nullptr, 0), -1);
    }
}

// Replies whose payload the call has no place for: a payload for a call that passed no buffer,
// and a text (working directory, variable, temporary name) that does not end inside the reply.
TEST_F(SrvClient, RepliesThatDoNotFitTheCallAreRejected) {
    struct {
        const char* what;
        int op, key_no;
        bool buffer;
        bytes payload;
    } cases[] = {
        {"payload for a close", IO_CLOSE, 0, false, text_bytes("stray")},
        {"record for a read without a buffer", IO_READ, 0, false, bytes(18, 1) + text_bytes("rec")},
        {"info without a buffer", IO_INFO, 0, false, w16(0) + w16(12) + w16(0) + w16(0) + w16(7)},
        {"working directory without its end", IO_GETCWD, 0, true, text_bytes("/srv/work")},
        {"variable value without its end", IO_SERVER_VAR, 0, true, text_bytes("/srv/tvx")},
        {"temporary name without its end", IO_TEMP_NAME, 0, true, text_bytes("/tmp/tvxAB12")},
        {"temporary name longer than the buffer", IO_TEMP_NAME, 0, true, bytes(20, 'n') + bytes{0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        srv_reset();
        reset_hooks();
        int op = c.op;
        bytes payload = c.payload;
        fake_server server([&](const wire_request& rq, wire_reply& rp) {
            if (rq.op == op) rp.payload = payload;
            return true;
        });
        scoped_env env("TVXSERVER", server.host().c_str());
        ASSERT_EQ(srv_connect(nullptr), 0);
        unsigned char area[16 + 32];
        memset(area, 0xEE, sizeof area);
        // The same buffer carries the variable's name out and its value back, so it must start
        // with a terminated name; 7 counts the terminator.
        memcpy(area, "TALVEX", 7);
        // The length 16 is what the temporary name of 20 characters exceeds; the other texts would
        // fit and fail for want of a terminator.
        EXPECT_THROW(srv_call('S', c.op, 0, 1, c.buffer ? area : nullptr, 16, nullptr, c.key_no, nullptr, 0),
                     tidy_up_exit);
        EXPECT_EQ(hooks_seen.io_operation, "SERVER READ");
        EXPECT_FALSE(sig_held());
        EXPECT_EQ(srv_slot_socket(0), -2);
        for (size_t i = 16; i < sizeof area; i++) ASSERT_EQ(area[i], 0xEE) << i;
    }
}

// A clock that moves a second on at every reading, so that the timed waits between
// connection attempts pass without real waiting.
uint64_t fake_now = 0;
// Readings go 1000, 2000, 3000 and on, in milliseconds, whatever time really passes.
uint64_t advancing_clock() { return fake_now += 1000; }

TEST_F(SrvClient, ConnectionFailuresAreReported) {
    set_clock(advancing_clock);
    struct restore_clock {
        // A destructor puts the clock back even when an ASSERT leaves the test early.
        ~restore_clock() { set_clock(nullptr); }
    } restore;
    // Nothing listens on this address: every attempt is refused.
    {
        scoped_env env("TVXSERVER", "127.0.0.254");
        EXPECT_THROW(srv_connect(nullptr), tidy_up_exit);
        EXPECT_EQ(hooks_seen.io_operation, "SERVER 127.0.0.254 CONNECTION (connect)");
        // The report names the system's error, not the file status of the same number.
        EXPECT_EQ(file_error_report(hooks_seen.io_status),
                  "System error " + std::to_string(ECONNREFUSED) + " - " + std::strerror(ECONNREFUSED));
        // A failed connection leaves the mode local but marks the slot broken, whereas an unset
        // TVXSERVER leaves the slot at -1.
        EXPECT_EQ(remote_mode, 0);
        EXPECT_EQ(srv_slot_socket(0), -2);
    }
    struct {
        const char* what;
        // The fake server's answers to the handshake and to the level check. 3 is all the client
        // offers; 3 | 4 is 7, whose bit 2 makes the client give up and send a disconnect.
        int status, level;
        const char* dir;
        const char* step;
        bool disconnects;
    } cases[] = {
        {"refused user", 7, 3, "", "user validation", false},
        {"level with bits beyond the client's", 0, 3 | 4, "", "CHECK SERVER LEVEL", true},
        {"negative level answer", 0, -1, "", "CHECK SERVER LEVEL", false},
        {"starting directory refused", 0, 3, "/no/such", "CHDIR", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        srv_reset();
        reset_hooks();
        fake_server server(
            [](const wire_request& rq, wire_reply& rp) {
                if (rq.op == IO_CHDIR) rp.result = -1;
                return true;
            },
            c.status, c.level);
        // A starting directory follows the host after a colon and is sent as a change of
        // directory.
        std::string text = server.host() + (*c.dir ? std::string(":") + c.dir : "");
        scoped_env env("TVXSERVER", text.c_str());
        EXPECT_THROW(srv_connect(nullptr), tidy_up_exit);
        EXPECT_EQ(hooks_seen.io_operation, "SERVER " + server.host() + " CONNECTION (" + c.step + ")");
        EXPECT_FALSE(sig_held());
        EXPECT_EQ(srv_slot_socket(0), -2);
        EXPECT_EQ(remote_mode, 0);
        if (c.status) {
            EXPECT_EQ(iserrno, c.status);
        }
        if (*c.dir) {
            EXPECT_EQ(server.with_op(IO_CHDIR).at(0).payload, text_bytes(c.dir) + bytes{0});
        }
        if (c.disconnects) {
            EXPECT_EQ(server.requests(2).back().op, IO_DISCONNECT);
        }
        // -1 has bit 2 set as well, so the expectation asks for a positive level first; 7 is the
        // one level here that gives 1.
        EXPECT_EQ(srv_local_db(), c.level > 0 && (c.level & 4) ? 1 : 0);
    }
    // Unset TVXSERVER is no error that is reported.
    srv_reset();
    reset_hooks();
    scoped_env none("TVXSERVER", "");
    // Comes back as -1 with no exception and no hook call, and the mode is settled as local.
    EXPECT_EQ(srv_connect(nullptr), -1);
    EXPECT_EQ(iserrno, SRV_NO_SERVER);
    EXPECT_EQ(remote_mode, 0);
    EXPECT_EQ(hooks_seen.io_operation, "");
}

TEST_F(SrvClient, TransactionsOverEveryServer) {
    fake_server first, second([](const wire_request& rq, wire_reply& rp) {
        if (rq.op == IO_BEGIN) {
            rp.result = -1;
            rp.err = 55;
        }
        return true;
    });
    scoped_env none("TVXSERVER", nullptr);
    int a = -1, b = -1;
    // Resolving connects, so the order of these two calls gives the slots, and begin goes to slot
    // 0 before slot 1.
    ASSERT_NE(srv_resolve_path((first.host() + ":/x").c_str(), &a), nullptr);
    ASSERT_NE(srv_resolve_path((second.host() + ":/y").c_str(), &b), nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(first.handshakes().at(0).word, 6997);  // not the process's main connection
    // The second begin fails: the first is rolled back, and the failure is returned.
    EXPECT_EQ(srv_begin_all(), -1);
    // The rollback sent after the failure must not overwrite the error of the begin.
    EXPECT_EQ(iserrno, 55);
    auto ops = first.requests(3);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].op, IO_BEGIN);
    EXPECT_EQ(ops[2].op, IO_ROLLBACK);
    // Commit goes to both connected servers, even though the failed begin left no transaction
    // open.
    EXPECT_EQ(srv_commit_all(), 0);
    EXPECT_EQ(first.requests(4).back().op, IO_COMMIT);
    // The second server's requests are the level check, the refused begin and this commit; the
    // rollback went to the first only.
    EXPECT_EQ(second.requests(3).back().op, IO_COMMIT);
}

}  // namespace
