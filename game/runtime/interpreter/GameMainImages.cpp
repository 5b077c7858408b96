// The picture layer: the image and zoom commands, the stepping of their
// timed changes, the composition of the frame and the Update command with
// its transitions.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CLogFile.h"
#include "engine/util/StdRandom.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/image/CMoveManager.h"
#include "game/presentation/image/CObjectSurface.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "game/runtime/interpreter/ScriptArguments.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace script_args;

namespace {

// Tracks count in frames, so this rate only serves to turn a track's length into milliseconds in
// TrackWait.
constexpr int kFramesPerSecond = 30;

// "+" eases in, "-" eases out; a script may also give the numbers.
std::int32_t EasingOf(std::string_view word)
{
    // Any word that is neither form, an empty argument included, falls through to linear, so the
    // easing arguments can be left out.
    if (word == "+" || word == "1")
        return kEaseIn;
    if (word == "-" || word == "2")
        return kEaseOut;
    return kEaseLinear;
}

// "左", "中" and "右": the centre of the picture at x = 200, 400 or 600.
int StandCentre(std::string_view word)
{
    if (word == "左")
        return 200;
    if (word == "中")
        return 400;
    if (word == "右")
        return 600;
    // -1 means "not a stand word"; PlaceImage then reads the same argument as an x coordinate.
    return -1;
}

// Clamping comes before the narrowing cast, so 300 becomes 255 and -5 becomes 0 instead of
// wrapping to 44 and 251.
std::uint8_t ToneByte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Starts a track over whatever it held. Tracks with a single value, such as zoom rate and alpha,
// use the A side and pass 0 for both B values.
void StartTrack(MotionTrack& t, std::int32_t frames, std::int32_t a0, std::int32_t b0, std::int32_t a1,
                std::int32_t b1, std::int32_t easingA = kEaseLinear, std::int32_t easingB = kEaseLinear)
{
    // The whole track is reset first, which also clears the frame counter, the shake kind and the
    // phases. Callers that need a shake kind or phase steps must therefore set them after this
    // call, as the two shake commands do.
    t = MotionTrack{};
    t.startA = a0;
    t.startB = b0;
    t.endA = a1;
    t.endB = b1;
    t.frames = frames;
    t.easingA = easingA;
    t.easingB = easingB;
    t.active = 1;
}

// One eased step of a two-value track; false once the track has ended,
// with the end values given.
bool StepPair(MotionTrack& t, std::int32_t& a, std::int32_t& b, bool linear = false)
{
    // An idle track leaves a and b untouched, so callers can pass live object fields without
    // checking the track first.
    if (!t.active)
        return false;
    // The step that delivers the end values still returns true, and only the call after it returns
    // false. With frames = 2, the calls give positions 0/2 and 1/2, then the end, each returning
    // true. With 0 frames or a negative count, the first step lands on the end at once.
    if (t.frame >= t.frames) {
        a = t.endA;
        b = t.endB;
        t.active = 0;
    } else {
        POINT p{};
        if (linear)
            CMoveManager::GetLinearPos(&p, t.frame, t.frames, t.startA, t.startB, t.endA, t.endB);
        else
            CMoveManager::GetMovePos(&p, t.frame, t.frames, t.startA, t.startB, t.endA, t.endB, t.easingA,
                                     t.easingB);
        a = p.x;
        b = p.y;
    }
    ++t.frame;
    return true;
}

// amplitude - (r mod amplitude) with a random sign; an amplitude of 0 or
// less leaves the offset as it is.
void ShakeOffset(std::int32_t amplitude, std::int32_t& offset)
{
    if (amplitude <= 0)
        return;
    // The remainder lies between 0 and amplitude - 1, so the size lies between 1 and amplitude and
    // is never 0. With an amplitude of 8 and a draw of 19, the remainder is 3 and the offset
    // becomes 5 or -5.
    const int value = amplitude - StdRand() % amplitude;
    offset = (StdRand() & 1) ? -value : value;
}

// Advances one shake by a frame, changing only the drawing offset and never x or y, so a shake can
// run beside a move of the same object. StepObjectAnimations checks that the track is active
// before it calls this.
void StepShake(MotionTrack& t, ImageObject& o)
{
    // Both shake commands start the track with end values of 0, so the last step puts the picture
    // back on its true position.
    if (t.frame >= t.frames) {
        o.offsetX = t.endA;
        o.offsetY = t.endB;
        t.active = 0;
    } else if (t.shakeKind == kShakeSine) {
        // startA and startB serve as amplitudes here, and the cast cuts towards zero: an amplitude
        // of 10 at phase 0.5 gives 4.79, drawn as 4. The phases advance after use, so the current
        // step draws the phase as stored.
        o.offsetX = static_cast<std::int32_t>(std::sin(t.phaseA) * t.startA);
        o.offsetY = static_cast<std::int32_t>(std::sin(t.phaseB) * t.startB);
        t.phaseA += t.phaseStepA;
        // Even frames return to the centre and odd frames jump to a random offset. Because frame 0
        // is even, an axis with amplitude 0 has already been set to 0 when ShakeOffset leaves it
        // alone.
        t.phaseB += t.phaseStepB;
    } else if (t.frame % 2 == 0) {
        o.offsetX = 0;
        o.offsetY = 0;
    } else {
        ShakeOffset(t.startA, o.offsetX);
        ShakeOffset(t.startB, o.offsetY);
    }
    ++t.frame;
}

} // namespace

