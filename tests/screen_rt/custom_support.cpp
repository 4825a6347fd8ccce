#include "tests/screen_rt/custom_support.h"

#include <fstream>
#include <sstream>

#include "engine/screen_rt/custom.h"
#include "foundation/cipher.h"
#include "screen/batch_log.h"
#include "screen/state.h"

namespace {

void text_line(std::ostringstream& o, const char* key, const char* value) {
    if (value) o << "    " << key << " '" << value << "'\n";
}
void number_line(std::ostringstream& o, const char* key, long value) {
    if (value) o << "    " << key << " " << value << "\n";
}
void hex_line(std::ostringstream& o, const char* key, unsigned long value) {
    if (value) o << "    " << key << " 0x" << std::hex << value << std::dec << "\n";
}

}  // namespace

std::string dump_custom(const custom_list* lists) {
    std::ostringstream o;
    for (const custom_list* l = lists; l; l = l->next) {
        o << "list '" << (l->name ? l->name : "(null)") << "'\n";
        for (const custom_entry* e = l->first; e; e = e->next) {
            o << "  entry kind " << e->kind << "\n";
            number_line(o, "tag", e->tag);
            text_line(o, "program_text", e->program_text);
            text_line(o, "name", e->name);
            if (e->program_row || e->program_col) o << "    program_at " << e->program_row << "," << e->program_col << "\n";
            hex_line(o, "flags", e->flags);
            text_line(o, "text", e->text);
            text_line(o, "title", e->title);
            if (e->row || e->col) o << "    at " << e->row << "," << e->col << "\n";
            if (e->title_row || e->title_col) o << "    title_at " << e->title_row << "," << e->title_col << "\n";
            text_line(o, "picture", e->picture);
            text_line(o, "help", e->help);
            text_line(o, "default", e->default_text);
            text_line(o, "returned", e->returned);
            text_line(o, "run", e->run);
            text_line(o, "filter", e->filter);
            hex_line(o, "attrs", e->attrs);
            number_line(o, "column_number", e->column_number);
            number_line(o, "scale", e->scale);
            hex_line(o, "fg", e->fg);
            hex_line(o, "bg", e->bg);
        }
    }
    return o.str();
}

shown_messages::shown_messages()
    : path_(dir_.str() + "/shown.txt"), log_("TVXJOBSLOG", path_.c_str()), saved_batch_(batch_mode) {
    batch_log_close();
    batch_mode = 1;
}

shown_messages::~shown_messages() {
    batch_log_close();
    batch_mode = saved_batch_;
}

std::string shown_messages::text() {
    batch_log_close();
    return read_file(path_);
}

int shown_messages::count(const std::string& what) {
    std::string t = text();
    int n = 0;
    for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
    return n;
}

std::string test_file(const std::string& name) { return read_file(std::string(TVX_TEST_DATA) + "/" + name); }

void write_zrd(const std::string& path, const std::string& text) {
    std::string out(text.size(), '\0');
    ops_encipher_n(ops_file_key(path.c_str()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   reinterpret_cast<unsigned char*>(&out[0]));
    std::ofstream(path, std::ios::binary) << out;
}
