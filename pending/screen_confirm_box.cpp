// The confirmation box until the pop-up boxes are built: nobody can answer a question yet, so
// nothing is confirmed.
#include "screen/popup.h"

int confirm_box(const char*, const char*) { return 0; }