// Inverts the images' index fields into a table from draw position to image slot, which DrawImages
// walks. It must run after any change to an index or to the number of images, or drawing follows
// the old order.
void PictureLayer::RebuildOrder()
{
    order.assign(images.size(), -1);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int p = images[i].index;
        // A position outside the table is ignored, and of two images claiming the same position
        // the lower slot wins. With indices 1, 0, 1 the table becomes 1, 0, -1: slot 2 gets no
        // position and is not drawn through the table.
        if (p >= 0 && p < static_cast<int>(order.size()) && order[static_cast<std::size_t>(p)] < 0)
            order[static_cast<std::size_t>(p)] = static_cast<int>(i);
    }
}

// Skip mode and the effects setting count alike here. Commands that start tracks ask this first:
// moves and zoom rates then jump to their end values, shakes do nothing, fades only set the
// visible flag, and Update shows no transition.
int CGameMain::EffectsSkipped() const { return IsSkipMode() || m_settings[SettingsBlock::kEffectsOff] != 0; }

// The wait argument of a command that started a track: a timed wait of the
// track's length, and the result that stops reading for it.
int CGameMain::TrackWait(std::int32_t frames, std::string_view wait)
{
    // The running flag is set even when the script does not wait, since the track has been started
    // either way.
    m_animationRunning = 1;
    if (!Switch(wait))
        return kDone;
    // The product is formed in 64 bits because a large frame count times 1000 would overflow 32.
    // 45 frames give 1500 ms, and 10 frames give 333 ms with the fraction dropped.
    const std::int64_t ms = static_cast<std::int64_t>(frames) * 1000 / kFramesPerSecond;
    StartTimedWait(ms > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(ms, INT32_MAX)) : 0);
    return kShow;
}

// Makes sure that the current frame, the previous frame and the work surface exist in the current
// surface format. Callers run it before composing or blitting, and it costs little when nothing
// has changed.
void CGameMain::EnsureFrameSurfaces()
{
    PictureLayer& p = m_pictures;
    for (CDirectDrawSurface* s : {&p.frame, &p.oldFrame, &p.work}) {
        // Only the width and the pixel format are compared. A surface that fails the test is made
        // anew and filled with black, so its former picture is lost.
        if (s->GetWidth() == PictureLayer::kWidth && s->GetPixelFormat() == m_surfaceFormat)
            continue;
        s->Release();
        s->Create(PictureLayer::kWidth, PictureLayer::kHeight, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
        s->Fill(0, 0, 0);
    }
}

// Applies the object's stored effect settings to its picture. Code that changes a field of the
// effect, or loads another picture, has to call this for the change to show.
void CGameMain::RebakeEffect(ImageObject& object)
{
    if (m_pictures.services.images)
        m_pictures.services.images->ApplyEffect(&object, object.effect, 0);
}

// Composition.

int CGameMain::DrawImages(CDirectDrawSurface* target, int first, int last)
{
    // Draws the images whose draw positions run from first to last, both ends included, and
    // returns how many the manager reported as drawn. The arguments are positions in the order,
    // not image numbers; a range reaching past either end is cut to what exists.
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return 0;
    const int count = m_pictures.Count();
    int drew = 0;
    for (int k = std::max(first, 0); k <= last && k < count; ++k) {
        // The slot itself stands in when the order table is shorter than the image list. An entry
        // of -1 marks a position without an image, and the null test then passes over it.
        const int slot = k < static_cast<int>(m_pictures.order.size()) ? m_pictures.order[k] : k;
        if (ImageObject* o = m_pictures.Image(slot))
            drew += manager->Draw(o, target) ? 1 : 0;
    }
    return drew;
}

void CGameMain::DrawImageAnimations(CDirectDrawSurface* target)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return;
    for (ImageObject& o : m_pictures.images)
        manager->DrawAnime(&o, target);
}

