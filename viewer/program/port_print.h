// Printing a long report as one raw document: the print back end prints each page group of the
// report into the user's port file in the work folder (the "LRLP_" printer of this user stands
// for that file), and each group's bytes go unchanged to the real printer as a raw document of
// the print system. Also the page-group files of a split print.
#pragma once

#include <string>
#include <vector>

struct printq_job;

// The html files of a split print and the index of the one being printed (-1: the first has
// not loaded yet). The files are deleted with the record.
struct print_job_files {
    std::vector<std::string> files;
    int index = 0;
    print_job_files() = default;
    ~print_job_files();
    print_job_files(const print_job_files&) = delete;
    print_job_files& operator=(const print_job_files&) = delete;
};

struct port_print_job : print_job_files {
    std::string port_file;      // <work folder>/<user>largePt
    std::string local_printer;  // "LRLP_<user>" once the port file is ready for use, else ""
    std::string target_printer;
    printq_job* raw = nullptr;  // the raw document in progress on the target printer
    int documents = 0;          // raw documents opened by send_port_file
    ~port_print_job();

    // Sets the target, the port file and the local printer: error empty on success.
    void addLocalPrinter(const std::string& target, std::string& error);
    // Opens a raw document on the printer ("XML Report" when document is empty).
    void writeToPort(const std::string& printer, const std::string& document, std::string& error);
    // Copies the file's bytes unchanged into the open raw document.
    void SendToPrinter(const std::string& file, std::string& error);
    // Ends the open raw document (nothing when none is open).
    void end_raw_document(std::string& error);
    // One page group has been printed into the port file: its bytes go to the target printer
    // (the document opened first when none is), and the port file is deleted.
    void send_port_file(const std::string& title, std::string& error);
    // True when the port file exists and nobody is writing it any more.
    bool port_file_ready() const;
};

// The user's login name ("" when it cannot be found).
std::string viewer_user_name();
// The name of this user's private port printer: "LRLP_" and the user name.
std::string local_port_printer_name();
