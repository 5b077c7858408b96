/*
 * Turns a SaveSnapshot into one flat run of little-endian bytes and back. No tags stand between
 * the fields, so the order of the calls is itself the format, and Write and Read must visit the
 * same fields in the same order. Read checks while it goes and stops at the first fault. The
 * message-state functions handle a single window record for both directions, while ReadThumbnail
 * and ReadTime go straight to fixed offsets and leave the rest of the file unchecked.
 */
#include "game/runtime/save/SaveFileFormat.h"

#include "game/runtime/save/ByteCodec.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kMaxCoordinate = 32767;
constexpr std::int32_t kMaxFontSize = 128;

bool Fail(std::string& why, const char* what)
{
    why = what;
    return false;
}

// Adds the offending value to the message, so a depth of -1 gives "call depth out of range (-1)".
// A line longer than 159 characters is cut.
bool Fail(std::string& why, const char* what, long long value)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s (%lld)", what, value);
    why = line;
    return false;
}

bool InRange(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

// Nine words make 36 bytes, exactly the distance from kTime to kSummary. ReadTimeFields has to
// keep the same order.
void WriteTime(ByteWriter& w, const SaveTime& t)
{
    for (std::int32_t v : {t.second, t.minute, t.hour, t.day, t.month, t.year, t.weekday, t.yearDay, t.daylight})
        w.I32(v);
}

void ReadTimeFields(ByteReader& r, SaveTime& t)
{
    t.second = r.I32();
    t.minute = r.I32();
    t.hour = r.I32();
    t.day = r.I32();
    t.month = r.I32();
    t.year = r.I32();
    t.weekday = r.I32();
    t.yearDay = r.I32();
    t.daylight = r.I32();
}

// The address from Reserve must be used at once, because a later append may move the buffer.
void WriteEffect(ByteWriter& w, const ImageEffect& e) { e.Write(w.Reserve(ImageEffect::kStoredSize)); }

// The overlay name must be terminated in the stored bytes themselves:
// ImageEffect::Read would cut it silently.
bool ReadEffect(ByteReader& r, ImageEffect& e)
{
    const std::uint8_t* p = r.Take(ImageEffect::kStoredSize);
    if (!p)
        return false;
    // The name is expected at byte 16 of the stored effect, so this offset must follow any change
    // to that layout.
    if (!IsTerminated(reinterpret_cast<const char*>(p + 16), ImageEffect::kNameSize))
        return false;
    e = ImageEffect::Read(p);
    return true;
}

// A short read leaves the field all zero, which would pass as a terminated empty name; testing Ok
// as well keeps the two cases apart.
bool ReadText(ByteReader& r, char* out, std::size_t size)
{
    r.Bytes(out, size);
    return r.Ok() && IsTerminated(out, size);
}

} // namespace

// out needs room for kMessageStateSize bytes. The message text comes first and the window fields
// start at MessageText::kStoredSize.
void StoreMessageState(const MessageState& s, std::uint8_t* out) noexcept
{
    StoreMessageText(s.text, out);
    // ByteWriter can only append to a vector, so the window fields are gathered here and then
    // copied in behind the text.
    std::vector<std::uint8_t> tail;
    tail.reserve(save_layout::kMessageStateSize - MessageText::kStoredSize);
    ByteWriter w(tail);
    w.I32(s.x);
    w.I32(s.y);
    w.Text(s.framePicture, sizeof s.framePicture);
    w.I32(s.frameOff);
    w.I32(s.frameFade);
    w.Bytes(s.color, 3);
    w.Bytes(s.defaultColor, 3);
    // These two bytes fill the two colours up to eight, 3 + 3 + 2. Leaving them out would shift
    // every field that follows.
    w.Bytes(s.reserved, 2);
    for (std::int32_t v : {s.size, s.sizeSecond, s.defaultSize, s.defaultSizeSecond, s.homeX, s.homeY, s.vertical,
                           s.align})
        w.I32(v);
    std::memcpy(out + MessageText::kStoredSize, tail.data(), tail.size());
}

