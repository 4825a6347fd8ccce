#include "screen/msg.h"

// Least body until the real one lands.
int batch_mode = 0;
