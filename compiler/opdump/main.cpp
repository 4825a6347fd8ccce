// tvxopdump: prints an operations table (".op6") in readable form.
#include <cstdio>

#include "format/op_dump.h"
#include "format/op_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s file.op6\n", argv[0]);
        return 2;
    }
    op_table_image image;
    int status = op_file_read(argv[1], image);
    if (status != OPFILE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], op_file_status_text(status));
        return 1;
    }
    std::fputs(op_dump(image).c_str(), stdout);
    return 0;
}
