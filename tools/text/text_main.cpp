/*
 * Passes the arguments after the program's name to RunTextCommand and returns its status.
 */
#include "tools/text/TextCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tools::RunTextCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
