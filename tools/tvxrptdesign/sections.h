// The section list with its command bar, and the changes to a query definition's command
// groups and report header statements.
#pragma once

#include <string>
#include <vector>

namespace rptpaint {

// The list; 0 when the file holds no section, else 1 when the user leaves it.
int section_list();

// Group kinds in their order: "report header" 0 ... "report footer" 6; -1 for another heading.
int group_rank(const char* heading);
extern const char* const group_kinds[7];

// Inserts the heading of a new command group at its place: 1 when the file changed.
int add_command_group(int kind, const std::vector<std::string>& fields);
// Removes the current command group: 1 when the file changed.
int remove_command_group();
// Rewrites the header statements from the model's values.
int write_report_header();
// The Others dialog: 1 when the values were accepted (and written).
int report_header_dialog();

// The section list's Compile/Check and eXecute commands.
void rp_run_compile();
void rp_run_program();

}  // namespace rptpaint
