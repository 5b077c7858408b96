/*
 * Scripted receivers write "tag:msg" into a log, and the tests compare that log with the order in
 * which CReceiverList should offer each message. Make registers a receiver with the fixture's list
 * and Send dispatches one message to it; tests that need other lifetimes build their own lists.
 * SetRemoveRequest just marks a receiver: it is passed over while the mark stands, and it leaves
 * the list when the outermost Dispatch ends or Purge is called. A destroyed receiver leaves
 * without a request. Several tests change the list from inside a handler, while Dispatch is still
 * walking it.
 */
#include "engine/core/CReceiverList.h"

#include "platform/win/WinMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records "tag:msg" for each message it sees, runs a per-test action, and
// answers a fixed value.
class ScriptedReceiver : public CMessageReceiver {
public:
    // The log is held by reference, so it has to live as long as messages can still reach the
    // receiver.
    ScriptedReceiver(std::string tag, std::vector<std::string>& log, LRESULT answer = 0)
        : m_tag(std::move(tag)), m_log(log), m_answer(answer)
    {
    }
    LRESULT OnMessage(HWND, UINT msg, WPARAM, LPARAM) override
    {
        m_log.push_back(m_tag + ":" + std::to_string(msg));
        // Copied before the action runs, because the action may destroy this receiver; after
        // action(msg) no member may be read.
        const LRESULT answer = m_answer;
        if (action)
            action(msg);
        return answer;
    }
    std::function<void(UINT)> action;

private:
    std::string m_tag;
    std::vector<std::string>& m_log;
    LRESULT m_answer;
};

class ReceiverListTest : public ::testing::Test {
protected:
    ScriptedReceiver& Make(const std::string& tag, LRESULT answer = 0)
    {
        // The list is given a raw pointer, so each receiver sits in its own allocation and keeps
        // its address when the vector grows.
        m_receivers.push_back(std::make_unique<ScriptedReceiver>(tag, log, answer));
        list.Add(m_receivers.back().get());
        return *m_receivers.back();
    }
    std::vector<std::string> Send(UINT msg, LRESULT* result = nullptr)
    {
        // Cleared first, so the returned copy holds this one dispatch and nothing from earlier
        // ones.
        log.clear();
        const LRESULT r = list.Dispatch(nullptr, msg, 0, 0);
        if (result)
            *result = r;
        return log;
    }
    // Members are destroyed in reverse order: the list first, then the receivers, then the log
    // they refer to.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<ScriptedReceiver>> m_receivers;
    CReceiverList list;
};

TEST_F(ReceiverListTest, OfferedInRegistrationOrderUntilANonZeroAnswer)
{
    Make("window");
    Make("app");
    // Starts at -1 so that the 0 expected below has to come from Dispatch.
    LRESULT result = -1;
    EXPECT_THAT(Send(1, &result), ElementsAre("window:1", "app:1"));
    EXPECT_EQ(result, 0) << "nobody answered: the default procedure's answer";

    // The answer 7 ends the walk, so "after" is registered but missing from the log of message 2.
    Make("taker", 7);
    Make("after");
    EXPECT_THAT(Send(2, &result), ElementsAre("window:2", "app:2", "taker:2"));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(m_receivers[0]->GetName(), "Default Name");
}

