// What the game's tasks need of the application: its task manager and the
// main window's receiver list. The application publishes itself here once
// its window exists (the global application pointer, seen through the part
// that tasks use).
#pragma once

class CTaskManager;
class CReceiverList;

class CTaskHost {
public:
    // A host that is destroyed while published withdraws itself.
    virtual ~CTaskHost();
    virtual CTaskManager& GetTaskManager() = 0;
    virtual CReceiverList& GetReceiverList() = 0;
};

// The published host, or null before the application runs.
CTaskHost* GetTaskHost();
void SetTaskHost(CTaskHost* host);
