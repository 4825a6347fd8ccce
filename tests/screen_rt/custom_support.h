// Helpers of the customisation tests: a readable dump of a table's lists, and the messages shown
// meanwhile (batch mode sends them to the batch output).
#pragma once

#include <string>

#include "engine/messages.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "tests/support/support.h"

struct custom_list;

// Lists are built on the first level, and freed again at the end.
struct on_first_level {
    on_first_level() {
        engine_messages_register();
        set_level(first_level);
    }
    ~on_first_level() { free_screen_custom(); }
};

// Every list and entry, one line per set field, in list order.
std::string dump_custom(const custom_list* lists);

// Collects what is shown while it lives: messages and status lines, as the batch output.
class shown_messages {
public:
    shown_messages();
    ~shown_messages();
    // The batch output so far.
    std::string text();
    // How often the text appears in it.
    int count(const std::string& what);

private:
    temp_dir dir_;
    std::string path_;
    scoped_env log_;
    int saved_batch_;
};

// A folder of ".qsf" customisation files, the one TVXQSFPATH names while the object lives (with
// TVXZRDDIR unset, so that no enciphered file is found instead).
class qsf_sites : public temp_dir {
public:
    qsf_sites() : zrd_("TVXZRDDIR", nullptr), qsf_("TVXQSFPATH", str().c_str()) {}

private:
    scoped_env zrd_, qsf_;
};

// The text of a file under tests/screen_rt/.
std::string test_file(const std::string& name);

// Enciphers a text into a ".zrd" file of that name.
void write_zrd(const std::string& path, const std::string& text);
