// Helpers of the dictionary tests: dictionaries made through the drivers with the rows a test
// gives, and the record layouts of the tables.
#pragma once

#include "files/dict.h"
#include "files/dict_tables.h"
#include "files/io.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "tests/files/rdbms_support.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct dict_obj_row {
    std::string name;
    int id = 0;
    int recsize = 0;
    std::string file;
    char type = 'I';
    char version = '4';
    char sep = ' ';
    char filler1 = ' ';
    int security = 0;
};
struct dict_fld_row {
    std::string name;
    int id = 0;
    int size_word = 0;
    int elem = -1;  // fld_size; -1: the size word's element size
    char type = 'A';
    int occurs = 1;
    std::string column;
    char subtype = 0;  // the second type letter
};
struct dict_member_row {
    int obj_id, fld_id, offset;
};
struct dict_key_row {
    int obj_id, index_no, flags;
    std::vector<std::pair<int, bool>> parts;  // field id, descending
};
struct dict_doc_row {
    int type, id, line_no;
    std::string text;
};

inline void put_text(unsigned char* at, const std::string& s, int n) {
    std::memset(at, 0, n);
    std::memcpy(at, s.data(), s.size() < size_t(n) ? s.size() : size_t(n));
}

// A record of len zero bytes with the 16-bit fields (offset, value) written in.
inline std::vector<unsigned char> record_with(size_t len, std::initializer_list<std::pair<int, int>> be16_fields) {
    std::vector<unsigned char> r(len, 0);
    for (auto [at, value] : be16_fields) put_be16(&r[at], value);
    return r;
}

inline std::vector<unsigned char> object_record(const dict_obj_row& o) {
    auto r = record_with(DICT_OBJECT_LEN, {{DO_ID, o.id}, {DO_RECSIZE, o.recsize}, {DO_SEC, o.security}});
    put_text(&r[DO_NAME], o.name, 30);
    put_text(&r[DO_FILE], o.file, 40);
    r[DO_VERSION] = o.version;
    r[DO_TYPE] = o.type;
    r[DO_SEP] = o.sep;
    r[DO_FILLER1] = o.filler1;
    return r;
}

inline std::vector<unsigned char> field_record(const dict_fld_row& f) {
    auto r = record_with(DICT_FIELD_BUF, {{DF_ID, f.id},
                                          {DF_SIZE, f.elem >= 0 ? f.elem : fld_size_bytes(uint16_t(f.size_word))},
                                          {DF_DESC, f.size_word},
                                          {DF_OCCURS, f.occurs}});
    put_text(&r[DF_NAME], f.name, 30);
    r[DF_TYPE] = f.type;
    r[DF_SUBTYPE] = f.subtype;
    put_text(&r[DF_COL_NAME], f.column, 16);
    return r;
}

inline std::vector<unsigned char> member_record(const dict_member_row& m) {
    return record_with(DICT_RECORD_LEN, {{DR_OBJ_ID, m.obj_id}, {DR_FLD_ID, m.fld_id}, {DR_OFFSET, m.offset}});
}

inline std::vector<unsigned char> key_record(const dict_key_row& k) {
    auto r = record_with(DICT_KEY_LEN, {{DK_OBJ_ID, k.obj_id},
                                        {DK_INDEX_NO, k.index_no},
                                        {DK_FLAGS, k.flags},
                                        {DK_NUM_FIELDS, int(k.parts.size())}});
    for (size_t i = 0; i < k.parts.size(); ++i) {
        put_be16(&r[DK_FLD_ID + 2 * i], k.parts[i].first);
        r[DK_DESC_FLAG + i] = k.parts[i].second ? 'Y' : 'N';
    }
    for (size_t i = k.parts.size(); i < 8; ++i) r[DK_DESC_FLAG + i] = 'N';
    return r;
}

inline std::vector<unsigned char> doc_record(const dict_doc_row& d) {
    auto r = record_with(DICT_DOC_LEN, {{DD_TYPE, d.type}, {DD_ID, d.id}, {DD_LINE_NO, d.line_no}});
    put_text(&r[DD_LINE], d.text, 80);
    return r;
}

