// What the system-button bar asks of the play around it.
#pragma once

#include <string_view>

class CSystemButtonHost {
public:
    virtual ~CSystemButtonHost() = default;
    virtual bool IsYesNoRunning() = 0;
    virtual bool IsMoviePlaying() = 0;
    virtual int GetGameMode() = 0;
    // A text or mask choice waits for an answer.
    virtual bool IsChoiceOpen() = 0;
    virtual bool IsCurrentPageRead() = 0;
    virtual int GetSkipUnread() = 0;
    virtual int GetHistoryPageCount() = 0;
    // Runs the input action of that name as a release.
    virtual void RunAction(std::string_view name) = 0;
};
