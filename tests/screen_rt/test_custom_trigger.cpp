// Customisation triggers: the argument vectors of their commands, the parameter file of a 4GL
// trigger program, documents opened by the application of their type, and the results by
// trigger type.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "foundation/process.h"
#include "platform/registry/keystore.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/custom_support.h"

namespace {

// The lookup screen's program loaded in a private root (TALVEX), with its text fields set:
// part = "AB", codes[2] = "XY".
struct trigger_program {
    engine_root root;
    std::string root_dir;
    scoped_env talvex;
    temp_dir temp;
    scoped_env temp_env;
    trigger_program()
        : root_dir(std::filesystem::weakly_canonical(root.dir() + "/../root").string()),
          talvex("TALVEX", root_dir.c_str()), temp_env("TEMP", temp.str().c_str()) {
        install_root_reset();
        for (const char* name : {"lookup.spl", "answer.spl"}) {
            std::string src = root.dir() + "/" + name;
            std::filesystem::copy_file(std::string(TVX_TEST_DATA) + "/custom/" + name, src);
            EXPECT_EQ(root.compile(src), 0);
        }
        engine_messages_register();
        set_level(first_level);
        EXPECT_EQ(load_program((root.dir() + "/lookup.op6").c_str(), 1, 0), 0);
        set_text("part", 0, "AB  ");
        set_text("codes", 2, "XY");
        custom_triggers_reset();
    }
    ~trigger_program() {
        custom_triggers_reset();
        unload_table(first_level);
    }
    void set_text(const char* name, int sub, const char* text) {
        uint32_t object;
        int s;
        uint32_t fld = custom_field_ref((std::string(name) + (sub ? "[" + std::to_string(sub) + "]" : "")).c_str(),
                                        &object, &s);
        ASSERT_NE(fld, 0u) << name;
        unsigned char* at = field_addr_sub(nullptr, fld, nullptr, 0, s);
        std::memcpy(at, text, std::strlen(text));
    }
    std::string tvxrun() const {
        install_root_once();
        return std::string(tvx_bin_dir()) + "tvxrun";
    }
};

// A trigger entry of a type with a command.
struct trigger {
    custom_entry e;
    trigger(uint32_t type, const std::string& run, uint32_t point = CF_AFTER_ACCEPT) {
        e.kind = CK_TRIGGER;
        e.flags = type | point;
        e.run = strdup(run.c_str());
    }
    ~trigger() { std::free(e.run); }
};

std::vector<std::string> built(custom_entry* t, const char* value, int* result) {
    const char* args[100];
    char area[5000];
    *result = build_run_command(args, 100, t, area, sizeof area, value, value ? int(std::strlen(value)) : 0);
    std::vector<std::string> out;
    for (int i = 0; *result == 0 && args[i]; ++i) out.push_back(args[i]);
    return out;
}

}  // namespace

