// Local copies of the programs of a network install: a table found on the server is copied
// under the local install and loaded from there; a local copy is refreshed when the server's
// has another modification time.
#pragma once

// Works on the current level's table path, which may become the local copy's.
void sync_local_copy();
// Creates every missing directory of a file path, outermost first.
void make_dirs(const char* path);
