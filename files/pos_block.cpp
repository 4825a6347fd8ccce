#include "files/pos_block.h"

// The position block shared by all drivers.
unsigned char pos_block[PB_SIZE];