// Draws each zoom object from the composed frame and then advances its tracks. The frame must be
// composed before this runs, as it is the source of the magnified picture.
void CGameMain::UpdateZoomObjects(CDirectDrawSurface* target)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return;
    for (ZoomObject& z : m_pictures.zooms) {
        manager->DrawZoom(&z, &m_pictures.frame);
        manager->DrawZoomScaled(z, target);
        // Stepping follows drawing, so this pass shows the values as they stood before, and a
        // freshly started track has its start values on screen for the first pass.
        StepPair(z.tracks[ZoomObject::kDestPos], z.dest.x, z.dest.y);
        StepPair(z.tracks[ZoomObject::kSourcePos], z.source.x, z.source.y);
        StepPair(z.tracks[ZoomObject::kDestSize], z.dest.w, z.dest.h);
        StepPair(z.tracks[ZoomObject::kSourceSize], z.source.w, z.source.h);
        // StepPair always writes two values. Alpha has only one, so the second goes to a scratch
        // variable; the final argument selects the linear path, which ignores easing.
        std::int32_t unused = 0;
        StepPair(z.tracks[ZoomObject::kAlpha], z.alpha, unused, true);
    }
}

// Tracks.

int CGameMain::StepObjectAnimations()
{
    // The result is 1 when some track was stepped in this pass, including a track that has just
    // reached its end, so the caller still learns of the pass in which the final values appear.
    int running = 0;
    for (ImageObject& o : m_pictures.images) {
        if (StepPair(o.tracks[ImageObject::kMove], o.x, o.y))
            running = 1;
        MotionTrack& rate = o.tracks[ImageObject::kZoomRate];
        // The zoom lives in the surface and not in the object, so it is read out, stepped and
        // written back. Without a surface the track is neither advanced nor reported as running.
        if (rate.active && o.surface) {
            std::int32_t zoom = o.surface->GetZoom(), unused = 0;
            StepPair(rate, zoom, unused);
            o.surface->SetZoom(zoom);
            running = 1;
        }
        if (o.tracks[ImageObject::kShake].active) {
            StepShake(o.tracks[ImageObject::kShake], o);
            running = 1;
        }
        std::int32_t unused = 0;
        if (StepPair(o.tracks[ImageObject::kFade], o.alpha, unused, true))
            running = 1;
    }
    return running;
}

// Takes the active tracks of the images straight to their end: moves, zoom rates and fades get
// their end values, and a shake returns to no offset. Unlike StepObjectAnimations it needs no
// further passes.
void CGameMain::FinishObjectAnimations()
{
    int any = 0;
    for (ImageObject& o : m_pictures.images) {
        MotionTrack& move = o.tracks[ImageObject::kMove];
        if (move.active) {
            o.x = move.endA;
            o.y = move.endB;
            move.active = 0;
            any = 1;
        }
        MotionTrack& rate = o.tracks[ImageObject::kZoomRate];
        if (rate.active) {
            if (o.surface)
                o.surface->SetZoom(rate.endA);
            rate.active = 0;
            any = 1;
        }
        MotionTrack& shake = o.tracks[ImageObject::kShake];
        if (shake.active) {
            o.offsetX = o.offsetY = 0;
            shake.active = 0;
            any = 1;
        }
        MotionTrack& fade = o.tracks[ImageObject::kFade];
        if (fade.active) {
            o.alpha = fade.endA;
            fade.active = 0;
            any = 1;
        }
    }
    // The frame is composed again only if a track was cut short, because otherwise it already
    // shows the final state.
    if (any) {
        m_animationRunning = 0;
        EnsureFrameSurfaces();
        ComposeFrame(&m_pictures.frame);
    }
}

