// Button definitions (system1.lib after descrambling) of any content: read,
// then hit-tested and laid out everywhere; nothing is read past the text
// and every index the file names stays checked.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/button/CSystemButtonHost.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/files/CFileAccess.h"

#include <cstdlib>
#include <memory>

namespace {

class Host : public CSystemButtonHost {
public:
    bool IsYesNoRunning() override { return false; }
    bool IsMoviePlaying() override { return false; }
    int GetGameMode() override { return 0; }
    bool IsChoiceOpen() override { return false; }
    bool IsCurrentPageRead() override { return true; }
    int GetSkipUnread() override { return 0; }
    int GetHistoryPageCount() override { return 1; }
    void RunAction(std::string_view) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CFileAccess files;
    static Host host;
    static CDirectDrawSurface target;
    static const bool made = target.Create(64, 64, CDirectDrawSurface::kCapsSystemMemory, 8888) == 0;
    (void)made;
    // An exact copy, so a read one past the end is caught.
    auto text = std::make_unique<char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(data[i]);
    CSystemButtonManager bar(files, host);
    bar.LoadDefinition(text.get(), size);
    for (int y = -8; y < 72; y += 8)
        for (int x = -8; x < 72; x += 8) {
            const int hit = bar.HitTest(x, y);
            if (hit < -1 || hit >= bar.GetButtonCount())
                std::abort();
        }
    POINT p;
    for (int i = -1; i <= bar.GetButtonCount(); ++i)
        for (int look = 0; look < CSystemButtonManager::kLooks; ++look)
            bar.GetButtonPos(&p, i, look);
    for (int g = -1; g <= 10; ++g)
        bar.SetGroupVisible(g, g & 1);
    bar.Draw(&target);
    return 0;
}
