// The development menu's message table: every text it shows is fetched by number, so that a
// language's message file replaces it.
#pragma once

#include <string>

// Registers the table with the message catalogue (done at start-up, and on first use).
void dm_messages_register();
// The text of a message of the development menu's block (or of the common block).
const char* dm_text(int number);
// "text 'name' text" of two messages around a name; "text 'name'" when `after` is 0.
std::string dm_named(int before, const std::string& name, int after = 0);