TEST(custom_trigger, command_lines_follow_the_trigger_type) {
    trigger_program p;
    shown_messages shown;
    const std::string param = "<param>";
    struct {
        uint32_t type;
        const char* run;
        const char* value;
        std::vector<std::string> argv;  // "<param>" for the parameter file
    } cases[] = {
        // A 4GL program: the engine, batch mode, the parameter file, the program, the value.
        {0x20, "cust-lookup", "ABC", {p.tvxrun(), "-b", "-p", param, "cust-lookup", "ABC"}},
        // A word naming a field passes its shown value; quoted, the word itself.
        {0x20, "cust-lookup part 'part'", nullptr, {p.tvxrun(), "-b", "cust-lookup", "AB", "part"}},
        {0x90, "/bin/echo codes[2] \"two words\" x'y z' PART", nullptr, {"/bin/echo", "XY", "two words", "xy z", "AB"}},
        {0x80, "  tool\t\"a b\"  ", "v  ", {"tool", "a b", "v"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.run);
        trigger t(c.type, c.run);
        int result;
        std::vector<std::string> argv = built(&t.e, c.value, &result);
        EXPECT_EQ(result, 0);
        for (auto& a : argv)
            if (!std::string(custom_param_file()).empty() && a == custom_param_file()) a = param;
        EXPECT_EQ(argv, c.argv);
    }
    // The calling program's parameters follow a 4GL program.
    char prog[] = "lookup", one[] = "p1", two[] = "p 2";
    char* params[] = {prog, one, two, nullptr};
    int16_t argc = cur_prog->argc;
    char** argv = cur_prog->argv;
    cur_prog->argc = 2;
    cur_prog->argv = params;
    trigger t(0x20, "cust-lookup");
    int result;
    EXPECT_EQ(built(&t.e, nullptr, &result), (std::vector<std::string>{p.tvxrun(), "-b", "cust-lookup", "-params", "p1", "p 2"}));
    cur_prog->argc = argc;
    cur_prog->argv = argv;
    EXPECT_EQ(shown.count("Unknown override field"), 0) << shown.text();
}

TEST(custom_trigger, an_unknown_field_or_a_long_list_builds_nothing) {
    trigger_program p;
    shown_messages shown;
    int result;
    trigger unknown(0x80, "prog nosuch");
    EXPECT_TRUE(built(&unknown.e, nullptr, &result).empty());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shown.count("Unknown override field: nosuch"), 1) << shown.text();
    // More than the area holds.
    trigger large(0x80, "prog '" + std::string(5000, 'x') + "'");
    built(&large.e, nullptr, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shown.count("Parameter list too large for trigger"), 1) << shown.text();
    // Words beyond the hundred entries of the list are dropped.
    std::string many = "prog";
    for (int i = 0; i < 150; ++i) many += " 'w" + std::to_string(i) + "'";
    trigger lots(0x80, many);
    std::vector<std::string> argv = built(&lots.e, nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(argv.size(), 99u);
    EXPECT_EQ(argv.back(), "w97");
}

// The parameter file is made by an exclusive create under a name nobody can foresee, private
// to its user, and a new one each time: a name once removed is never used again.
TEST(custom_trigger, the_parameter_file_is_private_and_new_each_time) {
    trigger_program p;
    trigger t(0x20, "cust-lookup");
    int result;
    built(&t.e, "A", &result);
    std::string first = custom_param_file();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(p.temp.str()));
    struct stat st;
    ASSERT_EQ(lstat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_size, 0);
    unlink(first.c_str());
    built(&t.e, "A", &result);
    EXPECT_NE(custom_param_file(), first);
}

