// least body until the real one lands: no language files are kept.
int open_lang_files() { return 0; }
void close_lang_files() {}
void add_lang_program(const char*, const char*) {}
