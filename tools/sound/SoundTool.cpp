/*
 * Passes the arguments after the program's name to RunSoundCommand and returns its status.
 */
#include "tools/sound/SoundCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunSoundCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