TEST(custom_trigger, a_document_opens_with_the_command_of_its_type) {
    trigger_program p;
    shown_messages shown;
    temp_dir classes, data, config;
    ks_set_root_dir(ks_root::classes_root, classes.str());
    // The key store's table first.
    ASSERT_TRUE(ks_set(ks_root::classes_root, ".xls", "", "Sheet.File"));
    ASSERT_TRUE(ks_set(ks_root::classes_root, "Sheet.File\\Shell\\Open\\Command", "", "\"/opt/sheet calc\" --view %1 %*"));
    // Else the desktop's association: the MIME glob, the default application, its Exec line.
    data.write("mime/globs2", "# globs\n50:application/x-tvx-test:*.tvt\n40:text/plain:*.txt\n");
    data.write("applications/tvx-viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                                  "Exec=/usr/bin/tvxview --open %F\n");
    config.write("mimeapps.list", "[Default Applications]\napplication/x-tvx-test=missing.desktop;tvx-viewer.desktop\n");
    scoped_env data_home("XDG_DATA_HOME", data.str().c_str()), data_dirs("XDG_DATA_DIRS", data.str().c_str());
    scoped_env config_home("XDG_CONFIG_HOME", config.str().c_str()), config_dirs("XDG_CONFIG_DIRS", config.str().c_str());
    struct {
        const char* ext;
        std::vector<std::string> in, out;
        int result;
    } cases[] = {
        {".xls", {"/docs/q1.xls", "a", "b"}, {"/opt/sheet calc", "--view", "/docs/q1.xls", "a", "b"}, 0},
        {".tvt", {"/docs/n.tvt", "x"}, {"/usr/bin/tvxview", "--open", "/docs/n.tvt", "x"}, 0},
        {".nope", {"/docs/a.nope"}, {}, -1},
        {".nope", {"/docs/b.nope"}, {}, -1},
        {"", {"/docs/plain"}, {}, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const char* args[100];
        char area[5000], open_area[500];
        size_t used = 0;
        int i = 0;
        for (auto& a : c.in) {
            std::memcpy(area + used, a.c_str(), a.size() + 1);
            args[i++] = area + used;
            used += a.size() + 1;
        }
        args[i] = nullptr;
        EXPECT_EQ(open_with_registered(c.ext, args, 100, open_area, sizeof open_area), c.result);
        if (c.result != 0) continue;
        std::vector<std::string> out;
        for (int k = 0; args[k]; ++k) out.push_back(args[k]);
        EXPECT_EQ(out, c.out);
    }
    // An extension without a command is reported once per process, the empty one too.
    EXPECT_EQ(shown.count("Trigger command extension not known: .nope"), 1) << shown.text();
    EXPECT_EQ(shown.count("Trigger command extension not known: \n"), 1) << shown.text();
    ks_set_root_dir(ks_root::classes_root, "");
}

// The key store's table of document types is the installation's: with no tree set for it, the
// command comes from the install root's lib/classes/.
TEST(custom_trigger, the_document_types_are_the_installations) {
    trigger_program p;
    shown_messages shown;
    install_root_once();
    std::string classes = std::string(tvx_lib_dir()) + "classes";
    ks_set_root_dir(ks_root::classes_root, classes);
    ASSERT_TRUE(ks_set(ks_root::classes_root, ".xls", "", "Sheet.File"));
    ASSERT_TRUE(ks_set(ks_root::classes_root, "Sheet.File\\Shell\\Open\\Command", "", "/opt/sheet --view %1"));
    ks_set_root_dir(ks_root::classes_root, "");  // as a run starts: no tree set
    char area[] = "/docs/q1.xls";
    const char* args[100] = {area, nullptr};
    char open_area[500];
    EXPECT_EQ(open_with_registered(".xls", args, 100, open_area, sizeof open_area), 0) << shown.text();
    std::vector<std::string> out;
    for (int k = 0; args[k]; ++k) out.push_back(args[k]);
    EXPECT_EQ(out, (std::vector<std::string>{"/opt/sheet", "--view", "/docs/q1.xls"}));
    EXPECT_EQ(ks_root_dir(ks_root::classes_root), classes + "/");
    ks_set_root_dir(ks_root::classes_root, "");
}

TEST(custom_trigger, the_result_depends_on_the_status_and_the_type) {
    trigger_program p;
    shown_messages shown;
    temp_dir bin, classes;
    std::string tool = bin.write("tool.exe", "#!/bin/sh\nexit 3\n");
    chmod(tool.c_str(), 0755);
    ks_set_root_dir(ks_root::classes_root, classes.str());
    ASSERT_TRUE(ks_set(ks_root::classes_root, ".xls", "", "Sheet.File"));
    ASSERT_TRUE(ks_set(ks_root::classes_root, "Sheet.File\\Shell\\Open\\Command", "", "/bin/sh -c \"exit 4\" %1"));
    struct {
        uint32_t type;
        std::string run;
        int result;
        uint32_t type_after;
    } cases[] = {
        {0x80, "/bin/sh '-c' 'exit 2'", -1, 0x80},      // command_with_status
        {0x90, "/bin/sh '-c' 'exit 2'", 0, 0x90},       // command: the status is ignored
        {0x80, "/bin/sh '-c' 'exit 0'", 0, 0x80},
        {0x40, tool, -1, 0x80},                          // a Windows program: run, then a command
        {0x50, tool, 0, 0x90},
        {0x40, "/docs/q1.xls", -1, 0x40},                // a document: its registered command
        {0x40, "/docs/readme", 0, 0x40},                 // no extension: no command, it passes
        {0x80, "/no/such/program", 0, 0x80},             // cannot be run: it passes
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.run);
        custom_list list;
        trigger t(c.type, c.run, CF_AFTER_ACCEPT);
        t.e.name = strdup("part");
        list.first = &t.e;
        EXPECT_EQ(run_custom_item(&list, CF_AFTER_ACCEPT, "part", nullptr, 0, nullptr, 0), c.result);
        EXPECT_EQ(t.e.flags & 0xF4, c.type_after);
        // Another point finds no trigger.
        EXPECT_EQ(run_custom_item(&list, CF_BEFORE_ACCEPT, "part", nullptr, 0, nullptr, 0), 0);
        std::free(t.e.name);
        t.e.name = nullptr;
        list.first = nullptr;
    }
    ks_set_root_dir(ks_root::classes_root, "");
}

// A 4GL trigger program hands a value back through the parameter file: before a field is
// entered it becomes the field's default; for a display item it fills the item's buffer.
TEST(custom_trigger, a_4gl_trigger_program_hands_back_a_value) {
    trigger_program p;
    shown_messages shown;
    std::string program = p.root.dir() + "/answer";
    load_custom_text(("screen look\n{\n  trigger\n  {\n    name = part\n    trigger_point = before_accept\n"
                      "    type = talvex\n    run = " + program + "\n  }\n  trigger\n  {\n    tag = 7\n"
                      "    trigger_point = display\n    type = talvex\n    run = " + program + "\n  }\n}\n").c_str(),
                     "/look.qsf");
    custom_list* list = find_custom_list("look");
    ASSERT_NE(list, nullptr);
    // The block's finish gave the field an ACCEPT entry with a blank default.
    custom_entry* field = find_custom_entry(list, CK_ACCEPT, "part", nullptr, 0, 0, 0);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->default_text, " ");
    char buffer[12] = "ABC      ";
    EXPECT_EQ(run_custom_item(list, CF_BEFORE_ACCEPT, "part", nullptr, 0, buffer, 9), 0) << shown.text();
    EXPECT_EQ(std::string(buffer, 9), "NEW      ");
    EXPECT_STREQ(field->default_text, "NEW");
    EXPECT_EQ(access(custom_param_file(), F_OK), -1);  // read and removed
    char shown_value[512] = "x";
    EXPECT_EQ(run_custom_item(list, CF_DISPLAY, nullptr, nullptr, 7, shown_value, 511), 0) << shown.text();
    EXPECT_STREQ(shown_value, "NEW");
}

