// The work files: private temporary files under their prefixes, the split of the work copy
// around the painted object and its rebuild, and the save over the source, which leaves the old
// or the new source however the write is stopped, and keeps the work copy when it fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "screen/init.h"
#include "tests/screen/input_fixture.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/editing.h"
#include "tools/tvxscrdesign/workfiles.h"

namespace fs = std::filesystem;

namespace {

size_t files_in(const temp_dir& d) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(d.path())) n += e.is_regular_file();
    return n;
}

}  // namespace

TEST(scrdesign_work_files, temporary_files_are_new_private_and_named_by_their_prefix) {
    temp_dir t;
    scoped_env temp("TEMP", t.str().c_str());  // no separator at the end: one is added
    for (const char* prefix : {"P1", "P2", "P5"}) {
        SCOPED_TRACE(prefix);
        std::string a, b;
        // A file already there under a guessable name is never taken over.
        t.write(std::string(prefix) + "a00001", "someone else's");
        int fa = make_temp_file(prefix, &a), fb = make_temp_file(prefix, &b);
        ASSERT_GE(fa, 0);
        ASSERT_GE(fb, 0);
        EXPECT_NE(a, b);
        EXPECT_EQ(fs::path(a).parent_path(), t.path());
        EXPECT_EQ(fs::path(a).filename().string().rfind(prefix, 0), 0u) << a;
        EXPECT_EQ(fs::path(a).filename().string().size(), 8u) << a;
        struct stat st {};
        ASSERT_EQ(fstat(fa, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(read_file((t.path() / (std::string(prefix) + "a00001")).string()), "someone else's");
        close(fa);
        close(fb);
    }
}

// Writing the painted object back unchanged leaves the work copy byte for byte as it was, for
// the first, a middle and the last object; a changed line changes only its object. P2 is gone.
TEST(scrdesign_work_files, the_work_copy_is_rebuilt_around_the_object) {
    temp_dir t;
    scoped_env temp("TEMP", t.str().c_str());
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        painter_fixture f;
        std::string text = fixture("two_screens.spl") + "// last line without newline";
        ASSERT_TRUE(f.scan(text)) << f.reports();
        ASSERT_TRUE(begin_object_text(f.path, index)) << f.reports();
        EXPECT_EQ(files_in(t), 1u);  // P2
        ASSERT_TRUE(update_object_text(1, -2)) << f.reports();
        EXPECT_EQ(files_in(t), 0u);
        EXPECT_EQ(read_file(f.path), text + "\n");  // a last line is ended by a newline
        ASSERT_TRUE(begin_object_text(f.path, index));
        pm.src_lines[1] = "  // painted " + std::string(320, 'x') + "\n";
        ASSERT_TRUE(update_object_text(1, -2));
        std::string after = read_file(f.path);
        EXPECT_NE(after.find("// painted " + std::string(320, 'x') + "\n"), std::string::npos);
        EXPECT_EQ(after.size(), text.size() + 1 - (index == 0 ? std::string("window @ 2, 5 to @ 12, 60\n").size()
                                                               : std::string("detail\n").size()) +
                                    pm.src_lines[1].size());
    }
}

// A line of more than 298 characters stops the load with its message; P2 is removed.
TEST(scrdesign_work_files, a_too_long_line_stops_the_load) {
    temp_dir t;
    scoped_env temp("TEMP", t.str().c_str());
    painter_fixture f;
    ASSERT_TRUE(f.scan("screen s\n// " + std::string(297, 'x') + "\nend-screen\n")) << f.reports();
    EXPECT_FALSE(begin_object_text(f.path, 0));
    EXPECT_NE(f.reports().find("Line is too long"), std::string::npos) << f.reports();
    EXPECT_EQ(files_in(t), 0u);
}

// The save stopped half-way: the child writing the new source is killed when its file reaches
// the size limit (SIGXFSZ), or, with that signal ignored, its write fails. The source is the old
// one, whole; after the failed write the work copy is still there and the message names it.
TEST(scrdesign_work_files, a_save_stopped_half_way_leaves_the_old_source) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "write fails");
        painter_fixture f;
        temp_dir d;
        std::string old_text = fixture("two_screens.spl");
        std::string new_text;
        while (new_text.size() < 256 * 1024) new_text += "// a changed line of the painted file\n";
        std::string source = d.write("prog.spl", old_text);
        chmod(source.c_str(), 0640);
        std::string work = d.write("prog.pnt", new_text);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct rlimit lim {64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            if (!killed) signal(SIGXFSZ, SIG_IGN);
            bool ok = save_work_copy(work, source);
            bool named = f.reports().find("'" + work + "'") != std::string::npos;
            _exit(ok ? 0 : named ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);  // refused, with the work copy named
        }
        EXPECT_EQ(read_file(source), old_text);
        EXPECT_EQ(read_file(work), new_text);
        struct stat st {};
        stat(source.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

// A save that completes puts the new text in place with the source's permissions and removes
// the work copy.
TEST(scrdesign_work_files, a_save_replaces_the_source_and_removes_the_work_copy) {
    painter_fixture f;
    temp_dir d;
    std::string source = d.write("prog.spl", "old\n");
    chmod(source.c_str(), 0640);
    std::string work = work_copy_name(source);
    EXPECT_EQ(work, (d.path() / "prog.pnt").string());
    ASSERT_TRUE(make_work_copy(source, work));
    EXPECT_EQ(read_file(work), "old\n");
    d.write("prog.pnt", "new\n");
    ASSERT_TRUE(save_work_copy(work, source)) << f.reports();
    EXPECT_EQ(read_file(source), "new\n");
    EXPECT_FALSE(fs::exists(work));
    struct stat st {};
    stat(source.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(files_in(d), 1u);
}

// A work copy left by an earlier run may hold the only copy of unsaved changes: the painter does
// not start over it, and leaves both files as they were.
TEST(scrdesign_work_files, an_existing_work_copy_is_never_overwritten) {
    painter_fixture f;
    temp_dir d;
    std::string source = d.write("prog.spl", "old\n");
    std::string work = d.write("prog.pnt", "unsaved changes\n");
    EXPECT_FALSE(make_work_copy(source, work));
    EXPECT_NE(f.reports().find("Can't create new file - '" + work + "' contains new file"), std::string::npos)
        << f.reports();
    EXPECT_EQ(read_file(work), "unsaved changes\n");
    EXPECT_EQ(read_file(source), "old\n");
    EXPECT_EQ(files_in(d), 2u);
}

// Printing an object: its lines only, a line of 250 characters as two pieces of 199 and 51 (the
// first cut at the page width of 132), a tab as eight blanks; the message names the spool file.
TEST(scrdesign_work_files, printing_an_object_splits_long_lines) {
    temp_dir reports;
    scoped_env dir("REPORTDIR", reports.str().c_str());
    painter_fixture f;
    std::string text = "screen one\n\tdisplay 'x' @ 1, 1\n// " + std::string(247, 'y') +
                       "\nend-screen\nscreen two\n  display 'not printed' @ 1, 1\nend-screen\n";
    ASSERT_TRUE(f.scan(text)) << f.reports();
    split.work = f.path;
    ASSERT_EQ(spool_source(0), 1) << f.reports();
    split.work.clear();
    // The spool file's text, its repeat counts (0x80 and a count, then the byte) written out.
    std::string spooled;
    for (const auto& e : fs::directory_iterator(reports.path())) {
        if (!e.is_regular_file()) continue;
        std::string raw = read_file(e.path().string());
        for (size_t i = 0; i < raw.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(raw[i]);
            if ((c & 0x80) && i + 1 < raw.size()) spooled.append(c & 0x7F, raw[++i]);
            else spooled += char(c);
        }
    }
    EXPECT_NE(spooled.find("screen one\n        display 'x' @ 1, 1\n"), std::string::npos) << spooled;
    std::string long_line = "// " + std::string(247, 'y');
    EXPECT_NE(spooled.find("\n" + long_line.substr(0, 132) + "\n" + long_line.substr(199) + "\nend-screen\n"),
              std::string::npos)
        << spooled;
    EXPECT_EQ(spooled.find("not printed"), std::string::npos);
    EXPECT_NE(f.reports().find("created"), std::string::npos) << f.reports();
}

// An object edited in the developer's editor: only its lines change in the work copy and the
// objects are read again; an editor that changes nothing leaves the work copy as it was; no
// work file is left.
class scrdesign_external_edit : public input_test {};

TEST_F(scrdesign_external_edit, an_object_edited_externally) {
    screen_init();  // the editor runs with the screen suspended
    temp_dir t, tools;
    scoped_env temp("TEMP", t.str().c_str());
    std::string editor = tools.write("editor", "#!/bin/sh\nsed -i 's/list_screen/named_list/' \"$1\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    painter_fixture f;
    std::string text = fixture("two_screens.spl");
    ASSERT_TRUE(f.scan(text)) << f.reports();
    {
        scoped_env edit("EDIT", "true");
        ASSERT_EQ(edit_external(f.path, 1), 1);
        EXPECT_EQ(read_file(f.path), text);
    }
    scoped_env edit("EDIT", editor.c_str());
    ASSERT_EQ(edit_external(f.path, 0), 1);  // the first object does not hold the name
    EXPECT_EQ(read_file(f.path), text);
    ASSERT_EQ(edit_external(f.path, 1), 1);
    std::string expected = text;
    expected.replace(expected.find("screen list_screen"), 18, "screen named_list");
    EXPECT_EQ(read_file(f.path), expected);
    ASSERT_EQ(pm.objects.size(), 2u);
    EXPECT_EQ(pm.objects[1].name, "named_list");
    EXPECT_EQ(files_in(t), 0u);
}