TEST_F(ReceiverListTest, RemovalScenarios)
{
    struct Case {
        const char* what;
        // Runs in b's handler during the first dispatch; a, b, c answer 0.
        std::function<void(CReceiverList&, ScriptedReceiver& a, ScriptedReceiver& b, ScriptedReceiver& c)> inB;
        std::vector<std::string> first;
        std::vector<std::string> second;
        std::size_t countAfter;
        // When true, a already has a pending request as dispatch 1 starts. It is skipped there,
        // but b withdraws the request before the purge, so a is back for message 2.
        bool aAskedBefore = false;
    };
    const Case cases[] = {
        {"b asks for its own removal",
         [](auto&, auto&, auto& b, auto&) { b.SetRemoveRequest(1); },
         {"a:1", "b:1", "c:1"},
         {"a:2", "c:2"},
         2},
        {"b asks for c's removal: c is passed over at once",
         [](auto&, auto&, auto&, auto& c) { c.SetRemoveRequest(1); },
         {"a:1", "b:1"},
         {"a:2", "b:2"},
         2},
        {"b asks to leave and registers again: it keeps its place",
         [](auto& l, auto&, auto& b, auto&) {
             // Add on a receiver that is still listed clears its request instead of appending it,
             // which is why b stays between a and c.
             b.SetRemoveRequest(1);
             l.Add(&b);
         },
         {"a:1", "b:1", "c:1"},
         {"a:2", "b:2", "c:2"},
         3},
        {"b withdraws a's request",
         [](auto&, auto& a, auto&, auto&) { a.SetRemoveRequest(0); },
         {"b:1", "c:1"},
         {"a:2", "b:2", "c:2"},
         3,
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> runs;
        CReceiverList l;
        // The third receiver is called r because c is the loop's case, but it logs as "c".
        ScriptedReceiver a("a", runs), b("b", runs), r("c", runs);
        l.Add(&a);
        l.Add(&b);
        l.Add(&r);
        a.SetRemoveRequest(c.aAskedBefore ? 1 : 0);
        // Acts on message 1 alone, so dispatch 2 shows the resulting list without changing it
        // again.
        b.action = [&](UINT msg) {
            if (msg == 1)
                c.inB(l, a, b, r);
        };
        l.Dispatch(nullptr, 1, 0, 0);
        EXPECT_EQ(runs, c.first) << c.what;
        runs.clear();
        l.Dispatch(nullptr, 2, 0, 0);
        EXPECT_EQ(runs, c.second) << c.what;
        EXPECT_EQ(l.GetCount(), c.countAfter) << c.what;
    }
}

TEST_F(ReceiverListTest, RemovalAndReRegistrationBetweenDispatchesKeepsTheOrder)
{
    ScriptedReceiver& a = Make("a");
    Make("b");
    // Nothing is dispatched or purged between the request and Add, so a is still listed, loses its
    // request and keeps first place. After the Purge further down it really is gone, and the same
    // Add puts it behind b.
    a.SetRemoveRequest(1);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_EQ(a.GetRemoveRequest(), 0);
    EXPECT_THAT(Send(1), ElementsAre("a:1", "b:1"));

    a.SetRemoveRequest(1);
    list.Purge();
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(a.GetList(), nullptr);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_THAT(Send(2), ElementsAre("b:2", "a:2")) << "once purged, it registers at the end";
}

TEST_F(ReceiverListTest, ARequestMadeBeforeRegistrationIsForgotten)
{
    ScriptedReceiver early("early", log);
    early.SetRemoveRequest(1);
    EXPECT_EQ(list.Add(&early), 1);
    EXPECT_THAT(Send(1), ElementsAre("early:1"));
    // The second message matters: had the old request survived Add, the first dispatch could have
    // purged the receiver at its end.
    EXPECT_THAT(Send(2), ElementsAre("early:2"));
}

TEST_F(ReceiverListTest, ReceiversAddedByAHandlerAreReachedInTheSameDispatch)
{
    ScriptedReceiver& a = Make("a");
    ScriptedReceiver late("late", log);
    // Dispatch has to notice entries appended during its walk; with a count taken at the start,
    // late would miss message 1.
    a.action = [&](UINT) { list.Add(&late); };
    EXPECT_THAT(Send(1), ElementsAre("a:1", "late:1"));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(ReceiverListTest, HoldsAtMost256AndChecksMembershipFirst)
{
    for (int i = 0; i < 256; ++i)
        Make("r" + std::to_string(i));
    EXPECT_EQ(list.GetCount(), 256u);
    ScriptedReceiver extra("extra", log);
    EXPECT_EQ(list.Add(&extra), 0);
    EXPECT_EQ(extra.GetList(), nullptr);

    // A listed receiver that asked to leave may still re-register at the
    // limit, and then stays.
    m_receivers[10]->SetRemoveRequest(1);
    // Add must look for the receiver before it looks at the limit. In the other order this call
    // would return 0, the request would stand, and the next Send would leave 255 receivers.
    EXPECT_EQ(list.Add(m_receivers[10].get()), 1);
    Send(1);
    EXPECT_EQ(list.GetCount(), 256u);
    EXPECT_EQ(m_receivers[10]->GetList(), &list);
}

TEST_F(ReceiverListTest, BelongsToOneListAtATime)
{
    ScriptedReceiver& a = Make("a");
    CReceiverList other;
    // Refused while a belongs to the first list; a request alone does not free it, the Purge does.
    EXPECT_EQ(other.Add(&a), 0);
    a.SetRemoveRequest(1);
    list.Purge();
    EXPECT_EQ(other.Add(&a), 1);
}

TEST_F(ReceiverListTest, NestedDispatchPurgesOnlyWhenTheOutermostEnds)
{
    ScriptedReceiver& a = Make("a");
    ScriptedReceiver& b = Make("b");
    Make("c");
    std::size_t countInside = 0;
    // As a mode change does: a's handler asks to leave, then the change
    // sends a message synchronously.
    a.action = [&](UINT msg) {
        if (msg != 1)
            return;
        a.SetRemoveRequest(1);
        // The nested walk skips a and reaches b and c, where b asks to leave too. Back in the
        // outer walk b is passed over and c gets message 1; then both requests are carried out,
        // taking the count from 3 to 1.
        list.Dispatch(nullptr, 100, 0, 0);
        countInside = list.GetCount();
    };
    b.action = [&](UINT msg) {
        if (msg == 100)
            b.SetRemoveRequest(1);
    };
    EXPECT_THAT(Send(1), ElementsAre("a:1", "b:100", "c:100", "c:1"));
    EXPECT_EQ(countInside, 3u) << "nothing purged by the nested dispatch";
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_THAT(Send(2), ElementsAre("c:2"));
}

TEST_F(ReceiverListTest, NestedDispatchThatIsAnsweredStillWaitsForTheOuter)
{
    ScriptedReceiver& a = Make("a");
    Make("taker", 5);
    LRESULT inner = 0;
    a.action = [&](UINT msg) {
        if (msg != 1)
            return;
        a.SetRemoveRequest(1);
        // The taker's 5 cuts the nested walk short. That early exit must count as a nested end,
        // not the outermost one, or a would be unlisted while its handler is still running.
        inner = list.Dispatch(nullptr, 100, 0, 0);
        EXPECT_EQ(a.GetList(), &list);
    };
    LRESULT outer = 0;
    EXPECT_THAT(Send(1, &outer), ElementsAre("a:1", "taker:100", "taker:1"));
    EXPECT_EQ(inner, 5);
    EXPECT_EQ(outer, 5);
    EXPECT_EQ(a.GetList(), nullptr);
}

TEST_F(ReceiverListTest, DestroyedReceiversLeaveTheList)
{
    struct Case {
        const char* what;
        // Which of a, b, c dies, and whose handler kills it (-1: before the
        // dispatch).
        int victim;
        int killer;
        std::vector<std::string> first;
    };
    // A later victim must not be called at all, while the death of an earlier one, or of the
    // running one, must not make the walk skip c.
    const Case cases[] = {
        {"between dispatches", 1, -1, {"a:1", "c:1"}},
        {"a later one, from a handler", 2, 0, {"a:1", "b:1"}},
        {"an earlier one, from a handler", 0, 1, {"a:1", "b:1", "c:1"}},
        {"itself, from its own handler", 1, 1, {"a:1", "b:1", "c:1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> runs;
        CReceiverList l;
        std::vector<std::unique_ptr<ScriptedReceiver>> r;
        for (const char* tag : {"a", "b", "c"}) {
            r.push_back(std::make_unique<ScriptedReceiver>(tag, runs));
            l.Add(r.back().get());
        }
        if (c.killer < 0)
            r[c.victim].reset();
        else
            r[c.killer]->action = [&r, &c](UINT) { r[c.victim].reset(); };
        l.Dispatch(nullptr, 1, 0, 0);
        EXPECT_EQ(runs, c.first) << c.what;
        EXPECT_EQ(l.GetCount(), 2u) << c.what;
        runs.clear();
        l.Dispatch(nullptr, 2, 0, 0);
        EXPECT_EQ(runs.size(), 2u) << c.what;
    }
}

// The dying list clears the back pointers of its receivers. Without that, a could not join another
// list, and its own destructor would reach for a list that is gone.
TEST(ReceiverListLifetime, ListDestroyedBeforeItsReceivers)
{
    std::vector<std::string> log;
    auto a = std::make_unique<ScriptedReceiver>("a", log);
    {
        CReceiverList list;
        list.Add(a.get());
        a->SetRemoveRequest(1);
    }
    EXPECT_EQ(a->GetList(), nullptr);
    CReceiverList next;
    EXPECT_EQ(next.Add(a.get()), 1);
    a.reset();
    EXPECT_EQ(next.GetCount(), 0u);
}

TEST(ReceiverListThreads, RegistrationFromAnotherThreadDuringDispatches)
{
    std::vector<std::string> log;
    CReceiverList list;
    ScriptedReceiver first("first", log);
    list.Add(&first);
    std::vector<std::unique_ptr<ScriptedReceiver>> added;
    std::vector<std::string> otherLog;
    // Created before the thread starts, so the vector does not change while the registrar reads
    // it. They log to otherLog, which keeps the count in log down to what "first" saw.
    for (int i = 0; i < 200; ++i)
        added.push_back(std::make_unique<ScriptedReceiver>("t", otherLog, 1));
    std::thread registrar([&] {
        for (auto& r : added)
            list.Add(r.get());
    });
    for (int i = 0; i < 2000; ++i)
        list.Dispatch(nullptr, WM_TIMER, 0, 0);
    registrar.join();
    EXPECT_EQ(list.GetCount(), 201u);
    // "first" answers 0 and is asked once per dispatch, giving 2000 entries however many receivers
    // were added meanwhile.
    EXPECT_EQ(log.size(), 2000u);
    EXPECT_EQ(list.Dispatch(nullptr, WM_TIMER, 0, 0), 1) << "the late receivers are reached";
}

} // namespace
