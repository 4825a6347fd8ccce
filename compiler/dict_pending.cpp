// least body until the real one lands: no dictionary can be opened.
int open_dictionaries(const char*, int) { return 0; }
// Does nothing, since open_dictionaries above never leaves a dictionary open.
void close_dictionaries() {}
int dict_count() { return 0; }
// An empty string, not null, so the result can be printed or compared as it is.
const char* dict_path(int) { return ""; }
const char* dict_version(int) { return ""; }
// Like the other record operations below, answers -1 and leaves the buffer untouched, so its bytes
// mean nothing after the call.
int dict_prog_rel_read(int, unsigned char*, int) { return -1; }
int dict_prog_rel_start(int, unsigned char*, int) { return -1; }
int dict_prog_rel_next(int, unsigned char*) { return -1; }
int dict_prog_rel_write(int, unsigned char*, int) { return -1; }
int dict_prog_obj_read(int, unsigned char*, int) { return -1; }
int dict_prog_obj_start(int, unsigned char*, int) { return -1; }
int dict_prog_obj_next(int, unsigned char*) { return -1; }
int dict_prog_obj_write(int, unsigned char*) { return -1; }
int dict_prog_obj_rewrite(int, unsigned char*) { return -1; }
int dict_prog_obj_delete(int, unsigned char*) { return -1; }
