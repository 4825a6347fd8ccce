// Opening a packed report (".tqr"): the viewer started on such a file unpacks its report and
// stylesheet into a folder of its own inside the work folder (the report's base name is kept,
// so its channel name is the one the report had), sets up the report's channel as a complete
// report and gives the command line that shows the unpacked report. Nothing beside the packed
// file is written or deleted: a user's files of the same name there stay as they are. The
// unpacked files and their folder are deleted when the process ends.
#pragma once

#include <string>

// The unpacked files of this process's packed report.
struct tqr_package {
    std::string xml_path, xsl_path, folder;
    tqr_package() = default;
    virtual ~tqr_package();  // deletes the unpacked files and their folder
    tqr_package(const tqr_package&) = delete;
    tqr_package& operator=(const tqr_package&) = delete;
};
extern tqr_package tqr_files;
void tqr_package_destroy(tqr_package& p);

// The viewer's own program file ("" when it cannot be read).
std::string own_program_file();

// The argument text for the first program argument: the file association passes a packed
// report's path bare, which becomes the quoted path the start-up test looks for.
std::string packed_report_argument(const std::string& arg);

// Unpacks the packed report named at the end of the command-line text into tqr_files and gives
// the command line of the viewing run (the program file twice, then the pairs).
void ProcessTqr(const std::string& cmdline, std::string& new_cmdline, std::string& error,
                const std::string& program = own_program_file());

// Creates the channel values of a complete report under the key (deleted first). Error text
// empty on success.
void open_report_channel(const std::string& key, int pages, std::string& error);
