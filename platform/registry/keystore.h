// File-backed key store standing in for the registry: one tree of keys and string values per
// root, kept in one file per root. Key and value names compare case-blind and keep the case
// they were created with. Every change is written to a temporary file and renamed into place
// under an exclusive flock, so a reader sees the old or the new tree, never a half-written one.
// The current user's tree is private (files 0600, folders 0700); every other tree is shared by
// the users of the installation: readable by all, written by its owner (0644, 0755).
#pragma once

#include <string>
#include <vector>

enum class ks_root { classes_root, current_config, current_user, local_machine, users };

// Directory that holds a root's tree. Defaults: current user $XDG_CONFIG_HOME/talvex/ (else
// $HOME/.config/talvex/); local machine and classes root: none until set here (the screen
// library sets the install root's lib/ and lib/classes/); the other roots have no tree unless
// one is set here (tests, tools).
// An empty dir restores the default.
void ks_set_root_dir(ks_root root, const std::string& dir);
std::string ks_root_dir(ks_root root);  // empty when the root has no tree

// Key paths are names separated by '\' or '/' (runs count as one), relative to the root.
bool ks_key_exists(ks_root root, const std::string& key);
// A value of a key; false when the key or the value is missing. "" names the default value.
bool ks_get(ks_root root, const std::string& key, const std::string& name, std::string& value);
// Sets a value, creating the key and its parents.
bool ks_set(ks_root root, const std::string& key, const std::string& name, const std::string& value);
// Creates a key and its parents (true when it exists afterwards).
bool ks_create_key(ks_root root, const std::string& key);
// Deletes a value; false when it was not there.
bool ks_delete_value(ks_root root, const std::string& key, const std::string& name);
// Deletes a key that has no subkeys (with its values); false when missing or it has subkeys.
bool ks_delete_key(ks_root root, const std::string& key);
// Names of a key's values, in the order they were created.
std::vector<std::string> ks_value_names(ks_root root, const std::string& key);
// Names of a key's direct subkeys, in the order they were created.
std::vector<std::string> ks_subkey_names(ks_root root, const std::string& key);
