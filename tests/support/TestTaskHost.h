// The application's part that tasks see, without a window: the task list
// and the receivers, installed as the engine's host while it lives.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"

namespace testsupport {

class TestTaskHost : public CTaskHost {
public:
    TestTaskHost() { SetTaskHost(this); }
    ~TestTaskHost() override
    {
        if (GetTaskHost() == this)
            SetTaskHost(nullptr);
    }
    CTaskManager& GetTaskManager() override { return tasks; }
    CReceiverList& GetReceiverList() override { return receivers; }

    CTaskManager tasks;
    CReceiverList receivers;
};

}  // namespace testsupport
