// moriha2-fix: puts the updated game files that lie beside it in place of
// the installed ones.
#include "patcher/Patcher.h"
#include "patcher/PatcherServices.h"

#include <string>
#include <vector>

int main()
{
    patcher::PatcherServices services;
    const std::vector<std::string> files = {MORIHA2_PATCH_FILES};
    return patcher::RunPatcher(services, files);
}
