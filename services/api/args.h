// Splitting a configured parameter text into the words of an argument vector, without a shell.
#pragma once

#include <string>
#include <vector>

// Words are separated by blanks (spaces and tabs); a double or single quote groups what stands
// up to the same quote into the word, without the quotes ("a b"c is the one word a bc). A quote
// that is not closed runs to the end of the text. Nothing else is special.
std::vector<std::string> split_args(const char* text);
