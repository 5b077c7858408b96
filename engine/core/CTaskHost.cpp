/*
 * Keeps one process-wide host pointer, which a host's destructor clears only if published.
 */
#include "engine/core/CTaskHost.h"

namespace {

CTaskHost* g_pTaskHost = nullptr;

} // namespace

CTaskHost::~CTaskHost()
{
    if (g_pTaskHost == this)
        g_pTaskHost = nullptr;
}

CTaskHost* GetTaskHost() { return g_pTaskHost; }

void SetTaskHost(CTaskHost* host) { g_pTaskHost = host; }