// Moves image n to a draw position by exchanging places with the image there. If n is at 1 and
// goes to 3, the image at 3 takes 1 and the others keep their places, so a set of distinct indices
// stays distinct.
void CGameMain::SetObjectOrder(int n, int position)
{
    ImageObject* moved = m_pictures.Image(n);
    if (!moved || moved->index == position)
        return;
    if (position < 0 || position >= m_pictures.Count()) {
        ScriptError("ImagePry", "描画順 %d は 0 から %d までです", position, m_pictures.Count() - 1);
        return;
    }
    // The old holder must be given its new index while moved still has the old one; assigning
    // moved first would lose the value to hand over.
    for (ImageObject& o : m_pictures.images)
        if (&o != moved && o.index == position)
            o.index = moved->index;
    moved->index = position;
    m_pictures.RebuildOrder();
}

// Image commands.

int CGameMain::CmdImageCreate(const std::vector<std::string>& a)
{
    // An out-of-range count is reported but still carried out with the nearest allowed value, so
    // later commands find images to work on.
    std::int32_t count = Number(Arg(a, 0));
    if (count < 0 || count > PictureLayer::kMaxImages) {
        ScriptError("ImageCreate", "%d 個は作れません (0 から %d 個まで)", count, PictureLayer::kMaxImages);
        count = std::clamp(count, 0, PictureLayer::kMaxImages);
    }
    PictureLayer& p = m_pictures;
    // Clearing before resizing throws away the old objects with their surfaces and tracks;
    // resizing alone would keep the existing ones. Pointers into the old list are invalid from
    // here on.
    p.images.clear();
    p.images.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ImageObject& o = p.images[static_cast<std::size_t>(i)];
        // Without both services the object has no surface, which is why the zoom and placement
        // code tests for one before using it.
        if (p.services.files && p.services.anime)
            o.surface = std::make_unique<CObjectSurface>(*p.services.files, *p.services.anime);
        o.index = i;
    }
    p.RebuildOrder();
    return kDone;
}

int CGameMain::CmdImageInit(const std::vector<std::string>& a)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager)
        return kDone;
    if (sjis::EqualsNoCase(Arg(a, 0), "ALL")) {
        for (int i = 0; i < m_pictures.Count(); ++i) {
            manager->Reset(&m_pictures.images[static_cast<std::size_t>(i)]);
            // The index is written after the reset so that each image ends at the draw position of
            // its own number, whatever the reset left there.
            m_pictures.images[static_cast<std::size_t>(i)].index = i;
        }
        m_pictures.RebuildOrder();
        return kDone;
    }
    manager->Reset(m_pictures.Image(Number(Arg(a, 0))));
    return kDone;
}

int CGameMain::CmdBgInit(const std::vector<std::string>&)
{
    if (m_pictures.services.images)
        m_pictures.services.images->Reset(m_pictures.Image(0));
    return kDone;
}

int CGameMain::CmdChrInit(const std::vector<std::string>&)
{
    // Image 0 is left out because CmdBgInit handles it; this command resets the images from 1
    // upwards.
    if (m_pictures.services.images)
        for (int i = 1; i < m_pictures.Count(); ++i)
            m_pictures.services.images->Reset(m_pictures.Image(i));
    return kDone;
}

// The positioning arguments from a[from] on: a stand word and a draw
// position, or x, y ("-" keeping either) and a draw position.
void CGameMain::PlaceImage(const char* command, ImageObject& object, int n, const std::vector<std::string>& a,
                           std::size_t from)
{
    const std::string& first = Arg(a, from);
    // An empty first argument ends the placement altogether, so a draw position after it is not
    // read. To change only the order, the script must give "-" for both x and y.
    if (first.empty())
        return;
    std::string_view order;
    const int centre = StandCentre(first);
    if (centre >= 0) {
        CDirectDrawSurface* picture = object.surface ? object.surface->GetSurface() : nullptr;
        const int w = picture ? picture->GetWidth() : 0;
        const int h = picture ? picture->GetHeight() : 0;
        // The picture is centred on the stand position with its lower edge at the bottom of the
        // frame. A picture 300 wide at "中" gets x = 400 - 150 = 250. Without a picture both sizes
        // are 0, and x is the centre itself.
        object.x = centre - w / 2;
        object.y = PictureLayer::kHeight - h;
        // A stand word takes the place of both x and y, so the draw position follows one argument
        // earlier than in the coordinate form.
        order = Arg(a, from + 1);
    } else {
        if (!IsKeep(first))
            object.x = Number(first);
        if (!Arg(a, from + 1).empty() && !IsKeep(Arg(a, from + 1)))
            object.y = Number(Arg(a, from + 1));
        order = Arg(a, from + 2);
    }
    if (!order.empty() && !IsKeep(order)) {
        const std::int32_t position = Number(order);
        // The range is tested here as well as in SetObjectOrder so that the error carries the name
        // of the command that was run.
        if (position < 0 || position >= m_pictures.Count())
            ScriptError(command, "描画順 %d は 0 から %d までです", position, m_pictures.Count() - 1);
        else
            SetObjectOrder(n, position);
    }
}

