// The configuration file of the API programs, "lib/tvxservice.conf" under the install root:
// sections of key=value lines, per dataset its broker, its services and its limits.
#pragma once

#include "foundation/grow_array.h"
#include "services/api/text.h"

// One line of a services section; absent values are null. Texts are owned.
struct service_conf {
    char* program;
    char* parameters;
    char* login;
    char* min;
    char* max;
};

// The dataset record: the broker's Host and Port, the services (a grow_array of service_conf)
// and the dataset section's values. Absent values are null.
struct dataset_conf {
    char* host = nullptr;
    char* port = nullptr;
    grow_array* services = nullptr;
    char* broker = nullptr;
    char* services_name = nullptr;
    char* timeout = nullptr;
    char* max_connections = nullptr;
    char* data_dir = nullptr;
};

// Every line of the file (any length) but the empty ones, without its line feed: a grow_array
// of owned char*. Null when the path is empty, the file cannot be opened or memory runs out.
grow_array* read_conf_lines(const char* path);
void free_conf_lines(grow_array* lines);

// Copies (owned char*) of the body lines of the first section with that name (case-blind),
// empty when there is none; null when an argument is missing or memory runs out.
grow_array* get_conf_section(const char* name, const grow_array* lines);

// The lines of the section "Broker" / "Dataset" (with "." and the name when a name is given)
// parsed into one list; null when memory runs out.
kv_list* get_broker_conf(const grow_array* lines, const char* broker);
kv_list* get_dataset_conf(const grow_array* lines, const char* dataset);
// The section "Services[.name]": one list per line (a grow_array of kv_list*).
grow_array* get_services_conf(const grow_array* lines, const char* services);
void free_services_conf(grow_array* lists);

// The dataset record; null only when the record itself cannot be allocated.
dataset_conf* load_dataset_conf(const grow_array* lines, const char* dataset);
void free_dataset_conf(dataset_conf* d);
