// The built-in functions a query may call at run time.
#pragma once

// Runs built-in code with argc values on the expression stack; the result replaces them. A
// code the runner does not know ends the program with "Function unknown".
void call_builtin(int code, int argc);
// Whether the runner knows the code (for tests and messages).
bool runner_knows_builtin(int code);
// Gives back the temporary texts of the built-ins once their results were stored.
void builtin_texts_release();