// Creates table t of the dictionary at prefix through the drivers and writes the rows into it;
// 0, or the failing step's iserrno.
inline int write_dict_table(const std::string& prefix, int t, const std::vector<std::vector<unsigned char>>& rows) {
    std::string file = prefix + dict_tables[t].letters + "4";
    unsigned char* image = dict_table_image(t, file.c_str());
    int h = io_dispatch(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>(file.c_str()), 0, dict_table_keys(t),
                        dict_table_key_count(t), image);
    if (h < 0) return iserrno ? iserrno : -1;
    for (auto& r : rows)
        if (io_dispatch(IO_WRITE, IOF_LOCAL, h, const_cast<unsigned char*>(r.data()), dict_tables[t].length, nullptr,
                        0, image) != 0)
            return iserrno ? iserrno : -1;
    io_dispatch(IO_CLOSE, IOF_LOCAL, h, nullptr, 0, nullptr, 0, image);
    return 0;
}

// What a dictionary holds; make() creates its tables through the drivers (the documentation
// table only when with_doc, the relation and program tables only when with_relations) and
// writes the rows.
struct dict_content {
    std::vector<dict_obj_row> objects;
    std::vector<dict_fld_row> fields;
    std::vector<dict_member_row> members;
    std::vector<dict_key_row> keys;
    std::vector<dict_doc_row> docs;
    bool with_doc = true;
    bool with_relations = false;
    std::vector<int> skip;  // tables left out

    // Members of object obj: the fields with the ids, in order, one after the other from offset
    // 0; the record length they take.
    int add_members(int obj, const std::vector<int>& ids) {
        int offset = 0;
        for (int id : ids) {
            members.push_back({obj, id, offset});
            for (const dict_fld_row& f : fields)
                if (f.id == id) offset += fld_size_bytes(static_cast<uint16_t>(f.size_word));
        }
        return offset;
    }

    // 0, or the failing step's iserrno.
    int make(const std::string& prefix) const {
        for (int t = 0; t < DT_COUNT; ++t) {
            bool relation = t == DT_OBJ_REL || t == DT_PROG_REL || t == DT_PROG_OBJ;
            if ((relation && !with_relations) || (t == DT_DOC && !with_doc)) continue;
            if (std::find(skip.begin(), skip.end(), t) != skip.end()) continue;
            std::vector<std::vector<unsigned char>> rows;
            if (t == DT_OBJECT)
                for (auto& o : objects) rows.push_back(object_record(o));
            if (t == DT_FIELD)
                for (auto& f : fields) rows.push_back(field_record(f));
            if (t == DT_RECORD)
                for (auto& m : members) rows.push_back(member_record(m));
            if (t == DT_KEY)
                for (auto& k : keys) rows.push_back(key_record(k));
            if (t == DT_DOC)
                for (auto& d : docs) rows.push_back(doc_record(d));
            if (int rc = write_dict_table(prefix, t, rows)) return rc;
        }
        return 0;
    }
};

// Makes the dictionary as the files <root>/dict/d_ of the install root `root`, in the database
// its environment names, with the drivers started for it and stopped again; the prefix.
inline std::string make_dictionary_in(const std::string& root, const dict_content& content) {
    scoped_env talvex("TALVEX", root.c_str());
    install_root();
    rdbms_reset();
    std::filesystem::create_directories(root + "/dict");
    std::string prefix = root + "/dict/d_";
    int r = content.make(prefix);
    rdbms_reset();
    close_dictionaries();
    EXPECT_EQ(r, 0) << "the dictionary could not be made";
    return prefix;
}

inline std::string text_at(const unsigned char* p, int n) {
    int len = 0;
    while (len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// A fresh database per test (SQLite, or the private PostgreSQL server), no dictionary open.
class dict_engines : public rdbms_engines {
protected:
    scoped_env usr{"TVXUSRDICT", nullptr};
    scoped_env dist{"TVXDISTDICT", nullptr};
    scoped_env main_dict{"TVXDICT", nullptr};
    int saved_mask = dict_table_mask;

    void SetUp() override {
        rdbms_engines::SetUp();
        close_dictionaries();
        dict_quiet = 0;
    }
    void TearDown() override {
        close_dictionaries();
        dict_table_mask = saved_mask;
        rdbms_engines::TearDown();
    }
    // A prefix in its own directory (a schema of its own in the database).
    std::string prefix(const std::string& dir) const {
        std::filesystem::create_directories(root.path() / dir);
        return (root.path() / dir).string() + "/d_";
    }
};
