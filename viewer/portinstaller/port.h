// portmaker's steps: the port name of its command line and the port's entry in the machine's
// port list (the machine tree's "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports", one
// value per port, empty data). This system has no printer ports and no port monitor whose
// dialog could be driven: raw jobs go to the printing system directly and a local port is a
// file the viewer writes, so adding a port is recording its name, and only that.
#pragma once

#include <string>

extern const char* const port_list_key;

// Everything after the first "portname=" (matched case-sensitively) of the whole command line,
// blanks and all; at most 511 characters. "" when there is none.
std::string port_name_of(const std::string& command_line);

// Records the port unless the list holds it: 1 added, 0 already there, -1 not written.
int add_local_port(const std::string& name);
