/*
 * Finds a program text by number, preferring the translated table that prog_nls_hook supplies over
 * the program's own.
 */
#include "foundation/op_image.h"

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"

#include <cstring>

const unsigned char* op_table_base = nullptr;
const unsigned char* (*prog_nls_hook)() = nullptr;

const char* text_item(int item, int* length) {
    const unsigned char* ops = op_table_base;
    // Without a loaded table the count is 0, so every item number is refused.
    int count = ops ? static_cast<uint16_t>(get_be16(ops + OPH_ITEM_COUNT)) : 0;
    if (item < 1 || item >= count) fatal_error("Internal error: illegal text item number");
    if (const unsigned char* nls = prog_nls_hook ? prog_nls_hook() : nullptr) {
        const unsigned char* entry = nls + get_be24(nls + NLS_TEXT_TABLE) + NLS_ENTRY_SIZE * item;
        // A zero offset marks an item without a translation, which falls through to the program's
        // own text.
        if (uint32_t off = get_be24(entry)) {
            const char* text = reinterpret_cast<const char*>(nls + off);
            if (length) *length = static_cast<int>(std::strlen(text));
            return text;
        }
    }
    const unsigned char* entry = ops + get_be24(ops + OPH_TEXT_ITEMS) + TXI_SIZE * item;
    // A zero length byte leaves *length as the caller set it.
    if (length && entry[TXI_LENGTH]) *length = entry[TXI_LENGTH];
    return reinterpret_cast<const char*>(ops + get_be24(entry + TXI_TEXT));
}
