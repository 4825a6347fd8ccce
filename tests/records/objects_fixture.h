// A program level loaded from a hand-built operations table, for tests of the object layer.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "files/srv.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "records/memfile.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "tests/support/desc_builder.h"
#include "tests/support/support.h"

// An operations table mapped read-only, as the engine maps a table file: a write into it
// faults. Tests read it like the bytes it was loaded from.
class read_only_table {
public:
    read_only_table() = default;
    read_only_table(const read_only_table&) = delete;
    read_only_table& operator=(const read_only_table&) = delete;
    ~read_only_table() { release(); }

    void assign(const std::vector<unsigned char>& bytes) {
        release();
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        mapped_ = (bytes.size() + page) / page * page;
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            mapped_ = 0;
            ADD_FAILURE() << "cannot map the table";
            return;
        }
        std::memcpy(p, bytes.data(), bytes.size());
        mprotect(p, mapped_, PROT_READ);
        p_ = static_cast<unsigned char*>(p);
        n_ = bytes.size();
    }
    // The engine's table base is a plain byte pointer; the pages refuse writes.
    unsigned char* data() const { return p_; }
    const unsigned char* begin() const { return p_; }
    const unsigned char* end() const { return p_ + n_; }
    size_t size() const { return n_; }
    const unsigned char& operator[](size_t i) const { return p_[i]; }

private:
    void release() {
        if (p_) munmap(p_, mapped_);
        p_ = nullptr;
        n_ = mapped_ = 0;
    }
    unsigned char* p_ = nullptr;
    size_t n_ = 0, mapped_ = 0;
};

// One program level: its table image, data area and obj_info area, as the engine loads them
// (the table read-only, the data and obj_info areas writable).
struct test_level {
    read_only_table ops;
    std::vector<unsigned char> data;
    std::vector<obj_info> objects;
    prog_ctx ctx;

    void load(const desc_builder& b) {
        ops.assign(b.ops);
        data.assign(b.data_size, 0);
        objects.assign(b.object_count, obj_info{});
        for (uint32_t o = get_be24(ops.data() + OPH_OBJECTS); o; o = get_be24(ops.data() + o + OBJ_NEXT))
            objects[get_be16(ops.data() + o + OBJ_NUMBER)].state = get_be16(ops.data() + o + OBJ_FLAGS) | 0xC000u;
        ctx.ops = ops.data();
        ctx.data = data.data();
        ctx.objects = objects.data();
        ctx.object_count = b.object_count;
    }
};

class objects_test : public ::testing::Test {
protected:
    temp_dir dir;
    desc_builder b;
    test_level level;

    void SetUp() override {
        saved_first_ = first_level;
        saved_current_ = current_level;
        reset_hooks();
    }

    void TearDown() override {
        srv_db_locked = 0;
        if (loaded_) {
            txn_state = 0;
            for (prog_ctx* l = first_level; l; l = static_cast<prog_ctx*>(l->next)) {
                set_level(l);
                try {
                    close_level_objects(1);
                } catch (const tidy_up_exit&) {
                }
                memfile_close_all(1);
            }
        }
        level.ctx.next = nullptr;
        first_level = saved_first_;
        set_level(saved_current_);
        current_level = saved_current_;
    }

    // Makes the level built so far the first and current one.
    void load() {
        level.load(b);
        first_level = &level.ctx;
        set_level(&level.ctx);
        loaded_ = true;
    }

    unsigned char* obj(uint32_t offset) { return level.ops.data() + offset; }
    obj_info* info(uint32_t offset) { return obj_state(obj(offset)); }
    unsigned char* record(uint32_t offset) { return level.data.data() + b.record_at(offset); }
    unsigned char* value(const std::string& field) { return level.data.data() + b.value_at(field); }

    // Text of a field in a record (trailing blanks cut).
    std::string text_at(const unsigned char* rec, uint32_t o, const std::string& field, int n) {
        std::string s(reinterpret_cast<const char*>(rec) + b.member_offset(o, field), n);
        while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
        return s;
    }
    void set_text(unsigned char* rec, uint32_t o, const std::string& field, const std::string& v, int n) {
        std::memset(rec + b.member_offset(o, field), ' ', n);
        std::memcpy(rec + b.member_offset(o, field), v.data(), v.size());
    }

private:
    prog_ctx* saved_first_ = nullptr;
    prog_ctx* saved_current_ = nullptr;
    bool loaded_ = false;
};
