/*
 * Holds a compiled table as one byte string and follows the big-endian offsets inside it. Offsets
 * count from the first byte and 0 ends a list, so a lookup gives 0 for no match. The put calls
 * change the bytes in place, and the file changes only with save.
 */
#include "tests/engine/table_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "format/bigendian.h"
#include "format/op_layout.h"

table_image::table_image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves bytes empty and ends here too, so the header can be read
    // afterwards.
    if (bytes.size() < OPH_SIZE) throw std::runtime_error("no table " + path);
}

void table_image::save(const std::string& path) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The cast drops any sign extension: a word read as -2 gives 65534.
uint32_t table_image::be16(uint32_t at) const { return static_cast<uint16_t>(get_be16(data() + at)); }
uint32_t table_image::be24(uint32_t at) const { return get_be24(data() + at); }
void table_image::put16(uint32_t at, uint32_t v) { put_be16(&bytes[at], static_cast<int>(v)); }
void table_image::put24(uint32_t at, uint32_t v) { put_be24(&bytes[at], v); }
uint32_t table_image::op_length() const { return static_cast<uint32_t>(get_be32(data() + OPH_OP_LENGTH)); }
uint32_t table_image::data_length() const { return static_cast<uint32_t>(get_be32(data() + OPH_DATA_LENGTH)); }

uint32_t table_image::proc(const std::string& name) const {
    for (uint32_t p = be24(OPH_PROCS); p; p = be24(p + PROC_NEXT))
        if (name == reinterpret_cast<const char*>(data() + be24(p + PROC_NAME))) return p;
    return 0;
}

uint32_t table_image::local_field(uint32_t proc, const std::string& name) const {
    for (uint32_t f = be24(proc + PROC_LOCALS); f; f = be24(f + FD_NEXT))
        if (name == reinterpret_cast<const char*>(data() + be24(f + FD_NAME))) return f;
    return 0;
}

std::vector<uint32_t> table_image::chain(uint32_t first) const {
    std::vector<uint32_t> ops;
    // The cap ends the walk when a damaged table links a chain into a loop.
    for (uint32_t op = first; op && ops.size() < 100000; op = be24(op + OPR_NEXT)) ops.push_back(op);
    return ops;
}

uint32_t table_image::find_op(uint32_t first, int opcode) const {
    for (uint32_t op : chain(first))
        if (data()[op + OPR_OPCODE] == opcode) return op;
    return 0;
}

uint32_t table_image::detail_op(const std::string& proc_name, int opcode) const {
    uint32_t p = proc(proc_name);
    // Offset 0 is the table's start, not a proc_entry, so an unknown procedure stops here.
    return p ? find_op(be24(p + PROC_DETAIL), opcode) : 0;
}
