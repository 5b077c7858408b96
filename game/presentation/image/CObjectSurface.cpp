/*
 * Holds the bitmaps of one picture object and paints them onto a target surface. Loading or
 * creating the main picture begins with Reset, which also drops the frames and the sequence, so
 * CreateFrames must run again before ApplyEffect can bake picture, overlay and filters into a
 * frame. Draw, DrawFrame and DrawAnimated each pick a source and end in DrawScaled, which chooses
 * the blit. The sequence counters are static: objects with a sequence advance the same pair.
 */
#include "game/presentation/image/CObjectSurface.h"

#include "engine/util/CLogFile.h"
#include "engine/util/StdRandom.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>

std::int32_t CObjectSurface::s_sequenceTick = 0;
std::int32_t CObjectSurface::s_sequenceFrame = 0;

namespace {

bool HasPixels(const CDirectDrawSurface* s) { return s && s->GetWidth() > 0 && s->GetHeight() > 0; }

} // namespace

CObjectSurface::CObjectSurface(CFileAccess& files, CAnimeManager& anime) : m_files(files), m_animeManager(anime)
{
    SetNames("CObjectSurface", "CObjectSurface::【オブジェクトサーフェイスクラス】");
}

CObjectSurface::~CObjectSurface()
{
    ClearFrameInfo();
    ReleaseFrameInfo();
    // ReleaseFrameInfo skips the frames when the count is 0, yet AllocFrames can fill them without
    // setting a count, so they are released here regardless.
    ReleaseFrames();
    m_main.Release();
    m_animeImage.Release();
}

CDirectDrawSurface* CObjectSurface::GetFrame(int i) const
{
    // The count and the array are tested separately because AllocFrames resizes the array alone. A
    // valid slot is still null until ApplyEffect builds it.
    if (i < 0 || i >= m_frameCount || static_cast<std::size_t>(i) >= m_frames.size())
        return nullptr;
    return m_frames[static_cast<std::size_t>(i)].get();
}

CDirectDrawSurface* CObjectSurface::GetSubFrame(int i) const
{
    // SetSequence takes both lists from its caller without comparing their lengths, so the index
    // must fit each.
    if (i < 0 || static_cast<std::size_t>(i) >= m_sequence.size() || static_cast<std::size_t>(i) >= m_sequenceSurfaces.size())
        return nullptr;
    return m_sequenceSurfaces[static_cast<std::size_t>(i)].get();
}

const ImageEffect* CObjectSurface::GetFrameEffect(int i) const
{
    if (i < 0 || i >= m_frameCount || static_cast<std::size_t>(i) >= m_frameEffects.size())
        return nullptr;
    return &m_frameEffects[static_cast<std::size_t>(i)];
}

int CObjectSurface::LoadImageFile(std::string_view name)
{
    Reset();
    // name must not view m_imageName, which Reset has just cleared. Success is judged by the
    // picture's size; on failure the image name stays empty.
    m_files.LoadSurface(name, &m_main);
    if (HasPixels(&m_main))
        m_imageName = std::string(sjis::CutAtBoundary(name, kMaxName));
    return 1;
}

int CObjectSurface::Create(int w, int h)
{
    Reset();
    if (m_main.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, m_files.GetSurfaceFormat()) != 0) {
        EngineLog().Printf("CObjectSurface::Create no %dx%d picture", w, h);
        return 1;
    }
    m_main.GetAlphaPlane().Fill(255);
    return 1;
}

int CObjectSurface::Reset()
{
    ClearFrameInfo();
    ReleaseFrameInfo();
    m_main.Release();
    m_animeManager.Release(m_anime, &m_animeImage);
    m_imageName.clear();
    // The member starts at 0, a zoom DrawScaled refuses; this makes the next picture drawable at
    // its own size.
    m_zoom = 100;
    return 1;
}

int CObjectSurface::Draw(CDirectDrawSurface* target, int x, int y, int alpha)
{
    return DrawScaled(target, x, y, &m_main, m_zoom, alpha);
}

int CObjectSurface::DrawFrame(CDirectDrawSurface* target, int x, int y, int i, int alpha)
{
    if (!m_hasFrames || m_frameCount <= 0 || i < 0 || i >= m_frameCount)
        return 0;
    return DrawScaled(target, x, y, GetFrame(i), m_zoom, alpha);
}

