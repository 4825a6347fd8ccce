// Compiler tests over a real data dictionary: a user of level 9, the install tree's programs
// under bin/ (the compiler runs tvxmacro), the test's dictionary made in the engine's database;
// compile() runs the real tvxcompile on prog.spl and reads the table it wrote.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "format/bigendian.h"
#include "format/op_file.h"
#include "tests/compiler/compile_run.h"
#include "tests/compiler/table_reader.h"
#include "tests/files/dict_support.h"

class dict_compile_test : public dict_engines, protected table_reader {
protected:
    std::string dict_prefix;
    run_result result;

    // The dictionary the test's programs are compiled over.
    virtual dict_content dictionary() const = 0;

    void SetUp() override {
        dict_engines::SetUp();
        if (HasFatalFailure()) return;
        const passwd* pw = getpwuid(geteuid());
        std::ofstream(root.path() / "lib" / "tvxuser") << (pw ? pw->pw_name : "root") << ":9:N::Test User::A:::0:\n";
        std::filesystem::create_directory_symlink(TVX_BIN_DIR, root.path() / "bin");
        dict_prefix = prefix("dict");
        ASSERT_EQ(dictionary().make(dict_prefix), 0);
        rdbms_reset();
    }

    // Runs tvxcompile in the root with the options and the file, over the test's dictionary.
    run_result run_over_dictionary(const std::string& options_and_file) const {
        return run_compiler(root.str(), options_and_file,
                            "env -u TVXUSRDICT -u TVXDISTDICT TVXDICT='" + dict_prefix + "'");
    }
    bool compile(const std::string& source, const std::string& options = "-l") {
        std::ofstream(root.path() / "prog.spl") << source;
        std::filesystem::remove(root.path() / "prog.op6");
        result = run_over_dictionary(options + " prog.spl");
        image = op_table_image{};
        return op_file_read((root.str() + "/prog.op6").c_str(), image) == OPFILE_OK;
    }
};
