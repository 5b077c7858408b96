/*
 * Hands the raw arguments to RunSystemDataCommand and returns its status.
 */
#include "tools/sysdata/SystemDataWriter.h"

int main(int argc, char** argv) { return tools::RunSystemDataCommand(argc, argv); }
