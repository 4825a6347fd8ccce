// Descriptor images of application objects built at run time from the open dictionaries, in
// the form the compiler writes, for programs that work on an object by name.
#pragma once

// The object's standalone descriptor image (free it with free()), or null when the object is
// in no open dictionary or its definition there is inconsistent.
unsigned char* build_rec_desc(const char* object_name);
