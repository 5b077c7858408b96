// The button layout of a screen, read from its layout file in the system
// archive: record 0 stays empty, records 1..capacity come from the file's
// lines 3 onwards. Also the hit test and the choice of look that every
// screen with a layout shares.
#pragma once

#include "game/screens/layout/LayoutRecord.h"

#include <cstddef>
#include <string_view>
#include <vector>

class CDirectDrawSurface;
class CFileAccess;

class ScreenLayout {
public:
    explicit ScreenLayout(int capacity);

    // Clears every record, then reads the file; always 1 (a file that
    // cannot be read leaves every record empty).
    int Load(CFileAccess& files, std::string_view name);
    // The same from a descrambled text.
    void Parse(const char* text, std::size_t size);

    // The highest record whose normal rectangle holds (x, y), edges
    // included, or 0; nothing is hovered while dialogOpen.
    int HitTest(int x, int y, bool dialogOpen) const;
    // 0 not hovered, 1 hovered, 2 hovered with the left button held.
    static int LookFor(bool hovered, bool held) { return !hovered ? LayoutRecord::kNormal : held ? LayoutRecord::kPressed : LayoutRecord::kHover; }
    // Copies record's look from the button picture onto the target with
    // the colour key.
    void DrawButton(CDirectDrawSurface* target, CDirectDrawSurface* buttons, int record, int look) const;

    int GetCapacity() const { return m_capacity; }
    const LayoutRecord& operator[](int i) const;
    LayoutRecord& At(int i);

private:
    int m_capacity;
    std::vector<LayoutRecord> m_records;
};
