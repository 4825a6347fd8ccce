#include "services/tvxsvcmanager/catalogue.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/bigendian.h"
#include "format/op_file.h"
#include "format/op_layout.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "foundation/value.h"
#include "services/api/conf.h"

namespace {

constexpr int kNameMax = 259;  // characters of a program's first word

// A text of the table at a 24-bit link, or "" for a link outside the area.
std::string text_at(const std::vector<unsigned char>& op, uint32_t at) {
    if (at == 0 || at >= op.size()) return "";
    const char* p = reinterpret_cast<const char*>(op.data() + at);
    return std::string(p, strnlen(p, op.size() - at));
}

bool inside(const std::vector<unsigned char>& op, uint32_t at, int size) {
    return at != 0 && uint64_t(at) + uint64_t(size) <= op.size();
}

// The parameter nodes from first, in list order. False for a link outside the area or a list
// that does not end (more nodes than the area could hold).
bool build_param_list(const std::vector<unsigned char>& op, uint32_t first, int direction, api_proc_node* proc) {
    size_t guard = op.size() / PARAM_SIZE + 1;
    for (uint32_t p = first; p; p = get_be24(op.data() + p + PARAM_NEXT)) {
        if (!inside(op, p, PARAM_SIZE) || guard-- == 0) return false;
        uint32_t f = get_be24(op.data() + p + PARAM_FIELD);
        if (!inside(op, f, FD_SIZE)) return false;
        const unsigned char* fd = op.data() + f;
        api_param a;
        a.name = text_at(op, get_be24(fd + FD_NAME));
        a.type = char(fd[FD_TYPE]);
        a.size = uint16_t(get_be16(fd + FD_SIZEWORD));
        a.occurs = get_be16(fd + FD_OCCURS);
        a.direction = direction;
        proc->params.push_back(std::move(a));
    }
    return true;
}

int scan_api_procs(const catalogue_ctx& ctx, const std::vector<unsigned char>& op, service_node* node) {
    size_t guard = op.size() / PROC_SIZE + 1;
    for (uint32_t e = get_be24(op.data() + OPH_PROCS); e; e = get_be24(op.data() + e + PROC_NEXT)) {
        if (!inside(op, e, PROC_SIZE) || guard-- == 0) {
            mgr_log("%s: Not the correct operation table format\n", ctx.program_name);
            return -1;
        }
        const unsigned char* pe = op.data() + e;
        uint16_t flags = uint16_t(get_be16(pe + PROC_FLAGS_A));
        if ((flags & PROC_KIND_MASK) != PROC_KIND_PROCEDURE || !(flags & PROCA_API)) continue;
        api_proc_node proc;
        proc.name = text_at(op, get_be24(pe + PROC_NAME));
        if (ctx.verbose)
            mgr_log("%s: Found API procedure '%s' in the '%s' program\n", ctx.program_name, proc.name.c_str(),
                    node->program.c_str());
        if (!build_param_list(op, get_be24(pe + PROC_PARAMS), 0, &proc) ||
            !build_param_list(op, get_be24(pe + PROC_RETURNS), 1, &proc)) {
            mgr_log("%s: Not the correct operation table format\n", ctx.program_name);
            return -1;
        }
        node->procs.push_back(std::move(proc));
    }
    if (node->procs.empty()) {
        mgr_log("%s: Error - No API procedures found in the '%s' API program\n", ctx.program_name,
                node->program.c_str());
        return -1;
    }
    return 0;
}

// The header and the operation area of an open table.
int read_optable_header(const catalogue_ctx& ctx, FILE* f, service_node* node) {
    unsigned char header[OPH_SIZE];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) {
        mgr_log("%s: Error reading the file header (errno=%d)\n", ctx.program_name, errno);
        return -1;
    }
    int check = op_header_check(header, 0);
    if (check == OPFILE_MAGIC || check == OPFILE_LENGTH) {
        mgr_log("%s: Not the correct operation table format\n", ctx.program_name);
        mgr_log("%s: Magic number was 0x%lx (needed 0x%lx)\n", ctx.program_name,
                static_cast<unsigned long>(uint32_t(get_be32(header + OPH_MAGIC))), static_cast<unsigned long>(OP_MAGIC));
        return -1;
    }
    uint32_t n = uint32_t(get_be32(header + OPH_OP_LENGTH));
    std::vector<unsigned char> op;
    try {
        op.resize(n);
    } catch (const std::bad_alloc&) {
        mgr_log("%s: Can't allocate memory for the header of the operations table\n", ctx.program_name);
        return -1;
    }
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        mgr_log("%s: Error seeking to the start of the operations table\n", ctx.program_name);
        return -1;
    }
    if (std::fread(op.data(), 1, n, f) != n) {
        mgr_log("%s: Error in the header of the operations table'\n", ctx.program_name);
        return -1;
    }
    return scan_api_procs(ctx, op, node);
}

}  // namespace

void mgr_log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fflush(stderr);
}

int load_service_optable(const catalogue_ctx& ctx, service_node* node) {
    if (node->program.empty()) {
        mgr_log("%s: No API service application provided to load operations table\n", ctx.program_name);
        return -1;
    }
    // The first word of the value names the program; a word too long for a path is refused.
    size_t end = 0;
    while (end < node->program.size() && static_cast<unsigned char>(node->program[end]) > 32) ++end;
    std::string word = node->program.substr(0, end);
    char path[TVX_PATH_MAX] = "";
    if (word.size() <= size_t(kNameMax)) {
        expand_path_vars(word.c_str(), path, sizeof path);
        path_set_ext(path, ".op6", sizeof path);
    }
    char found[4096];
    const char* tvxpath = std::getenv("TVXPATH");
    if (!path[0] || !find_file_on_path(path, tvxpath, found, sizeof found)) {
        mgr_log("%s: Cannot locate the operations table for '%s'\n", ctx.program_name, node->program.c_str());
        return -1;
    }
    FILE* f = std::fopen(found, "rb");
    if (!f) {
        mgr_log("%s: Can't open the '%s' file (errno=%d)\n", ctx.program_name, found, errno);
        return -1;
    }
    int r = read_optable_header(ctx, f, node);
    std::fclose(f);
    return r;
}

