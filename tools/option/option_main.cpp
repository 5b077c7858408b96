/*
 * Returns RunOptionCommand's result as the exit code, nothing more.
 */
#include "tools/option/OptionSeed.h"

int main(int argc, char** argv) { return tools::RunOptionCommand(argc, argv); }
