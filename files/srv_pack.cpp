// Run packing of file-server payloads.
#include "files/srv.h"

int srv_pack(const unsigned char* in, int n, unsigned char* out, int out_size) {
    if (n <= 10) return -1;
    int o = 0;
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && run < 255 && in[i + run] == in[i]) run++;
        if (run >= 4) {
            if (o + 3 >= n || o + 3 > out_size) return -1;
            out[o++] = 0x80;
            out[o++] = static_cast<unsigned char>(run);
            out[o++] = in[i];
            i += run;
            continue;
        }
        if (in[i] == 0x80) {
            if (o + 2 >= n || o + 2 > out_size) return -1;
            out[o++] = 0x80;
            out[o++] = 0x00;
        } else {
            if (o + 1 >= n || o + 1 > out_size) return -1;
            out[o++] = in[i];
        }
        i++;
    }
    return o < n ? o : -1;
}

int srv_unpack(const unsigned char* in, int n, unsigned char* out, int out_size) {
    int o = 0;
    for (int i = 0; i < n;) {
        if (in[i] != 0x80) {
            if (o >= out_size) return -1;
            out[o++] = in[i++];
            continue;
        }
        if (i + 1 >= n) return -1;
        int count = in[i + 1];
        if (count == 0) {
            if (o >= out_size) return -1;
            out[o++] = 0x80;
            i += 2;
            continue;
        }
        if (i + 2 >= n || o + count > out_size) return -1;
        for (int k = 0; k < count; k++) out[o++] = in[i + 2];
        i += 3;
    }
    return o;
}
