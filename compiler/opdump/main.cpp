// tvxopdump: prints an operations table (".op6") in readable form.
#include <cstdio>
#include <cstring>

#include "format/op_dump.h"
#include "format/op_file.h"

static void usage(FILE* to, const char* program) {
    std::fprintf(to, "Usage: %s file.op6\nPrints the operations table in readable form.\n", program);
}

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout, argv[0]);
        return 0;
    }
    // A name that starts with '-' is an option this tool does not have (./-x names such a file).
    if (argc != 2 || argv[1][0] == '-') {
        if (argc == 2) std::fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[1]);
        usage(stderr, argv[0]);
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
