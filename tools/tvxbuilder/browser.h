// The data browser: the objects of the dictionary in use in two columns of 13 a page, from which
// objects are chosen (object mode), or fields in the FIELDS IN OBJECT list (field mode), or
// which are only looked at.
#pragma once

#include <functional>
#include <string>

#include "tools/tvxbuilder/dialogs.h"
#include "tools/tvxbuilder/generate.h"

namespace builder {

struct browse_settings {
    bool object_mode = false;     // Enter chooses objects
    int max_objects = 0;          // the object count at which choosing ends (0: no limit)
    bool keep_dicts = false;      // leave the dictionaries open afterwards
    bool view_only = false;       // -v: fields cannot be chosen
    bool integrity = false;       // -i: the hint says select/de-select
    bool browse_job = false;      // a browse job runs: the window's title
    // Asked for each field chosen (the field addition window): 1 keeps the field.
    std::function<int(gen_field&)> field_addition;
};

// The cursor a caller keeps between calls (row 0: none).
struct browse_cursor {
    int row = 0, col = 0, first = 0;
};

// Empties the chosen objects and fields of g and runs the browser: 1 done, -1 left with
// nothing chosen, -2 Page Up, -3 enough objects chosen (object mode) or all fields of an
// object taken (field mode). Deselected objects and removed fields are dropped from g.
int browse_dictionary(const browse_settings& s, browse_cursor* cursor, generation& g);

// The index list of an object (a page per index), or a status line when it has no keys.
void show_index_list(const std::string& object);

}  // namespace builder

namespace builder {

// Whether the dictionary the browser showed last is the local one, and its path.
bool browser_local_in_use();
std::string browser_dict_path();

}  // namespace builder

namespace builder {

// Every field occurrence of the object (the dictionaries open) chosen at once.
void load_object_fields(generation& g, const std::string& object);
// The FIELDS IN OBJECT list of one object of the other dictionary: 1, or -9 when the object
// cannot be read (after its message).
int browse_object_fields(const browse_settings& s, const std::string& object, generation& g);

}  // namespace builder
