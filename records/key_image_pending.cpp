// Least body until the real one lands: the record layer's key work buffer and the current
// object that set_file_driver selects.
#include "records/delim.h"

unsigned char key_image[4096];
unsigned char* cur_obj_desc = nullptr;