// Shared by ImageLoad and ImageLoadInit, which differ only in the reset. The steps build on each
// other: load, restore the position, apply the effect, make visible, then place, since a stand
// word needs the size of the new picture.
int CGameMain::LoadImageArgs(const char* command, const std::vector<std::string>& a, bool resetFirst)
{
    CImageObjectManager* manager = m_pictures.services.images;
    const int n = Number(Arg(a, 0));
    ImageObject* o = m_pictures.Image(n);
    if (!manager || !o)
        return kDone;
    if (resetFirst)
        manager->Reset(o);
    // The picture changes; where the object stands does not.
    const std::int32_t x = o->x, y = o->y;
    manager->Load(o, Arg(a, 1));
    o->x = x;
    o->y = y;
    RebakeEffect(*o);
    manager->SetVisible(o, 1);
    if (m_links.markCgSeen)
        m_links.markCgSeen(Arg(a, 1));
    PlaceImage(command, *o, n, a, 2);
    return kDone;
}

int CGameMain::CmdImageLoad(const std::vector<std::string>& a) { return LoadImageArgs("ImageLoad", a, false); }

int CGameMain::CmdImageLoadInit(const std::vector<std::string>& a)
{
    return LoadImageArgs("ImageLoadInit", a, true);
}

int CGameMain::CmdImageLoadEye(const std::vector<std::string>& a)
{
    CImageObjectManager* manager = m_pictures.services.images;
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!manager || !o)
        return kDone;
    if (sjis::EqualsNoCase(Arg(a, 1), "OFF")) {
        manager->ClearAnime(o);
        return kDone;
    }
    // A kept coordinate takes the present position of the image, so the animation starts out from
    // where the picture stands.
    const int x = IsKeep(Arg(a, 2)) ? o->x : Number(Arg(a, 2));
    const int y = IsKeep(Arg(a, 3)) ? o->y : Number(Arg(a, 3));
    manager->LoadAnime(o, Arg(a, 1), x, y);
    return kDone;
}

int CGameMain::CmdImagePos(const std::vector<std::string>& a)
{
    const int n = Number(Arg(a, 0));
    if (ImageObject* o = m_pictures.Image(n))
        PlaceImage("ImagePos", *o, n, a, 1);
    return kDone;
}

int CGameMain::CmdImageVisible(const std::vector<std::string>& a)
{
    if (ImageObject* o = m_pictures.Image(Number(Arg(a, 0))))
        o->visible = Switch(Arg(a, 1)) ? 1 : 0;
    return kDone;
}

int CGameMain::CmdImageRGBA(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o)
        return kDone;
    ImageEffect& e = o->effect;
    if (sjis::EqualsNoCase(Arg(a, 1), "OFF")) {
        e.toneRed = e.toneGreen = e.toneBlue = e.toneAmount = 0;
    } else {
        // The four arguments map in order to red, green, blue and amount. "-" leaves its byte as
        // it was, so a script can change one channel without knowing the others.
        std::uint8_t* bytes[] = {&e.toneRed, &e.toneGreen, &e.toneBlue, &e.toneAmount};
        for (std::size_t i = 0; i < 4; ++i)
            if (!IsKeep(Arg(a, i + 1)))
                *bytes[i] = ToneByte(Number(Arg(a, i + 1)));
    }
    RebakeEffect(*o);
    return kDone;
}

