// The base of every task of the game.
//
// An engine task joined with a message receiver that serves as the task's
// input listener. Tasks open one another in one pattern: the opener hands
// itself and one of its operations to the task it opens, starts it, then
// ends or suspends itself; when the opened task ends it calls that
// operation once, which starts the opener again.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "engine/core/CTask.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

class CTaskManager;
class CReceiverList;

class CBaseTask : public CTask, public CMessageReceiver {
public:
    static constexpr std::uint32_t kDefaultPriority = 0x80000000u;

    // The completion callback, an operation called on the owner.
    using Callback = std::function<void(CBaseTask& owner)>;

    CBaseTask() = default;
    ~CBaseTask() override = default;

    // Binds an operation of the owner's own class as the callback.
    template <class Owner>
    static Callback Resume(void (Owner::*operation)())
    {
        static_assert(std::is_base_of_v<CBaseTask, Owner>, "the owner is a task");
        return [operation](CBaseTask& owner) {
            if (auto* o = dynamic_cast<Owner*>(&owner))
                (o->*operation)();
            else
                ReportWrongOwner();
        };
    }

    void SetOwner(CBaseTask* owner) { m_pOwner = owner; }
    CBaseTask* GetOwner() const { return m_pOwner; }
    void SetCallback(Callback callback) { m_callback = std::move(callback); }
    template <class Owner>
    void SetCallback(void (Owner::*operation)())
    {
        m_callback = Resume(operation);
    }
    const Callback& GetCallback() const { return m_callback; }

    // Registers the listener, remembers the priority and links the task:
    // AddTask's answer (0 linked, 1 bad priority, 2 already linked).
    std::uint32_t Start(std::uint32_t priority);
    // 1: take the task out (end flag, listener removal) without calling back;
    // answers 1 when it was linked. 0: put it back at the remembered
    // priority; answers 1 when it was still linked, else AddTask's answer.
    std::uint32_t Suspend(int flag);
    // Ends the task and calls the owner back once.
    void End();

    // The shared resume operation: starts this task again at the default
    // priority.
    void OnTransitionEnd();

    // Sets the clicked flag on an Enter-key or mouse-button release; always
    // answers 0 so that the message goes on to the later receivers.
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::int32_t GetClicked() const { return m_bClicked; }
    void SetClicked(std::int32_t clicked) { m_bClicked = clicked; }
    std::uint32_t GetStartPriority() const { return m_priority; }
    // 1 when the task is in the application's task list.
    int IsLinked() const;

    // Gives the listener its class name and the task its description.
    void SetNames(std::string className, std::string description);

private:
    static void ReportWrongOwner();
    std::uint32_t Link(const char* caller, std::uint32_t priority);

    Callback m_callback;
    std::int32_t m_bClicked = 0;
    CBaseTask* m_pOwner = nullptr;
    std::uint32_t m_priority = kDefaultPriority;
};
