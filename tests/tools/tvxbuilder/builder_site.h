// tvxbuilder run from the install tree on scripted keys (the recording back end) in a private
// install root with a dictionary of its own.
#pragma once

#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/support/text_search.h"
#include "tests/support/user_root.h"
#include "tests/tools/tvxbuilder/builder_fixture.h"

inline const std::string builder_bin = std::string(TVX_BIN_DIR) + "/tvxbuilder";
inline const char* const head = "// generated below\n";

struct builder_run {
    child_result result;
    std::string appended;  // what the run added behind the file's first text
    std::string log;
};

// A private install root with a dictionary holding the object "members" (mem_no 9(4) and
// mem_name x(10), keyed by mem_no) and "wide" (w1 to w20, keyed by w1 and by w2 and w3); the run's program and dictionary settings last as long as the object.
struct builder_site {
    temp_dir top;
    std::string root, dict;
    scoped_env talvex, database, engine;
    // `more`: further objects (without fields) for the browser's lists.
    explicit builder_site(const std::vector<dict_obj_row>& more = {})
        : root(make_user_root(top)),
          talvex("TALVEX", root.c_str()),
          database("TVXDATABASE", "@builder"),
          engine("TVXDBENGINE", nullptr) {
        fs::create_directories(fs::path(root) / "data");
        fs::create_directories(fs::path(root) / "dict");
        install_root();
        rdbms_reset();
        dict = root + "/dict/d_";
        dict_content c;
        c.objects = {{"members", 1, 12, "gen_members", 'I', '4', ' ', ' '},
                     {"wide", 2, 160, "gen_wide", 'I', '4', ' ', ' '}};
        c.objects.insert(c.objects.end(), more.begin(), more.end());
        c.fields = {{"mem_no", 1, int(fld_number_size(FLD_BINARY, 4, 0, false)), -1, 'N', 1, ""},
                    {"mem_name", 2, 10, -1, 'A', 1, ""}};
        c.members = {{1, 1, 0}, {1, 2, 2}};
        // "wide": twenty fields w1 to w20 of 8 characters.
        for (int i = 1; i <= 20; i++) {
            c.fields.push_back({"w" + std::to_string(i), 10 + i, 8, -1, 'A', 1, ""});
            c.members.push_back({2, 10 + i, 8 * (i - 1)});
        }
        // Each object is keyed by its first field; "members" has its documentation.
        c.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{11, false}}}, {2, 2, 1, {{12, false}, {13, true}}}};
        c.docs = {{1, 1, 1, "Members of the club"}, {1, 1, 2, "one record a member"}};
        EXPECT_EQ(c.make(dict), 0);
        rdbms_reset();
        close_dictionaries();
    }
    ~builder_site() {
        rdbms_reset();
        install_root_reset();
    }

    // Puts stand-ins for programs of bin/ in place (the build's programs stay reachable through
    // links): each records its name and arguments, one line a run, in tools.log.
    void stand_in_tools(const std::vector<std::string>& names) {
        fs::path bin = fs::path(root) / "bin";
        fs::remove(bin);
        fs::create_directories(bin);
        for (const auto& e : fs::directory_iterator(TVX_BIN_DIR)) fs::create_symlink(e.path(), bin / e.path().filename());
        for (const std::string& n : names) {
            fs::remove(bin / n);
            stand_in(bin / n);
        }
    }
    // A stand-in program at `path` that records its name and arguments in tools.log.
    // `more` is a further shell line run after the record.
    void stand_in(const fs::path& path, const std::string& more = "") {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '%s/tools.log'\n%s\n", top.str().c_str(),
                     more.c_str());
        std::fclose(f);
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string tools_log() const { return read_file(top.str() + "/tools.log"); }

    builder_run run(const std::vector<std::string>& args, const std::string& keys) {
        temp_dir work;
        std::string target = work.write("prog.spl", head);
        scoped_env d("TVXDICT", dict.c_str());
        scoped_env u("TVXUSRDICT", nullptr);
        scoped_env t("TEMP", work.str().c_str());
        keyed_run k = run_on_keys(builder_bin, "tvxbuilder", work.str(), args, keys + "\n");
        builder_run r;
        r.result = k.result;
        std::string all = read_file(target);
        r.appended = all.rfind(head, 0) == 0 ? all.substr(std::strlen(head)) : "changed head: " + all;
        r.log = k.log;
        return r;
    }
    // Runs as run() does; the program must end with 0.
    builder_run run_ok(const std::vector<std::string>& args, const std::string& keys) {
        builder_run r = run(args, keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        return r;
    }
};


// The dictionary object "members" as source, for compiling what was generated over it.
inline std::string object_source() {
    return "object members type indexed file \"gen_members\"\n"
           "  record mem_no pic 9(4) mem_name pic x(10) end-record\n"
           "  key is mem_no unique\n";
}
