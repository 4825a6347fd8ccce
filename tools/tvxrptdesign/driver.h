// The report painter's driver: start-up checks, the file model's reload, and the work files
// through which a painted or edited section goes back into the file.
#pragma once

#include <string>
#include <vector>

namespace rptpaint {

struct rpt_session {
    std::string file, base;
    std::string work1, work2;      // work files of the painting or edit in progress
    std::string editor;            // EDIT, or the install root's text editor
    std::vector<std::string> file_lines;  // the file as loaded with the section
    int rest_line = -1;            // first file line after the loaded section; -1: to the end
    int model_mark = -1;
};
extern rpt_session rs;

// The program's main routine; it ends through tidy_up.
int rpaint_main(int argc, char** argv);
// Reads the file model again (sections, fields, header values).
int rpaint_reload();
// Fills work file 1 with the lines before the section and src_lines with the section: 1 or 0.
int load_section_text();
// Writes src_lines and the rest of the file to work file 1 and replaces the file with it.
void save_section();
// The Edit command: the section (or the file) in the text editor, spliced back when it ends.
int edit_section();
// The file replaced by the text (through work file 1, a temporary file and a rename); false
// when it could not be (the file is then as it was).
bool replace_file_text(const std::string& text);
// The file's lines, without their newlines.
bool read_file_lines(std::vector<std::string>& lines);
// Removes the work files left by a painting or edit.
void remove_work_files();

}  // namespace rptpaint
