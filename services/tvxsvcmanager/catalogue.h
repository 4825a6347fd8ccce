// The service manager's catalogue: per configured service, the API procedures of its program
// and their parameters, read once at start from the compiled operations table.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grow_array.h"
#include "services/api/text.h"

// The manager's messages: formatted on standard error, flushed at once.
void mgr_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct api_param {
    std::string name;   // the field name
    char type = 0;      // type letter
    uint16_t size = 0;  // size word
    int occurs = 1;
    int direction = 0;  // 0 IN, 1 OUT
};

struct api_proc_node {
    std::string name;
    std::vector<api_param> params;  // the IN parameters first, then the OUT ones
};

struct service_node {
    // Copies of the configured values; absent ones are empty.
    std::string program, parameters, login, min, max;
    bool has_min = false, has_max = false;
    std::vector<api_proc_node> procs;
    std::vector<pid_t> processes;  // started for it, oldest first
};

// What the catalogue's log lines name.
struct catalogue_ctx {
    const char* program_name;  // this program
    const char* conf_path;
    const char* dataset;
    bool verbose;
};

// Builds the list from the configured services (a grow_array of service_conf): 0 when every
// configured service was loaded, else -1 (the log tells why).
int load_services(const catalogue_ctx& ctx, const grow_array* conf, std::vector<service_node>* out);
// Reads the API procedures of the node's program from its operations table: 0 or -1.
int load_service_optable(const catalogue_ctx& ctx, service_node* node);

// The type name and picture text of a parameter (picture empty when there is none).
const char* param_type_name(char letter);
std::string param_picture(char letter, uint16_t size);

// The api-list and api-params answers: status, message and reply list of a request.
void reply_api_list(const std::vector<service_node>& services, const kv_list* request, int* status,
                    std::string* message, kv_list* reply);
void reply_api_params(const std::vector<service_node>& services, const kv_list* request, int* status,
                      std::string* message, kv_list* reply);
