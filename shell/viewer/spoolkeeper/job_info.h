// The print-queue program's plain steps: the title of a job's report, and the job information
// file beside its stylesheet that tells the viewer the job's title (and whose removal cancels
// the job).
#pragma once

#include <string>

// The report title between "<title>" and "</title>" after "<report_info>" in the first 2048
// or so characters of the file: true when found. A missing or unreadable file gives the
// failure text (Method GetTitleFromXmlFile) and false.
bool GetTitleFromXmlFile(const std::string& path, std::string& title, std::string& error);

// The job information file of a stylesheet path: ".xsl" (any case) becomes ".info", any other
// path gets "info" appended.
std::string job_info_path(const std::string& xsl);
// Writes "Title: <title>" (no line end): true when the file exists afterwards.
bool write_job_info(const std::string& path, const std::string& title);