// Takes the values as they are, without judging them, so Read calls CheckMessageState right
// afterwards. in must hold kMessageStateSize bytes.
void RestoreMessageState(const std::uint8_t* in, MessageState& s) noexcept
{
    RestoreMessageText(in, s.text);
    ByteReader r(in + MessageText::kStoredSize, save_layout::kMessageStateSize - MessageText::kStoredSize);
    s.x = r.I32();
    s.y = r.I32();
    r.Bytes(s.framePicture, sizeof s.framePicture);
    s.frameOff = r.I32();
    s.frameFade = r.I32();
    r.Bytes(s.color, 3);
    r.Bytes(s.defaultColor, 3);
    r.Bytes(s.reserved, 2);
    for (std::int32_t* v : {&s.size, &s.sizeSecond, &s.defaultSize, &s.defaultSizeSecond, &s.homeX, &s.homeY,
                            &s.vertical, &s.align})
        *v = r.I32();
}

// Checks the text first and then the window fields, and reports just the first failure. why may be
// null when only the answer matters. A fault in the text is marked with "text: " to tell it from a
// fault in the window's own fields.
bool CheckMessageState(const MessageState& s, int iconCapacity, std::string* why)
{
    std::string text;
    if (!CheckMessageText(s.text, iconCapacity, &text)) {
        if (why)
            *why = "text: " + text;
        return false;
    }
    const char* bad = nullptr;
    if (!IsTerminated(s.framePicture, sizeof s.framePicture))
        bad = "frame picture name not terminated";
    else if (!InRange(s.x, -kMaxCoordinate, kMaxCoordinate) || !InRange(s.y, -kMaxCoordinate, kMaxCoordinate) ||
             !InRange(s.homeX, -kMaxCoordinate, kMaxCoordinate) || !InRange(s.homeY, -kMaxCoordinate, kMaxCoordinate))
        bad = "position out of range";
    else if (!InRange(s.frameFade, 0, 255))
        bad = "frame fade out of range";
    else if (!InRange(s.size, 0, kMaxFontSize) || !InRange(s.defaultSize, 0, kMaxFontSize))
        bad = "font size out of range";
    else if (!InRange(s.align, 0, 2))
        bad = "alignment out of range";
    if (bad && why)
        *why = bad;
    return bad == nullptr;
}

std::vector<std::uint8_t> SaveFileFormat::Write(const SaveSnapshot& s)
{
    std::vector<std::uint8_t> out;
    // The final size is known from the four counts, so the buffer is allocated once and not
    // regrown while the records are appended.
    out.reserve(save_layout::FileSize(s.images.size(), s.zooms.size(), s.numbers.size(), s.strings.size()));
    ByteWriter w(out);
    w.Bytes(s.thumbnail.data(), s.thumbnail.size());
    WriteTime(w, s.time);
    w.Text(s.summary, sizeof s.summary);
    w.Text(s.scriptName, sizeof s.scriptName);
    w.Text(s.sceneTitle, sizeof s.sceneTitle);
    w.I32(s.reserved1);
    w.I32(s.readPosition);
    w.I32(s.reserved2);
    w.I32(s.reserved3);
    s.callStack.Store(w.Reserve(ScriptReturnStack::kStoredSize));

    w.I32(s.choices.open);
    w.I32(s.choices.hovered);
    for (const SavedChoiceRecord& c : s.choices.slots) {
        w.I32(c.valid);
        w.I32(c.read);
        w.I32(c.id);
        w.Text(c.text, sizeof c.text);
        w.Text(c.scriptFile, sizeof c.scriptFile);
        w.Text(c.label, sizeof c.label);
    }
    w.Text(s.mask.hitPicture, sizeof s.mask.hitPicture);
    for (const SavedMaskChoiceRecord& m : s.mask.slots) {
        w.Text(m.hoverPicture, sizeof m.hoverPicture);
        w.I32(m.hoverX);
        w.I32(m.hoverY);
        w.Bytes(m.color, 3);
        w.Text(m.scriptFile, sizeof m.scriptFile);
        w.Text(m.label, sizeof m.label);
        // Together with the three colour bytes this makes four, which brings the record to its 140
        // bytes.
        w.Bytes(&m.reserved, 1);
    }
    w.I32(s.mask.open);

    w.I32(s.currentWindow);
    for (const MessageState& window : s.windows)
        StoreMessageState(window, w.Reserve(save_layout::kMessageStateSize));
    // The choice window uses the same record form and follows the numbered windows directly, which
    // lets Read treat them all as one run.
    StoreMessageState(s.choiceWindow, w.Reserve(save_layout::kMessageStateSize));

    w.I32(static_cast<std::int32_t>(s.images.size()));
    for (const SavedImageObject& o : s.images) {
        w.Text(o.pictureName, sizeof o.pictureName);
        w.Text(o.secondName, sizeof o.secondName);
        w.I32(o.zoom);
        WriteEffect(w, o.effect);
        for (std::int32_t v : {o.effectFrame, o.visible, o.inUse, o.drawMode, o.x, o.y, o.drawPosition})
            w.I32(v);
    }
    w.I32(static_cast<std::int32_t>(s.zooms.size()));
    for (const SavedZoomView& z : s.zooms) {
        WriteEffect(w, z.effect);
        w.I32(z.reserved);
        w.I32(z.visible);
        w.I32(z.inUse);
        for (std::int32_t v : z.dest)
            w.I32(v);
        for (std::int32_t v : z.source)
            w.I32(v);
    }

    w.I32(SaveSnapshot::kSoundChannels);
    for (const SoundRecord& r : s.sounds) {
        w.Text(r.fileName, sizeof r.fileName);
        for (std::int32_t v : {r.playing, r.paused, r.loop, r.mute, r.fadedOut, r.loopPosition, r.volume, r.pan})
            w.I32(v);
    }
    // Three groups of five words make the 60 bytes of kWeatherSize. Read must keep the order rain,
    // snow, leaf.
    for (const WeatherSetting* g : {&s.weather.rain, &s.weather.snow, &s.weather.leaf})
        for (std::int32_t v : {g->on, g->amount, g->velocity, g->angle, g->randomness})
            w.I32(v);

    // Both counts stand before either array, so Read can work out the whole file size before it
    // makes room for any variable.
    w.I32(static_cast<std::int32_t>(s.numbers.size()));
    w.I32(static_cast<std::int32_t>(s.strings.size()));
    for (const NumberVariable& v : s.numbers)
        v.Store(w.Reserve(NumberVariable::kStoredSize));
    for (const StringVariable& v : s.strings)
        v.Store(w.Reserve(StringVariable::kStoredSize));
    w.I32(s.systemIcon);
    return out;
}

