// Transactions on SQLite when the disk fills: a COMMIT that fails leaves nothing of its
// transaction, and the transactions after it begin, roll back and commit as they should. The
// disk is a small tmpfs mounted for the test where the test may mount one; elsewhere writes
// fail with SQLITE_FULL through a file-system shim put in front of SQLite's own.
#include "platform/db/db.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the shim: every write answers SQLITE_FULL while the disk is "full" ----

bool shim_full = false;
sqlite3_vfs* real_vfs = nullptr;
sqlite3_vfs shim_vfs;

struct shim_file {
    sqlite3_file base;
    sqlite3_file* real;  // the real file, right behind this struct
};
sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<shim_file*>(f)->real; }

int shim_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int shim_read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); }
int shim_write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    if (shim_full) return SQLITE_FULL;
    return real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); }
int shim_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int shim_size(sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); }
int shim_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int shim_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int shim_reserved(sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); }
int shim_control(sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); }
int shim_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int shim_caps(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int shim_shm_map(sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
    return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
}
int shim_shm_lock(sqlite3_file* f, int o, int n, int flags) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, flags); }
void shim_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int shim_shm_unmap(sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); }

const sqlite3_io_methods shim_methods = {
    2,           shim_close,   shim_read,    shim_write,     shim_truncate,    shim_sync,
    shim_size,   shim_lock,    shim_unlock,  shim_reserved,  shim_control,     shim_sector,
    shim_caps,   shim_shm_map, shim_shm_lock, shim_shm_barrier, shim_shm_unmap, nullptr,
    nullptr,
};

int shim_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    shim_file* s = reinterpret_cast<shim_file*>(f);
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    s->base.pMethods = nullptr;
    int rc = real_vfs->xOpen(real_vfs, name, s->real, flags, out);
    if (rc == SQLITE_OK && s->real->pMethods) s->base.pMethods = &shim_methods;
    return rc;
}

// Puts the shim in front of SQLite's default file system (the library the sessions load):
// false when the library cannot be reached.
bool install_shim() {
    static bool done = [] {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        auto find = reinterpret_cast<decltype(&sqlite3_vfs_find)>(dlsym(lib, "sqlite3_vfs_find"));
        auto reg = reinterpret_cast<decltype(&sqlite3_vfs_register)>(dlsym(lib, "sqlite3_vfs_register"));
        if (!find || !reg || !(real_vfs = find(nullptr))) return false;
        shim_vfs = *real_vfs;
        shim_vfs.zName = "tvx-full-disk";
        shim_vfs.szOsFile = static_cast<int>(sizeof(shim_file)) + real_vfs->szOsFile;
        shim_vfs.xOpen = shim_open;
        return reg(&shim_vfs, 1) == SQLITE_OK;
    }();
    return done;
}

// ---- the disk: a small tmpfs filled up by a file, or the shim ----

class small_disk {
public:
    // A tmpfs when tmpfs is set (where one can be mounted), else the shim.
    small_disk(const std::string& dir, bool tmpfs) : dir_(dir) {
        if (tmpfs)
            mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0700") == 0;
        else
            shim_ = install_shim();
    }
    ~small_disk() {
        shim_full = false;
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    bool ready() const { return mounted_ || shim_; }

    // Takes every free byte (the shim: refuses every write).
    void fill() {
        if (!mounted_) {
            shim_full = true;
            return;
        }
        int fd = open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        std::vector<char> block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
    }
    void free_space() {
        shim_full = false;
        if (mounted_) unlink((dir_ + "/filler").c_str());
    }

private:
    std::string dir_;
    bool mounted_ = false, shim_ = false;
};

int run(db_session& s, const std::string& sql) {
    db_cursor c;
    if (int e = s.open(c)) return e;
    c.parse(sql);
    return c.execute();
}

// The batch's rows: keys from..from+9, each with a text of some kilobytes (so that the commit
// must take new room on the disk).
int insert_batch(db_session& s, int from) {
    std::string text(3000, static_cast<char>('a' + from % 26));
    for (int k = from; k < from + 10; ++k)
        if (int e = run(s, "insert into t values (" + std::to_string(k) + ", '" + text + "')")) return e;
    return 0;
}

// Keys in the table, as read by a session of its own.
std::vector<int> keys(const std::string& connect, const db_options& o) {
    db_session s;
    std::vector<int> out;
    if (s.logon(connect, o) != 0) return out;
    db_cursor c;
    s.open(c);
    c.parse("select k from t order by k");
    int32_t k = 0;
    int16_t ind = 0;
    c.define(1, &k, 4, DBT_INTEGER, &ind, 0, 0);
    if (c.exec_fetch(1) != 0) return out;
    do out.push_back(k);
    while (c.fetch(1) == 0);
    return out;
}

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int k = from; k <= to; ++k) v.push_back(k);
    return v;
}

}  // namespace

// A commit on a full disk fails and rolls its transaction back; a batch rolled back after it
// leaves nothing; a batch committed after it stays, and nothing else does.
class full_disk : public ::testing::TestWithParam<bool> {};

TEST_P(full_disk, a_failed_commit_rolls_back_and_later_transactions_behave) {
    temp_dir dir;
    std::string data = dir.str() + "/data";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    small_disk disk(data, GetParam());
    if (!disk.ready()) GTEST_SKIP() << (GetParam() ? "no tmpfs can be mounted here" : "no file-system shim");
    db_options o;
    o.data_dir = data;
    const std::string connect = "@fulldisk";
    {
        db_session s;
        ASSERT_EQ(s.logon(connect, o), 0) << s.message();
        ASSERT_EQ(run(s, "create table t (k number(6,0), v varchar2(4000))"), 0) << s.message();
        ASSERT_EQ(run(s, "insert into t values (1, 'first')"), 0) << s.message();

        // the batch whose commit meets the full disk: as the file layer commits, the commit
        // and then automatic commit on again
        disk.fill();
        ASSERT_EQ(s.autocommit(false), 0);
        int inserted = insert_batch(s, 100);
        int committed = inserted ? inserted : s.commit();
        EXPECT_NE(committed, 0) << "the commit on a full disk succeeded";
        s.autocommit(true);
        disk.free_space();

        // a batch rolled back
        ASSERT_EQ(s.autocommit(false), 0);
        EXPECT_EQ(insert_batch(s, 200), 0) << s.message();
        EXPECT_EQ(s.rollback(), 0) << s.message();
        EXPECT_EQ(s.autocommit(true), 0);

        // a batch committed
        ASSERT_EQ(s.autocommit(false), 0);
        EXPECT_EQ(insert_batch(s, 300), 0) << s.message();
        EXPECT_EQ(s.commit(), 0) << s.message();
        EXPECT_EQ(s.autocommit(true), 0);
    }
    std::vector<int> want{1};
    for (int k : range(300, 309)) want.push_back(k);
    EXPECT_EQ(keys(connect, o), want);
}

INSTANTIATE_TEST_SUITE_P(disks, full_disk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "tmpfs" : "injected"; });