// Common body of the reverse, negaposi and mono commands; the member pointer picks the flag. The
// effect is applied again afterwards because setting the flag alone does not alter the picture.
int CGameMain::SetEffectFlag(const std::vector<std::string>& a, std::int32_t ImageEffect::*flag)
{
    if (ImageObject* o = m_pictures.Image(Number(Arg(a, 0)))) {
        o->effect.*flag = Switch(Arg(a, 1)) ? 1 : 0;
        RebakeEffect(*o);
    }
    return kDone;
}

int CGameMain::CmdImageReverse(const std::vector<std::string>& a) { return SetEffectFlag(a, &ImageEffect::reverse); }
int CGameMain::CmdImageNegaposi(const std::vector<std::string>& a)
{
    return SetEffectFlag(a, &ImageEffect::negaPosi);
}
int CGameMain::CmdImageMono(const std::vector<std::string>& a) { return SetEffectFlag(a, &ImageEffect::mono); }

int CGameMain::CmdImageRate(const std::vector<std::string>& a)
{
    // A zoom of 0 or less draws nothing (a negative one would stretch to
    // negative sizes).
    if (ImageObject* o = m_pictures.Image(Number(Arg(a, 0))); o && o->surface)
        o->surface->SetZoom(std::max(Number(Arg(a, 1)), 0));
    return kDone;
}

int CGameMain::CmdImageMove(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o)
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    const std::int32_t x = IsKeep(Arg(a, 2)) ? o->x : Number(Arg(a, 2));
    const std::int32_t y = IsKeep(Arg(a, 3)) ? o->y : Number(Arg(a, 3));
    // With effects skipped the object gets its target at once and the frame is composed here,
    // because no later track step will bring the change about.
    if (EffectsSkipped()) {
        o->x = x;
        o->y = y;
        EnsureFrameSurfaces();
        ComposeFrame(&m_pictures.frame);
        return kDone;
    }
    StartTrack(o->tracks[ImageObject::kMove], frames, o->x, o->y, x, y, EasingOf(Arg(a, 5)), EasingOf(Arg(a, 6)));
    return TrackWait(frames, Arg(a, 4));
}

int CGameMain::CmdImageFade(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o)
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    const int in = Switch(Arg(a, 2)) ? 1 : 0;
    o->visible = in;
    if (EffectsSkipped())
        return kDone;
    StartTrack(o->tracks[ImageObject::kFade], frames, in ? 0 : 255, 0, in ? 255 : 0, 0);
    // Alpha gets the track's start value right away, so a frame drawn before the first step does
    // not show the old value.
    o->alpha = in ? 0 : 255;
    return TrackWait(frames, Arg(a, 3));
}

int CGameMain::CmdImageShake(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o || EffectsSkipped())
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    // The amplitudes go in as start values and the end values are 0, matching how StepShake reads
    // the track.
    StartTrack(o->tracks[ImageObject::kShake], frames, Number(Arg(a, 2)), Number(Arg(a, 3)), 0, 0);
    o->tracks[ImageObject::kShake].shakeKind = kShakeRandom;
    return TrackWait(frames, Arg(a, 4));
}

int CGameMain::CmdImageShake2(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o || EffectsSkipped())
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    MotionTrack& t = o->tracks[ImageObject::kShake];
    StartTrack(t, frames, Number(Arg(a, 2)), Number(Arg(a, 3)), 0, 0);
    t.shakeKind = kShakeSine;
    // The script gives the phase step in tenths of a radian per frame: 5 becomes 0.5. Dividing by
    // 10.0 keeps the fraction that an integer division would lose.
    t.phaseStepA = Number(Arg(a, 4)) / 10.0;
    t.phaseStepB = Number(Arg(a, 5)) / 10.0;
    return TrackWait(frames, Arg(a, 6));
}

int CGameMain::CmdImageMoveRate(const std::vector<std::string>& a)
{
    ImageObject* o = m_pictures.Image(Number(Arg(a, 0)));
    if (!o || !o->surface)
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    const std::int32_t percent = std::max(Number(Arg(a, 2)), 0);
    if (EffectsSkipped()) {
        o->surface->SetZoom(percent);
        EnsureFrameSurfaces();
        ComposeFrame(&m_pictures.frame);
        return kDone;
    }
    // The track starts from the surface's present zoom, so a new zoom begins where an interrupted
    // one stood. Only one value moves, hence the zeros for the B side.
    StartTrack(o->tracks[ImageObject::kZoomRate], frames, o->surface->GetZoom(), 0, percent, 0, EasingOf(Arg(a, 4)));
    return TrackWait(frames, Arg(a, 3));
}

