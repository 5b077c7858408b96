// An animated tile pattern played over the new picture: the screen is cut
// into tiles, and every step each tile shows the new picture with one frame
// of the pattern strip blended over it by the strip's alpha. The strip
// holds the frames side by side; the last frame stays on the screen.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

class CUpdatePattern : public CUpdateBase {
public:
    CUpdatePattern();

    // frames: the strip's frame count F; tileWidth x tileHeight: one frame.
    // F or a tile size below 1 only shows the new picture. Answers 0 when
    // the task is linked.
    std::uint32_t Start(std::uint32_t ms, int frames, int tileWidth, int tileHeight, CDirectDrawSurface* destination,
                        CDirectDrawSurface* newPicture, CDirectDrawSurface* strip, CBaseTask* owner,
                        Callback callback);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }

    // Every tile with frame f over the new picture.
    void DrawFrame(int f);

private:
    void Process();

    int m_frames = 1;
    int m_tileWidth = 1, m_tileHeight = 1;
    int m_columns = 0, m_rows = 0;
    CDirectDrawSurface* m_pStrip = nullptr;
};
