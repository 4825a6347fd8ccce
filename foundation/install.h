// The install root of the run and the network root that may hold the shared configuration
// (site file, user file, message translations). Every path ends in '/'.
#pragma once

constexpr int TVX_PATH_MAX = 261;  // 260 characters and the NUL

// The resolved paths (empty until install_root has run).
const char* tvx_root();         // the install root
const char* tvx_bin_dir();      // root + "bin/"
const char* tvx_lib_dir();      // root + "lib/"
const char* tvx_net_root();     // NETTALVEX when it is a network directory, else the root
const char* tvx_net_lib_dir();  // network root + "lib/"

// Whether a network root other than the install root is in force.
bool net_root_in_force();

// Resolves the five paths: TALVEX, else two directories above the program file.
void install_root();
// Resolves them once, when that has not happened yet.
void install_root_once();
// Forgets the resolved paths: the next install_root_once resolves them again, from the
// environment of that moment. Each test case starts from here.
void install_root_reset();

// The program file's full path: what set_program_path recorded, else /proc/self/exe.
const char* program_path();
void set_program_path(const char* path);

// The install root for a program file path (two components cut off, "/talvex/" when the
// path has too few directories), ending in '/'.
void root_from_program_path(const char* path, char* root, int size);

// Whether the directory is a network directory: starts with two separators or lies on an
// NFS, SMB or CIFS mount.
bool is_network_dir(const char* path);
