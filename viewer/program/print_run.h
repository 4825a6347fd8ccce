// The two ends of printing from the viewer: a print run's start-up (the print mutex taken, the
// print html built and split by the page option) and the start of a print job from a viewing
// run (the report or its page range and the stylesheet copied to numbered work files, and a
// hidden viewer started on them, or the job queued).
#pragma once

#include "viewer/program/port_print.h"

#include <string>

// The page-group files of a split print and of a print through the port file.
extern print_job_files the_split_print;
extern port_print_job the_port_print;

// A page request of the print sheet in engine mode, sent when the sheet has closed.
extern std::string pending_print_request;

// The print-job branch of the start-up, after the command line was read: true when the job can
// print. Otherwise the reason is in error and box_type (0 plain, 0x10 error icon) is the box it
// is shown in.
bool prepare_print_run(const std::string& print_xsl, std::string& error, int& box_type);

// Starts a print job of the print settings' page range and copies: 0, or -1 after a message.
int start_print_job();
