/*
 * Loads frame animations into records and plays them. Load takes the definition bytes through
 * ReadDefinition, which also yields the name of the picture to load next. Draw shows the current
 * frame and may call Step, which moves the record on through its 40 slots.
 */
#include "game/presentation/image/CAnimeManager.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"

#include <algorithm>
#include <cstring>
#include <string>

void CAnimeManager::Clear(AnimeRecord& record)
{
    record.loaded = 0;
    record.tick = 0;
    record.frame = 0;
    record.file.fill(0);
}

int CAnimeManager::Load(AnimeRecord& record, CDirectDrawSurface* picture, std::string_view name)
{
    // Clearing first means a failed read leaves a record that Draw refuses.
    Clear(record);
    BufferHolder holder;
    std::uint32_t size = 0;
    if (!m_files.ReadFile(name, kArchiveData, holder, size))
        return 0;
    // A short file is logged but still used: its missing frames are zero, and Step passes over
    // frames without width.
    if (size < AnimeRecord::kFileSize)
        EngineLog().Printf("CAnimeManager::Load %.*s holds %u of %zu bytes", static_cast<int>(name.size()),
                           name.data(), size, AnimeRecord::kFileSize);
    const std::string pictureName = ReadDefinition(record, holder.get(), size);
    if (picture) {
        m_files.LoadSurface(pictureName, picture);
        // The picture's size tells whether loading it worked.
        if (picture->GetWidth() > 0 && picture->GetHeight() > 0) {
            record.picture = picture;
            record.loaded = 1;
        }
    }
    return 1;
}

std::string CAnimeManager::ReadDefinition(AnimeRecord& record, const std::uint8_t* bytes, std::size_t size)
{
    record.file.fill(0);
    if (bytes)
        std::memcpy(record.file.data(), bytes, std::min(size, AnimeRecord::kFileSize));
    const char* field = reinterpret_cast<const char*>(record.file.data() + AnimeRecord::kPictureNameOffset);
    // The field ends exactly at the file's end (1129 + 263 = 1392), so a name without a NUL cannot
    // be read past the buffer.
    return std::string(field, strnlen(field, AnimeRecord::kPictureNameSize));
}

int CAnimeManager::Draw(AnimeRecord& record, CDirectDrawSurface* target, int x, int y, int step)
{
    if (!record.loaded || !record.picture || !target)
        return 0;
    const AnimeRecord::Frame f = record.GetFrame(record.frame);
    // Frames outside the picture are clipped by the blit.
    target->Blt(x, y, f.width, f.height, record.picture, f.sourceX, f.sourceY, 2);
    if (step == 1)
        Step(record);
    return 1;
}

int CAnimeManager::Step(AnimeRecord& record)
{
    // With duration 2 the tick goes to 1, then 2, and the third call changes the frame.
    if (record.GetFrame(record.frame).duration > record.tick) {
        ++record.tick;
        return 1;
    }
    record.tick = 0;
    int f = record.frame + 1;
    if (f >= AnimeRecord::kFrames)
        f = 0;
    // Empty slots are skipped up to the end, then play restarts at 0: with only frames 0 to 3
    // filled, frame 3 is followed by frame 0.
    while (f < AnimeRecord::kFrames && record.GetFrame(f).width <= 0)
        ++f;
    record.frame = f < AnimeRecord::kFrames ? f : 0;
    return 1;
}

int CAnimeManager::Reset(AnimeRecord& record)
{
    record.tick = 0;
    record.frame = 0;
    return 1;
}

int CAnimeManager::Release(AnimeRecord& record, CDirectDrawSurface* picture)
{
    Clear(record);
    record.picture = nullptr;
    if (picture)
        picture->Release();
    return 0;
}