int CObjectSurface::DrawAnimated(CDirectDrawSurface* target, int x, int y, int alpha)
{
    if (!m_hasSequence)
        return 0;
    // Counts calls, not time: two objects drawn in each pass use up a duration of 10 in five
    // passes.
    ++s_sequenceTick;
    // The counters are shared, so the frame may lie beyond this object's
    // own sequence: such a frame has no duration and draws nothing.
    const auto frame = static_cast<std::size_t>(std::max(s_sequenceFrame, 0));
    // With duration 3 the third call moves on and already draws the new frame. A duration of 0 or
    // less moves on at each call.
    if (frame < m_sequence.size() && s_sequenceTick >= m_sequence[frame].duration) {
        ++s_sequenceFrame;
        s_sequenceTick = 0;
        // Wraps by the length of the sequence being drawn, so a short one sends the shared frame
        // back to 0 for longer ones too.
        if (static_cast<std::size_t>(s_sequenceFrame) >= m_sequence.size())
            s_sequenceFrame = 0;
    }
    CDirectDrawSurface* surface = GetSubFrame(s_sequenceFrame);
    if (!surface)
        return 0;
    return DrawScaled(target, x, y, surface, m_zoom, alpha);
}

int CObjectSurface::DrawScaled(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int zoom,
                               int alpha)
{
    if (!HasPixels(target) || !HasPixels(picture) || zoom == 0)
        return 0;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // Fixed point with 1024 for full size: zoom 50 gives 512, zoom 150 gives 1536. The product is
    // 64-bit and clamped before narrowing, so an extreme zoom cannot overflow.
    const auto scale = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(zoom) * 1024 / 100,
                                                                 INT32_MIN, INT32_MAX));
    // Whether the picture blends by its plane is the main picture's
    // property, whichever of its frames is drawn.
    const bool plane = m_main.HasAlpha() != 0;
    // The fade is tested first because its blit handles scaling as well; the branches below can
    // count on full alpha.
    if (alpha < 255) {
        target->ZoomBitBltAlpha(x, y, picture, 0, 0, w, h, scale, alpha, 0);
    } else if (zoom == 100) {
        target->Blt(x, y, w, h, picture, 0, 0, plane ? 2 : 0);
    } else if (plane) {
        target->ZoomAlphaBltAccum(x, y, picture, scale);
    } else {
        // The target size truncates: 333 pixels at zoom 50 become 166.
        const auto zw = static_cast<int>(static_cast<std::int64_t>(w) * zoom / 100);
        const auto zh = static_cast<int>(static_cast<std::int64_t>(h) * zoom / 100);
        target->StretchBlt(x, y, zw, zh, picture, 0, 0, w, h);
    }
    return 1;
}

int CObjectSurface::CreateFrames(int n)
{
    ReleaseFrameInfo();
    n = std::max(n, 0);
    m_frameEffects.assign(static_cast<std::size_t>(n), ImageEffect{});
    m_frameCount = n;
    // Set even when n is 0, which is why DrawFrame and LoadAnime test the count as well as the
    // flag.
    m_hasFrames = true;
    return AllocFrames(n);
}

int CObjectSurface::AllocFrames(int n)
{
    ReleaseFrames();
    m_frames.resize(static_cast<std::size_t>(std::max(n, 0)));
    return 1;
}

int CObjectSurface::ApplyEffect(int i, const ImageEffect& effect)
{
    if (i < 0 || i >= m_frameCount || static_cast<std::size_t>(i) >= m_frames.size())
        return 0;
    // Stored before the frame is built, so GetFrameEffect reports the effect even if no surface
    // can be made.
    m_frameEffects[static_cast<std::size_t>(i)] = effect;
    std::unique_ptr<CDirectDrawSurface>& frame = m_frames[static_cast<std::size_t>(i)];
    const int w = m_main.GetWidth(), h = m_main.GetHeight();
    // A frame of the right size is reused; after a picture of another size it has to be made anew.
    if (frame && (frame->GetWidth() != w || frame->GetHeight() != h))
        frame.reset();
    if (!frame) {
        auto made = std::make_unique<CDirectDrawSurface>();
        if (w > 0 && h > 0 && made->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, m_main.GetPixelFormat()) == 0)
            frame = std::move(made);
    }
    if (!frame) {
        // The effect frame stays flagged, so the object draws nothing until
        // its next picture or effect.
        EngineLog().Printf("CObjectSurface::ApplyEffect no %dx%d frame for %s", w, h, m_imageName.c_str());
        return 1;
    }
    // Copying the whole picture first wipes the previous effect, so repeated calls do not pile up
    // filters or overlays.
    frame->Blt(0, 0, w, h, &m_main, 0, 0, 0);
    const CAlphaPlane& plane = m_main.GetAlphaPlane();
    if (!plane.IsEmpty())
        frame->GetAlphaPlane().CopyBits(plane.GetBits(), static_cast<std::size_t>(w) * h);

    if (effect.overlayName[0] != '\0') {
        CDirectDrawSurface overlay;
        m_files.LoadSurface(effect.overlayName, &overlay);
        // An overlay that does not load is left out, and the filters still run.
        if (HasPixels(&overlay)) {
            frame->Blt(effect.overlayX, effect.overlayY, overlay.GetWidth(), overlay.GetHeight(), &overlay, 0, 0, 1);
            // The overlay's alpha goes to the same place as its colours, so the frame's plane
            // matches what was painted there.
            frame->GetAlphaPlane().Blt(effect.overlayX, effect.overlayY, overlay.GetWidth(), overlay.GetHeight(),
                                       &overlay.GetAlphaPlane(), 0, 0, 0);
        }
        overlay.Release();
    }
    // Filtering comes last so that the overlay is toned together with the picture.
    return ApplyFilters(frame.get(), effect);
}