int CGameMain::CmdImagePry(const std::vector<std::string>& a)
{
    const int n = Number(Arg(a, 0));
    const std::string& order = Arg(a, 1);
    if (!m_pictures.Image(n) || order.empty() || IsKeep(order))
        return kDone;
    SetObjectOrder(n, Number(order));
    return kDone;
}

int CGameMain::CmdImageParts(const std::vector<std::string>& a)
{
    if (m_pictures.services.images)
        m_pictures.services.images->SetEffectImage(m_pictures.Image(Number(Arg(a, 0))), Arg(a, 1).c_str(),
                                                   Number(Arg(a, 2)), Number(Arg(a, 3)));
    return kDone;
}

int CGameMain::CmdImagePartsDel(const std::vector<std::string>& a)
{
    if (m_pictures.services.images)
        m_pictures.services.images->ClearEffectImage(m_pictures.Image(Number(Arg(a, 0))));
    return kDone;
}

// Zoom commands.

int CGameMain::CmdZoomCreate(const std::vector<std::string>& a)
{
    std::int32_t count = Number(Arg(a, 0));
    if (count < 0 || count > PictureLayer::kMaxZooms) {
        ScriptError("ZoomCreate", "%d 個は作れません (0 から %d 個まで)", count, PictureLayer::kMaxZooms);
        count = std::clamp(count, 0, PictureLayer::kMaxZooms);
    }
    PictureLayer& p = m_pictures;
    p.zooms.clear();
    p.zooms.resize(static_cast<std::size_t>(count));
    for (ZoomObject& z : p.zooms) {
        if (p.services.images && p.services.files)
            p.services.images->CreateZoom(&z);
        // The rectangles are set after CreateZoom, so each object starts with the whole frame as
        // its source and a 200 by 150 destination at 580, 430.
        z.dest = ZoomRect{580, 430, 200, 150};
        z.source = ZoomRect{0, 0, PictureLayer::kWidth, PictureLayer::kHeight};
    }
    return kDone;
}

int CGameMain::CmdZoomInit(const std::vector<std::string>& a)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager)
        return kDone;
    if (sjis::EqualsNoCase(Arg(a, 0), "ALL")) {
        for (ZoomObject& z : m_pictures.zooms)
            manager->InitZoom(z);
    } else if (ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0)))) {
        manager->InitZoom(*z);
    }
    return kDone;
}

int CGameMain::CmdZoomVisible(const std::vector<std::string>& a)
{
    if (ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0))))
        z->visible = Switch(Arg(a, 1)) ? 1 : 0;
    return kDone;
}

int CGameMain::CmdZoomDst(const std::vector<std::string>& a)
{
    if (ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0))))
        z->dest = ZoomRect{Number(Arg(a, 1)), Number(Arg(a, 2)), Number(Arg(a, 3)), Number(Arg(a, 4))};
    return kDone;
}

int CGameMain::CmdZoomSrc(const std::vector<std::string>& a)
{
    if (ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0))))
        z->source = ZoomRect{Number(Arg(a, 1)), Number(Arg(a, 2)), Number(Arg(a, 3)), Number(Arg(a, 4))};
    return kDone;
}

