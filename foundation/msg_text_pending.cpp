// Least body until the real one lands: the built-in English texts of the numbers used so far.
#include "foundation/services_pending.h"

const char* msg_text(int number) {
    switch (number) {
    case 3: return "OK";
    case 24: return "Data mandatory";
    case 26: return "Press OK to continue";
    default: return "";
    }
}
