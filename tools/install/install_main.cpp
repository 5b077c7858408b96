/*
 * Returns RunInstallCommand's result as the exit code, nothing more.
 */
#include "tools/install/Installer.h"

int main(int argc, char** argv) { return tools::RunInstallCommand(argc, argv); }