int load_services(const catalogue_ctx& ctx, const grow_array* conf, std::vector<service_node>* out) {
    if (!conf) {
        mgr_log("%s: Error in API services in the '%s' configuration file for the '%s' dataset\n", ctx.program_name,
                ctx.conf_path, ctx.dataset);
        std::fflush(stderr);
        return -1;
    }
    if (conf->count == 0) {
        mgr_log("%s: No API services were found in the '%s' configuration file for the '%s' dataset\n",
                ctx.program_name, ctx.conf_path, ctx.dataset);
        std::fflush(stderr);
        return -1;
    }
    int result = 0;
    for (int32_t i = 0; i < conf->count; ++i) {
        auto* s = static_cast<const service_conf*>(array_item(conf, i));
        if (!s->program || !s->program[0]) {
            mgr_log("%s: Missing API service application found in the '%s' configuration file for the '%s' dataset\n",
                    ctx.program_name, ctx.conf_path, ctx.dataset);
            continue;
        }
        service_node node;
        node.program = s->program;
        if (s->parameters) node.parameters = s->parameters;
        if (s->login) node.login = s->login;
        if (s->min) node.min = s->min, node.has_min = true;
        if (s->max) node.max = s->max, node.has_max = true;
        if (load_service_optable(ctx, &node) != 0) {
            mgr_log("%s: Error loading operations table for API service '%s' for the '%s' dataset\n",
                    ctx.program_name, node.program.c_str(), ctx.dataset);
            result = -1;
        }
        out->push_back(std::move(node));
    }
    // Lines without a program alone leave nothing to serve.
    if (out->empty()) {
        mgr_log("%s: No API services were found in the '%s' configuration file for the '%s' dataset\n",
                ctx.program_name, ctx.conf_path, ctx.dataset);
        result = -1;
    }
    std::fflush(stderr);
    return result;
}

const char* param_type_name(char letter) {
    switch (letter) {
        case 'A': return "alpha";
        case 'B': return "boolean";
        case 'D': return "date";
        case 'F': return "float";
        case 'J': return "datetime";
        case 'N': return "numeric";
        case 'P': return "packed";
        case 'S': return "string";
        case 'T': return "time";
        case 'X': return "blob";
        case 'Z': return "zoned";
        default: return "unknown";
    }
}

std::string param_picture(char letter, uint16_t size) {
    switch (letter) {
        case 'A': return fld_is_number(size) ? "" : std::to_string(size);
        case 'F':
        case 'N':
        case 'P':
        case 'Z':
            if (!fld_is_number(size)) return "";
            return std::string(fld_is_signed(size) ? "-" : "") + std::to_string(fld_integers(size)) + "." +
                   std::to_string(fld_decimals(size));
        case 'S': return std::to_string(size);
        default: return "";
    }
}

namespace {

// The value of the key written exactly (no index), or false.
bool request_value(const kv_list* request, const char* key, std::string* value) {
    str_buf* v = kv_list_get(request, key);
    if (!v) return false;
    *value = v->text ? v->text : "";
    sbuf_free(v);
    return true;
}

const service_node* find_service(const std::vector<service_node>& services, const std::string& program) {
    for (const service_node& s : services)
        if (word_cmp(s.program.c_str(), program.c_str()) == 0) return &s;
    return nullptr;
}

}  // namespace

void reply_api_list(const std::vector<service_node>& services, const kv_list* request, int* status,
                    std::string* message, kv_list* reply) {
    std::string program;
    if (!request_value(request, "program", &program)) {
        *status = -1;
        *message = "No 'program' key specified";
        return;
    }
    const service_node* s = find_service(services, program);
    if (!s) return;
    int i = 0;
    for (const api_proc_node& p : s->procs)
        if (!p.name.empty()) kv_list_add_indexed(reply, "api", i++, p.name.c_str());
}

void reply_api_params(const std::vector<service_node>& services, const kv_list* request, int* status,
                      std::string* message, kv_list* reply) {
    std::string program, api;
    if (!request_value(request, "program", &program)) {
        *status = -1;
        *message = "No 'program' key specified";
        return;
    }
    if (!request_value(request, "api", &api)) {
        *status = -1;
        *message = "No 'api' key specified";
        return;
    }
    const service_node* s = find_service(services, program);
    if (!s) return;
    for (const api_proc_node& p : s->procs) {
        if (word_cmp(p.name.c_str(), api.c_str()) != 0) continue;
        int i = 0;
        for (const api_param& a : p.params) {
            if (a.name.empty()) continue;
            kv_list_add_indexed(reply, "param", i, a.name.c_str());
            kv_list_add_indexed(reply, "type", i, param_type_name(a.type));
            std::string pic = param_picture(a.type, a.size);
            if (!pic.empty()) kv_list_add_indexed(reply, "pic", i, pic.c_str());
            if (a.occurs > 1) kv_list_add_indexed_int(reply, "occurs", i, a.occurs);
            kv_list_add_indexed(reply, "dir", i, a.direction ? "OUT" : "IN");
            ++i;
        }
        return;
    }
}