// The customise key starts the customiser named by the machine's key store, without waiting,
// with the program, its customisation file, the screen and the screen's modes.
TEST(custom_trigger, the_customise_key_starts_the_customiser) {
    trigger_program p;
    shown_messages shown;
    temp_dir machine, user, bin;
    ks_set_root_dir(ks_root::local_machine, machine.str());
    ks_set_root_dir(ks_root::current_user, user.str());
    std::string out = bin.str() + "/args.txt";
    std::string tool = bin.write("tvxscr", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + out + "\n");
    chmod(tool.c_str(), 0755);
    // Not configured: a message, nothing started.
    launch_customiser();
    EXPECT_EQ(shown.count("Can't locate TVXSCR.EXE on workstation"), 1) << shown.text();
    ASSERT_TRUE(ks_set(ks_root::local_machine, "Software\\TALVEX\\TVXSCR", "Path_op6", tool));
    load_custom_text("screen look\n{\n}\n", "/sites/lookup.qsf");
    proc_frame frame;
    frame.procedure = table_image(p.root.dir() + "/lookup.op6").proc("look");
    frame.window = nullptr;
    proc_frame* saved = cur_frame;
    cur_frame = &frame;
    set_screen_modes(frame.procedure, 0, 0);
    struct {
        const char* launch_message;  // null: not set
        int notes;
    } cases[] = {{nullptr, 1}, {"Yes", 1}, {"no", 0}};
    int notes = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.launch_message ? c.launch_message : "(none)");
        if (c.launch_message) {
            ASSERT_TRUE(ks_set(ks_root::current_user, "Software\\TALVEX\\TvxScreen", "LaunchMessage", c.launch_message));
        }
        std::filesystem::remove(out);
        launch_customiser();
        int status = 0;
        wait_last_process(&status);
        EXPECT_EQ(read_file(out), p.root.dir() + "/lookup.op6\n-m\n/sites/lookup.qsf\n-s\nlook\n-c\nentry\n");
        notes += c.notes;
        EXPECT_EQ(shown.count("NOTE: Changes made to a screen will not take effect until you exit back to the main menu."),
                  notes)
            << shown.text();
    }
    cur_frame = saved;
    free_screen_custom();
    ks_set_root_dir(ks_root::local_machine, "");
    ks_set_root_dir(ks_root::current_user, "");
}
