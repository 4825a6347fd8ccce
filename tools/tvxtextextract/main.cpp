// tvxtextextract: for each compiled program named on the command line, hands its text items to
// the language files (which add the texts they do not hold yet) and writes the translations
// they know into the program's language image "<table>_<language>.nls".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tvxtextextract/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "platform/fd/unique_fd.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "frontend/lang_files.h"

// The extractor has no program-specific message texts: its own table holds one empty entry.
msg_entry extract_msg_table[1] = {{0, "", nullptr}};

namespace {

constexpr int MAX_TEXT = 80;

bool list_all = false;
bool list_translated = false;
const char* language = "";

// The operations table of a program name: its extension (after the last '.' of the last
// component) replaced by ".op6".
std::string table_name(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
    return base + ".op6";
}

bool read_whole(const std::string& path, std::vector<unsigned char>& out) {
    unique_fd file(open(path.c_str(), O_RDONLY));
    if (!file) {
        std::printf("Can't open '%s' (errno=%d)\n", path.c_str(), errno);
        return false;
    }
    int fd = file.get();
    struct stat st;
    if (fstat(fd, &st) != 0) {
        std::printf("Can't fstat '%s' (errno=%d)\n", path.c_str(), errno);
        return false;
    }
    out.assign(static_cast<size_t>(st.st_size), 0);
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n <= 0) {
            std::printf("Error reading '%s' (errno=%d)\n", path.c_str(), n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the image beside the table through a temporary file renamed into place.
void write_image(const std::string& path, const std::vector<unsigned char>& image) {
    std::string work = path + ".XXXXXX";
    std::vector<char> name(work.begin(), work.end());
    name.push_back('\0');
    unique_fd file(mkstemp(name.data()));
    int fd = file.get();
    if (!file) {
        std::printf("Can't create '%s' (errno=%d)\n", path.c_str(), errno);
        tidy_up(1);
    }
    fchmod(fd, 0644);
    size_t done = 0;
    while (done < image.size()) {
        ssize_t n = write(fd, image.data() + done, image.size() - done);
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            file.reset();
            unlink(name.data());
            std::printf("Error writing to '%s' (errno=%d)\n", path.c_str(), e);
            tidy_up(1);
        }
        done += static_cast<size_t>(n);
    }
    if (file.close() != 0 || rename(name.data(), path.c_str()) != 0) {
        int e = errno;
        unlink(name.data());
        std::printf("Error writing to '%s' (errno=%d)\n", path.c_str(), e);
        tidy_up(1);
    }
}

// A NUL-terminated text of the table at off, at most limit characters, inside the file.
std::string table_text(const std::vector<unsigned char>& t, uint32_t off, size_t limit) {
    if (off == 0 || off >= t.size()) return {};
    const char* p = reinterpret_cast<const char*>(t.data() + off);
    return std::string(p, strnlen(p, std::min(limit, t.size() - off)));
}

void process(const std::string& given) {
    std::string path = table_name(given);
    std::vector<unsigned char> t;
    if (!read_whole(path, t)) return;
    if (t.size() < OPH_SIZE || get_be32(t.data() + OPH_MAGIC) != static_cast<int32_t>(OP_MAGIC) ||
        static_cast<uint32_t>(get_be32(t.data() + OPH_OP_LENGTH)) <= OPH_SIZE) {
        std::printf("Not the correct operation table format - '%s'\n", path.c_str());
        return;
    }
    int version = static_cast<uint16_t>(get_be16(t.data() + OPH_VERSION));
    if (version < OP_VERSION_MIN || version > OP_VERSION_MAX) {
        std::printf("Operations table version incorrect - '%s'\n", path.c_str());
        return;
    }
    int items = static_cast<uint16_t>(get_be16(t.data() + OPH_ITEM_COUNT));
    uint32_t table = get_be24(t.data() + OPH_TEXT_ITEMS);

    std::vector<unsigned char> image(NLS_HEADER_SIZE + NLS_ENTRY_SIZE * (items + 1), 0);
    image[NLS_MAGIC] = NLS_MAGIC_0;
    image[NLS_MAGIC + 1] = NLS_MAGIC_1;
    std::memcpy(image.data() + NLS_TIME, t.data() + OPH_TIME, 4);
    put_be24(image.data() + NLS_TEXT_TABLE, NLS_HEADER_SIZE);
    put_be16(image.data() + NLS_ITEM_COUNT, static_cast<uint16_t>(items));

    std::string system = table_text(t, get_be24(t.data() + OPH_SYSTEM_NAME), 255);
    add_lang_program(system.c_str(), path.c_str());

    for (int i = items - 1; i >= 1; --i) {
        uint64_t at = uint64_t(table) + uint64_t(TXI_SIZE) * i;
        if (table == 0 || at + TXI_SIZE > t.size()) continue;
        const unsigned char* e = t.data() + at;
        int length = e[TXI_LENGTH];
        if (length == 0 || length > MAX_TEXT) length = MAX_TEXT;
        std::string text = table_text(t, get_be24(e + TXI_TEXT), static_cast<size_t>(length));
        char kind = static_cast<char>(e[TXI_KIND]);
        const char* found = insert_lang_text(text.c_str(), static_cast<int>(text.size()), kind);
        bool translated = found != text.c_str();
        if (translated) {
            put_be24(image.data() + NLS_HEADER_SIZE + NLS_ENTRY_SIZE * i, static_cast<uint32_t>(image.size()));
            image.insert(image.end(), found, found + std::strlen(found) + 1);
        }
        if (list_all || (list_translated && translated)) {
            std::printf("%5d:%c '%s'\n", i, kind, text.c_str());
            if (translated) std::printf("        '%s'\n", found);
        }
    }
    std::string base = path.substr(0, path.size() - 4);
    write_image(base + "_" + language + ".nls", image);
}

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    msg_set_program_table(extract_msg_table, 1);
    if (open_lang_files() != 1) {
        std::printf("Language mapping not set up (correctly).\n");
        std::printf("Ensure the TVXLANGDIR and TVXLANGUAGE environments are set\n");
        tidy_up(1);
    }
    const char* code = std::getenv("TVXLANGUAGE");
    if (!code || !*code) {
        std::printf("TVXLANGUAGE environment must be set\n");
        tidy_up(1);
    }
    language = code;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        for (const char* c = argv[first] + 1; *c; ++c) {
            if (*c == 'x' || *c == 'X') list_all = true;
            else if ((*c == 'v' || *c == 'V') && !list_all) list_translated = true;
        }
    }
    bool headed = list_all || list_translated || argc - first > 1;
    for (int i = first; i < argc; ++i) {
        if (headed) std::printf("%s:\n", argv[i]);
        process(argv[i]);
    }
    tidy_up(0);
}
