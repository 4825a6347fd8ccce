// What the print-queue program prints a job with: the job's viewer command line started as a
// hidden viewer process (the real printer), or a stand-in that a test installs.
#pragma once

#include <memory>
#include <string>

class job_printer {
public:
    virtual ~job_printer() = default;
    // Starts printing the job's command line: true, or false with the system error number.
    virtual bool start(const std::string& cmdline, int& error_number) = 0;
    // True while the job started last is still printing after a wait of at most ms.
    virtual bool running(int ms) = 0;
    // Ends the job started last forcibly.
    virtual void stop() = 0;
    // Forgets the job started last (it has ended, or is left to end by itself).
    virtual void release() = 0;
};

// The real printer: the program named first on the command line (the viewer), started with the
// command line's argument text, its standard streams inherited, and reaped.
std::unique_ptr<job_printer> make_viewer_printer();
