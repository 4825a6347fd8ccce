#include "services/api/conf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

const char* first_nonblank(const char* s) {
    while (blank(*s)) ++s;
    return s;
}

// The name a header line gives its section, or false when the line is no valid header: after
// the first non-blank "[", a balancing "]" later on the line; between them, after blanks, the
// first word.
bool header_name(const char* line, std::string* name) {
    const char* p = first_nonblank(line);
    if (*p != '[') return false;
    int depth = 0;
    const char* close = nullptr;
    for (const char* q = p; *q; ++q) {
        if (*q == '[') ++depth;
        else if (*q == ']' && --depth == 0) {
            close = q;
            break;
        }
    }
    if (!close) return false;
    const char* w = first_nonblank(p + 1);
    const char* e = w;
    while (e < close && !blank(*e)) ++e;
    name->assign(w, size_t(e - w));
    return true;
}

// "Base" or "Base.name"; the name as given (any length).
std::string section_name(const char* base, const char* name) {
    std::string s = base;
    if (name && *name) s += std::string(".") + name;
    return s;
}

bool push_copy(grow_array* a, const char* text) {
    char* copy = strdup(text);
    if (!copy) return false;
    if (array_append(a, &copy) != 0) {
        std::free(copy);
        return false;
    }
    return true;
}

char* line_at(const grow_array* a, int32_t i) { return *static_cast<char**>(array_item(a, i)); }

// The section's lines parsed into one list.
kv_list* section_list(const grow_array* lines, const std::string& name) {
    grow_array* body = get_conf_section(name.c_str(), lines);
    if (!body) return nullptr;
    kv_list* list = kv_list_new();
    for (int32_t i = 0; list && i < body->count; ++i) {
        if (parse_kv_list(list, line_at(body, i)) == -2) {
            kv_list_free(list);
            list = nullptr;
        }
    }
    free_conf_lines(body);
    return list;
}

char* value_of(const kv_list* l, const char* key) {
    str_buf* v = kv_list_get(l, key);
    char* text = v ? sbuf_detach(v) : nullptr;
    sbuf_free(v);
    return text;
}

}  // namespace

grow_array* read_conf_lines(const char* path) {
    if (!path || !*path) return nullptr;
    FILE* f = std::fopen(path, "r");
    if (!f) return nullptr;
    grow_array* lines = array_new(50, int32_t(sizeof(char*)), 15);
    // Lines of any length are read whole.
    char* line = nullptr;
    size_t room = 0;
    ssize_t n;
    while (lines && (n = getline(&line, &room, f)) >= 0) {
        if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
        if (n == 0) continue;
        if (!push_copy(lines, line)) {
            free_conf_lines(lines);
            lines = nullptr;
        }
    }
    std::free(line);
    std::fclose(f);
    return lines;
}

void free_conf_lines(grow_array* lines) {
    if (!lines) return;
    for (int32_t i = 0; i < lines->count; ++i) std::free(line_at(lines, i));
    array_free(lines);
}

grow_array* get_conf_section(const char* name, const grow_array* lines) {
    if (!name || !lines) return nullptr;
    grow_array* body = array_new(15, int32_t(sizeof(char*)), 5);
    if (!body) return nullptr;
    bool inside = false;
    for (int32_t i = 0; i < lines->count; ++i) {
        const char* line = line_at(lines, i);
        const char* p = first_nonblank(line);
        if (*p == '[') {
            // Any line that starts with "[" ends the section before it; the first section of
            // the name counts.
            if (inside) break;
            std::string found;
            inside = header_name(line, &found) && word_cmp(found.c_str(), name) == 0;
            continue;
        }
        if (!inside || *p == '#') continue;
        if (!push_copy(body, line)) {
            free_conf_lines(body);
            return nullptr;
        }
    }
    return body;
}

kv_list* get_broker_conf(const grow_array* lines, const char* broker) {
    return lines ? section_list(lines, section_name("Broker", broker)) : nullptr;
}

kv_list* get_dataset_conf(const grow_array* lines, const char* dataset) {
    return lines ? section_list(lines, section_name("Dataset", dataset)) : nullptr;
}

grow_array* get_services_conf(const grow_array* lines, const char* services) {
    if (!lines) return nullptr;
    grow_array* body = get_conf_section(section_name("Services", services).c_str(), lines);
    if (!body) return nullptr;
    grow_array* lists = array_new(10, int32_t(sizeof(kv_list*)), 5);
    for (int32_t i = 0; lists && i < body->count; ++i) {
        kv_list* l = kv_list_new();
        if (!l || parse_kv_list(l, line_at(body, i)) == -2 || array_append(lists, &l) != 0) {
            kv_list_free(l);
            free_services_conf(lists);
            lists = nullptr;
        }
    }
    free_conf_lines(body);
    return lists;
}

void free_services_conf(grow_array* lists) {
    if (!lists) return;
    for (int32_t i = 0; i < lists->count; ++i) kv_list_free(*static_cast<kv_list**>(array_item(lists, i)));
    array_free(lists);
}

dataset_conf* load_dataset_conf(const grow_array* lines, const char* dataset) {
    auto* d = new (std::nothrow) dataset_conf;
    if (!d) return nullptr;
    kv_list* ds = get_dataset_conf(lines, dataset);
    if (!ds) return d;
    d->broker = value_of(ds, "broker");
    d->services_name = value_of(ds, "services");
    d->timeout = value_of(ds, "timeout");
    d->max_connections = value_of(ds, "max-connections");
    d->data_dir = value_of(ds, "data-dir");
    kv_list_free(ds);
    if (kv_list* br = get_broker_conf(lines, d->broker)) {
        d->host = value_of(br, "Host");
        d->port = value_of(br, "Port");
        kv_list_free(br);
    }
    d->services = array_new(10, int32_t(sizeof(service_conf)), 5);
    if (!d->services) return d;
    grow_array* lists = get_services_conf(lines, d->services_name);
    for (int32_t i = 0; lists && i < lists->count; ++i) {
        kv_list* l = *static_cast<kv_list**>(array_item(lists, i));
        service_conf s{value_of(l, "program"), value_of(l, "parameters"), value_of(l, "login"), value_of(l, "min"),
                       value_of(l, "max")};
        if (array_append(d->services, &s) != 0) {
            for (char* t : {s.program, s.parameters, s.login, s.min, s.max}) std::free(t);
            break;
        }
    }
    free_services_conf(lists);
    return d;
}

void free_dataset_conf(dataset_conf* d) {
    if (!d) return;
    for (int32_t i = 0; d->services && i < d->services->count; ++i) {
        auto* s = static_cast<service_conf*>(array_item(d->services, i));
        for (char* t : {s->program, s->parameters, s->login, s->min, s->max}) std::free(t);
    }
    array_free(d->services);
    for (char* t : {d->host, d->port, d->broker, d->services_name, d->timeout, d->max_connections, d->data_dir})
        std::free(t);
    delete d;
}