// Pass a scratch snapshot rather than the one in use: fields are overwritten as they are read,
// before the later ones have been checked.
bool SaveFileFormat::Read(const std::uint8_t* data, std::size_t size, int iconCapacity, SaveSnapshot& s,
                          std::string& why)
{
    // Everything up to the image count lies inside the fixed part, so after this test those reads
    // cannot run short. The call stack below relies on it, using the pointer from Take without a
    // null test.
    if (size < save_layout::kFixedSize)
        return Fail(why, "file shorter than its fixed part", static_cast<long long>(size));
    ByteReader r(data, size);
    r.Bytes(s.thumbnail.data(), s.thumbnail.size());
    ReadTimeFields(r, s.time);
    r.Bytes(s.summary, sizeof s.summary);
    if (!ReadText(r, s.scriptName, sizeof s.scriptName) || s.scriptName[0] == '\0')
        return Fail(why, "script name empty or not terminated");
    if (!ReadText(r, s.sceneTitle, sizeof s.sceneTitle))
        return Fail(why, "scene title not terminated");
    s.reserved1 = r.I32();
    s.readPosition = r.I32();
    s.reserved2 = r.I32();
    s.reserved3 = r.I32();
    if (s.readPosition < 0)
        return Fail(why, "read position out of range", s.readPosition);

    const std::uint8_t* stack = r.Take(ScriptReturnStack::kStoredSize);
    {
        // A second reader walks the stack record in place, while r already stands behind it.
        ByteReader sr(stack, ScriptReturnStack::kStoredSize);
        const std::int32_t depth = sr.I32();
        if (!InRange(depth, 0, ScriptReturnStack::kMaxDepth))
            return Fail(why, "call depth out of range", depth);
        // Only the positions below depth have to be non-negative, but the loop after this one
        // checks the names of all kMaxDepth slots, unused ones included. Restore runs once both
        // have passed.
        for (int i = 0; i < depth; ++i)
            if (sr.I32() < 0)
                return Fail(why, "return position out of range");
        const char* names = reinterpret_cast<const char*>(stack + 4 + 4 * ScriptReturnStack::kMaxDepth);
        for (int i = 0; i < ScriptReturnStack::kMaxDepth; ++i)
            if (!IsTerminated(names + i * ScriptReturnStack::kNameSize, ScriptReturnStack::kNameSize))
                return Fail(why, "return script name not terminated", i);
        s.callStack.Restore(stack);
    }

    s.choices.open = r.I32();
    s.choices.hovered = r.I32();
    if (!InRange(s.choices.hovered, -1, 2))
        return Fail(why, "hovered row out of range", s.choices.hovered);
    for (SavedChoiceRecord& c : s.choices.slots) {
        c.valid = r.I32();
        c.read = r.I32();
        c.id = r.I32();
        if (!ReadText(r, c.text, sizeof c.text) || !ReadText(r, c.scriptFile, sizeof c.scriptFile) ||
            !ReadText(r, c.label, sizeof c.label))
            return Fail(why, "choice text not terminated");
    }
    if (!ReadText(r, s.mask.hitPicture, sizeof s.mask.hitPicture))
        return Fail(why, "mask picture name not terminated");
    for (SavedMaskChoiceRecord& m : s.mask.slots) {
        if (!ReadText(r, m.hoverPicture, sizeof m.hoverPicture))
            return Fail(why, "mask hover picture name not terminated");
        m.hoverX = r.I32();
        m.hoverY = r.I32();
        r.Bytes(m.color, 3);
        if (!ReadText(r, m.scriptFile, sizeof m.scriptFile) || !ReadText(r, m.label, sizeof m.label))
            return Fail(why, "mask target not terminated");
        r.Bytes(&m.reserved, 1);
    }
    s.mask.open = r.I32();

    s.currentWindow = r.I32();
    if (!InRange(s.currentWindow, 0, SaveSnapshot::kWindowCount - 1))
        return Fail(why, "window index out of range", s.currentWindow);
    // The additional last round is for the choice window. The layout holds three numbered windows,
    // so a fault in the choice window is reported as "window 3".
    for (int i = 0; i <= SaveSnapshot::kWindowCount; ++i) {
        MessageState& state = i < SaveSnapshot::kWindowCount ? s.windows[static_cast<std::size_t>(i)] : s.choiceWindow;
        const std::uint8_t* p = r.Take(save_layout::kMessageStateSize);
        if (!p)
            return Fail(why, "file ends inside a window");
        RestoreMessageState(p, state);
        std::string bad;
        if (!CheckMessageState(state, iconCapacity, &bad))
            return Fail(why, ("window " + std::to_string(i) + ": " + bad).c_str());
    }

    // The counts: each must leave room for what follows it, so the sizes
    // below never overflow and the exact size can be checked at the end.
    const std::int32_t n = r.I32();
    // The product is formed in 64 bits, so a large count cannot wrap. In a file of just the fixed
    // size, 720 bytes remain here, less than one image record of 836, so a count of 1 is already
    // refused.
    if (n < 0 || static_cast<std::uint64_t>(n) * save_layout::kImageRecordSize > r.Remaining())
        return Fail(why, "image count out of range", n);
    s.images.assign(static_cast<std::size_t>(n), SavedImageObject{});
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    for (SavedImageObject& o : s.images) {
        if (!ReadText(r, o.pictureName, sizeof o.pictureName) || !ReadText(r, o.secondName, sizeof o.secondName))
            return Fail(why, "image name not terminated");
        o.zoom = r.I32();
        if (!ReadEffect(r, o.effect))
            return Fail(why, "image overlay name not terminated");
        o.effectFrame = r.I32();
        o.visible = r.I32();
        o.inUse = r.I32();
        o.drawMode = r.I32();
        o.x = r.I32();
        o.y = r.I32();
        o.drawPosition = r.I32();
        if (!InRange(o.drawMode, 0, 1))
            return Fail(why, "image draw mode out of range", o.drawMode);
        // With n images, n positions that all lie in 0 to n - 1 and never repeat must use each one
        // exactly once. For three images 2, 0, 1 passes, while 2, 0, 2 fails at the third.
        if (!InRange(o.drawPosition, 0, n - 1) || seen[static_cast<std::size_t>(o.drawPosition)])
            return Fail(why, "draw positions are not a permutation", o.drawPosition);
        seen[static_cast<std::size_t>(o.drawPosition)] = 1;
    }
    const std::int32_t m = r.I32();
    if (m < 0 || static_cast<std::uint64_t>(m) * save_layout::kZoomRecordSize > r.Remaining())
        return Fail(why, "zoom view count out of range", m);
    s.zooms.assign(static_cast<std::size_t>(m), SavedZoomView{});
    for (SavedZoomView& z : s.zooms) {
        if (!ReadEffect(r, z.effect))
            return Fail(why, "zoom overlay name not terminated");
        z.reserved = r.I32();
        z.visible = r.I32();
        z.inUse = r.I32();
        for (std::int32_t& v : z.dest)
            v = r.I32();
        for (std::int32_t& v : z.source)
            v = r.I32();
    }

    s.soundCount = r.I32();
    // The loop below reads as many records as s.sounds has, whatever the count says, so a file
    // with another count would have its later fields read from the wrong places.
    if (s.soundCount != SaveSnapshot::kSoundChannels)
        return Fail(why, "sound channel count is not 10", s.soundCount);
    for (SoundRecord& sr : s.sounds) {
        if (!ReadText(r, sr.fileName, sizeof sr.fileName))
            return Fail(why, "sound file name not terminated");
        for (std::int32_t* v : {&sr.playing, &sr.paused, &sr.loop, &sr.mute, &sr.fadedOut, &sr.loopPosition,
                                &sr.volume, &sr.pan})
            *v = r.I32();
    }
    for (WeatherSetting* g : {&s.weather.rain, &s.weather.snow, &s.weather.leaf})
        for (std::int32_t* v : {&g->on, &g->amount, &g->velocity, &g->angle, &g->randomness})
            *v = r.I32();

    const std::int32_t numbers = r.I32();
    const std::int32_t strings = r.I32();
    // A reader that ran out gives zeros, which would look like two valid empty counts, so Ok is
    // tested before the counts are.
    if (!r.Ok())
        return Fail(why, "file ends before the variables");
    if (numbers < 0 || strings < 0)
        return Fail(why, "variable count out of range", numbers < 0 ? numbers : strings);
    // Two images, one zoom view, three numbers and one string give 129,088 + 1,672 + 328 + 144 +
    // 292 = 131,524 bytes. Counts of 31 bits cannot overflow this 64-bit sum.
    const std::uint64_t expected = save_layout::FileSize(s.images.size(), s.zooms.size(),
                                                         static_cast<std::uint64_t>(numbers),
                                                         static_cast<std::uint64_t>(strings));
    if (expected != size)
        return Fail(why, "file size does not match its counts", static_cast<long long>(size));
    // The arrays grow only after the counts have matched the real file size, so a damaged count
    // cannot ask for more records than the file has bytes for.
    s.numbers.resize(static_cast<std::size_t>(numbers));
    s.strings.resize(static_cast<std::size_t>(strings));
    for (NumberVariable& v : s.numbers) {
        const std::uint8_t* p = r.Take(NumberVariable::kStoredSize);
        if (!p || !IsTerminated(reinterpret_cast<const char*>(p + 4), sizeof v.name))
            return Fail(why, "variable name not terminated");
        v.Restore(p);
    }
    for (StringVariable& v : s.strings) {
        const std::uint8_t* p = r.Take(StringVariable::kStoredSize);
        // In the stored record the name starts at byte 4 and the text at byte 36. Both are checked
        // there, before Restore takes the record over.
        if (!p || !IsTerminated(reinterpret_cast<const char*>(p + 4), sizeof v.name) ||
            !IsTerminated(reinterpret_cast<const char*>(p + 36), sizeof v.text))
            return Fail(why, "string variable not terminated");
        v.Restore(p);
    }
    s.systemIcon = r.I32();
    // The size already agreed with the counts, so this catches a mismatch between the record sizes
    // in save_layout and the fields that were really read.
    if (!r.Ok() || r.Remaining() != 0)
        return Fail(why, "file size does not match its counts", static_cast<long long>(size));
    return true;
}

// Needs just the first 36,864 bytes, so it also works on a file that Read would refuse. out must
// have room for kThumbBytes.
bool SaveFileFormat::ReadThumbnail(const std::uint8_t* data, std::size_t size, std::uint8_t* out)
{
    if (size < save_layout::kTime)
        return false;
    std::memcpy(out, data + save_layout::kThumbnail, SaveSnapshot::kThumbBytes);
    return true;
}

// Needs the first 36,900 bytes. The nine words are handed over as stored, with no check that they
// form a real date.
bool SaveFileFormat::ReadTime(const std::uint8_t* data, std::size_t size, SaveTime& out)
{
    if (size < save_layout::kSummary)
        return false;
    ByteReader r(data + save_layout::kTime, save_layout::kSummary - save_layout::kTime);
    ReadTimeFields(r, out);
    return r.Ok();
}