// Works in place, so the surface must hold unfiltered pixels: a second nega-posi pass would undo
// the first.
int CObjectSurface::ApplyFilters(CDirectDrawSurface* surface, const ImageEffect& effect)
{
    if (!surface)
        return 0;
    if (effect.negaPosi == 1)
        surface->NegaPosi();
    if (effect.mono == 1)
        surface->MonoTone();
    // The bytes add up as int, so the sum is positive as soon as one of them is non-zero.
    if (effect.toneAmount + effect.toneRed + effect.toneGreen + effect.toneBlue > 0)
        surface->ColorBlend(effect.toneAmount, effect.toneRed, effect.toneGreen, effect.toneBlue);
    return 1;
}

// Changes the record only and keeps its tone and flags; pixels follow when the record is passed to
// ApplyEffect.
int CObjectSurface::SetEffectImage(ImageEffect& effect, const char* name, int x, int y)
{
    effect.ClearOverlay();
    effect.SetOverlayName(name);
    effect.overlayX = x;
    effect.overlayY = y;
    return 1;
}

int CObjectSurface::ClearEffect(ImageEffect& effect)
{
    effect.ClearOverlay();
    return 1;
}

int CObjectSurface::ReleaseFrameInfo()
{
    if (m_hasFrames && m_frameCount >= 1) {
        ReleaseFrames();
        m_frameEffects.clear();
        m_frameCount = 0;
        m_hasFrames = false;
    }
    return 1;
}

int CObjectSurface::ReleaseFrames()
{
    m_frames.clear();
    return 1;
}

int CObjectSurface::ReleaseSubFrames()
{
    // The entries and the flag stay, so DrawAnimated would still count but find no surface to
    // draw.
    m_sequenceSurfaces.clear();
    return 1;
}

int CObjectSurface::ClearFrameInfo()
{
    if (m_hasSequence) {
        ReleaseSubFrames();
        m_sequence.clear();
        m_hasSequence = false;
    }
    // Cleared whether or not there was a sequence.
    m_secondName.clear();
    return 1;
}

// x and y are relative: DrawAnime adds them to the position it is given. Only the filters reach
// the animation, not the overlay.
int CObjectSurface::LoadAnime(std::string_view name, int x, int y)
{
    m_anime.offsetX = x;
    m_anime.offsetY = y;
    m_animeManager.Load(m_anime, &m_animeImage, name);
    // The animation takes the picture's effect as it is now; a later change
    // does not reach it.
    if (m_hasFrames && m_frameCount >= 1)
        ApplyFilters(&m_animeImage, m_frameEffects[0]);
    return 1;
}

int CObjectSurface::ClearAnime()
{
    m_anime.offsetX = 0;
    m_anime.offsetY = 0;
    m_animeManager.Release(m_anime, &m_animeImage);
    return 1;
}

int CObjectSurface::DrawAnime(CDirectDrawSurface* target, int x, int y)
{
    m_animeManager.Draw(m_anime, target, x + m_anime.offsetX, y + m_anime.offsetY, 1);
    // Restarting now and then spaces the blinks out.
    if (StdRand() % 100 == 0)
        m_animeManager.Reset(m_anime);
    return 1;
}

// Entry i lasts for its duration while surface i is shown. The shared counters are not rewound
// here; ResetSequenceCounters does that, for all objects at once.
void CObjectSurface::SetSequence(std::vector<SequenceEntry> entries,
                                 std::vector<std::unique_ptr<CDirectDrawSurface>> surfaces)
{
    ClearFrameInfo();
    m_sequence = std::move(entries);
    m_sequenceSurfaces = std::move(surfaces);
    m_hasSequence = !m_sequence.empty();
}

void CObjectSurface::ResetSequenceCounters()
{
    s_sequenceTick = 0;
    s_sequenceFrame = 0;
}
