// Least body until the real one lands.
#include "files/io_driver_pending.h"

unsigned char rec_position[18];
