// Least body until the real one lands: access grants and read-only views of new tables.
void ora_grant_schema(const char*, const char*) {}
