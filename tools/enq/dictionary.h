// What the definition reader asks of the data dictionary, as a small interface: the tool
// installs the one over the open dictionaries (enq_files_dictionary); tests may give their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct enq_field_info {
    int occurs = 1;
    char type = ' ';
    uint16_t size = 0;
};

struct enq_dictionary {
    // The index of the open dictionary that knows the object, or -1.
    int (*object_dict)(const char* object);
    // The field in dictionary `dict` (-1: each open dictionary in turn); false when unknown.
    bool (*field)(int dict, const char* name, enq_field_info* out);
    // The names of the object's fields in record order: 0; -1 the object is unknown; -2 a field
    // record of the object cannot be read.
    int (*object_fields)(int dict, const char* object, std::vector<std::string>* names);
};

// The interface over the dictionaries opened with open_dictionaries.
const enq_dictionary* enq_files_dictionary();
