/*
 * Hands the arguments, without the program's name, to RunArcCommand.
 */
#include "tools/archive/ArcCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunArcCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
