/*
 * Takes the port name out of a command line and enters it in the machine's port list as a named
 * value without data.
 */
#include "viewer/portinstaller/port.h"

#include "platform/registry/keystore.h"

const char* const port_list_key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";

std::string port_name_of(const std::string& command_line) {
    static const std::string key = "portname=";
    size_t at = command_line.find(key);
    if (at == std::string::npos) return "";
    return command_line.substr(at + key.size(), 511);
}

int add_local_port(const std::string& name) {
    if (name.empty()) return -1;
    std::string data;
    // Only the value's presence counts; data is not looked at.
    if (ks_get(ks_root::local_machine, port_list_key, name, data)) return 0;
    return ks_set(ks_root::local_machine, port_list_key, name, "") ? 1 : -1;
}
