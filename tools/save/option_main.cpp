/*
 * Program entry: passes its arguments to RunOptionCommand and returns its status.
 */
#include "tools/save/OptionEdit.h"

int main(int argc, char** argv) { return tools::RunOptionCommand(argc, argv); }
