// The decoded description of one ACCEPT, CHECK-BOX or RADIO-BUTTON field: every routine that
// shows, enters, checks or navigates a field takes one, built on the caller's stack.
#pragma once

#include <cstdint>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "screen/screen.h"

struct custom_entry;

struct acc_desc {
    double row = 0;           // absolute row in the window, the screen's row origin added
    double col = 0;           // absolute column, the column origin added
    uint32_t flags = 0;       // ACCF_* (the ACCEPT layout's flags word)
    uint32_t attrs = 0;       // ACCL_* display attributes
    uint16_t size = 0;        // size word of the value as entered and shown
    uint16_t width = 0;       // display width; 1 for check boxes and radio buttons
    const char* picture = nullptr;  // picture text, or null
    const char* help = nullptr;     // help line text, or null
    uint16_t fg = 0, bg = 0;  // colours, 0 = default
    int16_t scale = 0;        // SCALE value
    uint32_t op = 0;          // the field's operation (25, 83 or 84)
    uint32_t record = 0;      // offset of its record: also the identifier of the field's control
    unsigned char rec[ACD_MAX_SIZE] = {};  // the record in the ACCEPT layout
    custom_entry* custom = nullptr;        // the field's customisation entry, or the empty one
    const unsigned char* check_box = nullptr;     // the CHECK-BOX record (check boxes only)
    const unsigned char* radio_group = nullptr;   // the group record (radio buttons only)
    const unsigned char* radio_button = nullptr;  // the button record (radio buttons only)
};

// The field descriptor an ACCEPT enters, and its size word.
inline const unsigned char* field_of(const acc_desc* d) { return table_at(get_be24(d->rec + ACD_FIELD)); }
inline uint16_t field_size(const acc_desc* d) { return get_be16(field_of(d) + FD_SIZEWORD) & 0x7FFF; }
// The object whose field an ACCEPT enters, or null.
inline const unsigned char* object_of(const acc_desc* d) {
    uint32_t o = get_be24(d->rec + ACD_OBJECT);
    return o ? table_at(o) : nullptr;
}

// Decoders: the ACCEPT, CHECK-BOX or RADIO-BUTTON operation at op. full also builds the help
// text and the picture. An operation that is not a field operation ends the program.
void get_acc(uint32_t op, acc_desc* d, int full);
void get_cb_acc(uint32_t op, acc_desc* d, int full);
void get_rb_acc(uint32_t op, acc_desc* d, int full);

// Screen-object kinds of the field controls: the screen library's.
constexpr int KIND_RADIO_BUTTON = SK_RADIO;
constexpr int KIND_CHECK_BOX = SK_CHECK;
// Identifiers of the two confirmation buttons.
constexpr uint32_t OK_CONFIRM_ID = 0x7F000001;
constexpr uint32_t CANCEL_CONFIRM_ID = 0x7F000002;
