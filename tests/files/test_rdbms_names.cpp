// Names of tables and columns on both engines: a column name that holds SQL never reaches a
// statement as SQL, and names the engines would not take bare ('#', no schema) work.
#include "tests/files/rdbms_support.h"

namespace {

// A table of a key (k, 4-digit binary number) and a text (8 characters), the text field's name
// (and so its column) given.
struct named_table {
    std::string path;
    dict_layout_obj obj{"named", 'I', ' ', 0};
    dict_layout_field fields[2];
    dict_layout_key keys[1] = {{{{"k", 0}}, 0}};
    unsigned char* image = nullptr;
    named_table(const std::string& file, const char* text_field) : path(file) {
        fields[0] = {"k", fld_number_size(FLD_BINARY, 4, 0, true), 'N', 1, 0, 0};
        fields[1] = {text_field, 8, 'A', 1, 0, 0};
        image = make_obj_desc(path.c_str(), &obj, fields, 2, keys, 1);
    }
    ~named_table() { free(image); }
    named_table(const named_table&) = delete;
    named_table& operator=(const named_table&) = delete;

    int call(int op, int flags, int h, void* buf, int key_no = 0) {
        desc_base_scope base(image);
        return io_rdbms(op, flags | IOF_LOCAL, h, buf, obj.reclen, nullptr, key_no, image, 0);
    }
    std::vector<unsigned char> record(int k, const std::string& text) const {
        std::vector<unsigned char> r(obj.reclen + 1, ' ');
        double v = k;
        num_pack(&v, fields[0].size, r.data() + fields[0].rec_offset);
        std::memcpy(r.data() + fields[1].rec_offset, text.data(), std::min<size_t>(text.size(), 8));
        return r;
    }
    std::string text_of(const std::vector<unsigned char>& r) const {
        std::string s(reinterpret_cast<const char*>(r.data() + fields[1].rec_offset), 8);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

class rdbms_names : public rdbms_engines {
protected:
    // Runs a statement through a second session: 0 or the error.
    int exec(const std::string& sql) {
        db_session s;
        if (int e = s.logon(other_connect, other_options)) return e;
        db_cursor c;
        if (int e = s.open(c)) return e;
        if (int e = c.parse(sql)) return e;
        return c.execute();
    }
    // Writes (k, text) rows, reads them back by key, rewrites the first and deletes the last:
    // the texts read, or the first failure.
    std::string round_trip(named_table& t) {
        int h = t.call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>(t.path.c_str()));
        if (h < 0) return "create failed " + std::to_string(iserrno);
        std::string out;
        for (int k = 1; k <= 3; ++k) {
            auto r = t.record(k, "row" + std::to_string(k));
            if (t.call(IO_WRITE, 0, h, r.data()) != 0) return "write failed " + std::to_string(iserrno);
        }
        auto r = t.record(1, "");
        if (t.call(IO_READ, IOF_FIRST, h, r.data(), 1) != 0) return "read failed " + std::to_string(iserrno);
        r = t.record(1, "new1");
        if (t.call(IO_REWRITE, 0, h, r.data()) != 0) return "rewrite failed " + std::to_string(iserrno);
        r = t.record(3, "");
        if (t.call(IO_READ, IOF_LAST, h, r.data(), 1) != 0 || t.call(IO_DELETE, 0, h, r.data()) != 0)
            return "delete failed " + std::to_string(iserrno);
        for (int rc = t.call(IO_READ, IOF_FIRST, h, r.data(), 1); rc == 0;
             rc = t.call(IO_READ, IOF_NEXT, h, r.data(), 1))
            out += (out.empty() ? "" : " ") + t.text_of(r);
        t.call(IO_CLOSE, 0, h, nullptr);
        return out;
    }
};

TEST_P(rdbms_names, a_column_name_holding_sql_is_only_a_name) {
    // A table made elsewhere, read by a description whose column name holds SQL: the read
    // fails on the unknown column instead of answering the text the name selects.
    ASSERT_EQ(exec("create table stock.other (k number(4,0), name varchar2(8))"), 0);
    ASSERT_EQ(exec("insert into stock.other values (7, 'real')"), 0);
    named_table other("/data/stock/other", "(select 'pwned')");
    int h = other.call(IO_OPEN, 0, 0, const_cast<char*>(other.path.c_str()));
    std::string got;
    if (h >= 0) {
        auto r = other.record(0, "");
        if (other.call(IO_READ, IOF_FIRST, h, r.data(), 1) == 0) got = other.text_of(r);
        other.call(IO_CLOSE, 0, h, nullptr);
    }
    EXPECT_NE(got, "pwned");
    EXPECT_EQ(got, "");

    // Made and used through the same description: the column is the name's letters.
    named_table own("/data/stock/items", "(select 'pwned')");
    EXPECT_EQ(round_trip(own), "new1 row2");
    std::string table = pg() ? "stock.items" : "\"stock.items\"";
    EXPECT_EQ(exec("select selectpwned from " + table), 0) << "the column of that name";
}

TEST_P(rdbms_names, names_with_hash_and_tables_without_a_schema_work) {
    struct {
        const char* path;
        const char* field;
    } cases[] = {
        {"/data/wk#1/items#2", "qty#"},  // schema and table with '#'
        {"/data/tmp/wk#3", "name"},      // tmp_wk#3: no '.'
        {"/data/tmp/wk4", "select"},     // a column named as a keyword
        {"/data/acct/order", "desc$x"},  // a table named as a keyword
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        named_table t(c.path, c.field);
        EXPECT_EQ(round_trip(t), "new1 row2");
    }
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_names, RDBMS_ENGINES);

}  // namespace
