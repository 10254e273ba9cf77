// Variables the program sets in its own environment for the libraries of its own process (and the
// helper processes those start, which inherit the environment), not for the programs it starts for
// the player. spawn_process leaves them out of every child's environment and the shell's URL opener
// unsets them for the handler it starts, so the game, the installer's processors and the browser
// start with the environment the program was started with. A value that was set before the program
// set its own is the player's: it stays, and every child gets it.
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// Sets `name` to `value` unless the variable is set already (even to an empty text), and then
// remembers the name as the program's own. It changes the environment: call it before any other
// thread starts.
void set_own_environment(const char* name, const char* value);

// The names set_own_environment set, in the order it set them.
std::vector<std::string> own_environment_names();

}  // namespace ostrel