// Animates one pair of a zoom object's rectangles. The word selects the track and the two fields
// together, and they must match the pairs stepped in UpdateZoomObjects, or the wrong fields would
// move.
int CGameMain::CmdZoomMove(const std::vector<std::string>& a)
{
    ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0)));
    if (!z)
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    const std::string& pair = Arg(a, 2);
    const std::int32_t va = Number(Arg(a, 3)), vb = Number(Arg(a, 4));
    // The destination position is the default, so "DstPos" needs no branch of its own and an
    // unknown word still has a valid track and fields.
    int track = ZoomObject::kDestPos;
    std::int32_t* fa = &z->dest.x;
    std::int32_t* fb = &z->dest.y;
    bool named = true;
    if (pair == "SrcPos") {
        track = ZoomObject::kSourcePos;
        fa = &z->source.x;
        fb = &z->source.y;
    } else if (pair == "SrcSize") {
        track = ZoomObject::kSourceSize;
        fa = &z->source.w;
        fb = &z->source.h;
    } else if (pair == "DstSize") {
        track = ZoomObject::kDestSize;
        fa = &z->dest.w;
        fb = &z->dest.h;
    } else if (pair != "DstPos") {
        named = false;
    }
    if (EffectsSkipped()) {
        *fa = va;
        *fb = vb;
        return kDone;
    }
    MotionTrack& t = z->tracks[static_cast<std::size_t>(track)];
    // Another word moves the destination from wherever its track last
    // started.
    const std::int32_t a0 = named ? *fa : t.startA, b0 = named ? *fb : t.startB;
    StartTrack(t, frames, a0, b0, va, vb, EasingOf(Arg(a, 6)), EasingOf(Arg(a, 7)));
    return TrackWait(frames, Arg(a, 5));
}

int CGameMain::CmdZoomFade(const std::vector<std::string>& a)
{
    ZoomObject* z = m_pictures.Zoom(Number(Arg(a, 0)));
    if (!z)
        return kDone;
    const std::int32_t frames = Number(Arg(a, 1));
    const int in = Switch(Arg(a, 2)) ? 1 : 0;
    z->visible = in;
    if (EffectsSkipped())
        return kDone;
    StartTrack(z->tracks[ZoomObject::kAlpha], frames, in ? 0 : 255, 0, in ? 255 : 0, 0);
    z->alpha = in ? 0 : 255;
    return TrackWait(frames, Arg(a, 3));
}

// Update: the new frame composed and the screen taken to it.

int CGameMain::CmdUpdate(const std::vector<std::string>& a)
{
    // The order matters: running tracks are finished first, the resulting frame is saved as the
    // old one, and only then is the new frame composed over it. Composing earlier would leave the
    // transition with two equal pictures.
    FinishObjectAnimations();
    EnsureFrameSurfaces();
    PictureLayer& p = m_pictures;
    p.oldFrame.Blt(0, 0, PictureLayer::kWidth, PictureLayer::kHeight, &p.frame, 0, 0, 0);
    ComposeFrame(&p.frame);
    if (EffectsSkipped() || !p.services.transitions || !m_target)
        return kStop;

    UpdateRequest r;
    r.type = ParseUpdateType(Arg(a, 0).c_str());
    const std::int32_t ms = Number(Arg(a, 1));
    // A negative time becomes 0; a plain cast would turn -1 into about 4.29 billion milliseconds.
    r.ms = ms > 0 ? static_cast<std::uint32_t>(ms) : 0;
    // The request carries pointers to surfaces held by this object, so the frames, the rule plane
    // and the strip must stay in place until the transition has ended.
    r.destination = m_target;
    r.oldFrame = &p.oldFrame;
    r.newFrame = &p.frame;
    r.work = &p.work;
    switch (r.type) {
    case UpdateType::None: return kStop;
    case UpdateType::ImageCross:
    case UpdateType::ImageBlind:
        // These two types need a rule picture. The previous one is freed before loading, and if
        // the new one cannot be had, the command logs it and stops without a transition; the new
        // frame is already composed.
        p.rule.Free();
        if (!m_links.loadAlphaPlane || !m_links.loadAlphaPlane(Arg(a, 2), p.rule)) {
            EngineLog().Printf("CGameMain::CmdUpdate 規則画像 %s がありません", Arg(a, 2).c_str());
            return kStop;
        }
        r.rule = &p.rule;
        r.direction = ParseUpdateDirection(Arg(a, 3).c_str());
        break;
    case UpdateType::Pattern:
        p.strip.Release();
        if (m_links.loadPicture)
            m_links.loadPicture(Arg(a, 2), p.strip);
        r.strip = &p.strip;
        r.frames = Number(Arg(a, 3));
        r.tileWidth = Number(Arg(a, 4));
        r.tileHeight = Number(Arg(a, 5));
        break;
    default: break;
    }
    r.owner = this;
    r.callback = CBaseTask::Resume(&CGameMain::OnTransitionEnd);
    // A started transition always calls back, so the interpreter may step
    // aside until then.
    if (p.services.transitions->StartUpdate(r))
        End();
    return kStop;
}
