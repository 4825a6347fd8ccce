// Least body until the real one lands.
#include "screen/msg.h"

int16_t interrupt_state = 0;
