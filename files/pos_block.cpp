#include "files/io.h"

// The position block shared by all drivers.
unsigned char pos_block[18];
