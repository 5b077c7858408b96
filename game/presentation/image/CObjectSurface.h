// The pictures of one image object or zoom view: the loaded picture, the
// frame that holds it with its effect baked in, the eye-blink animation and
// the scaled or faded drawing of any of them. A task by type only: both
// phases are empty and it is never started.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/AnimeRecord.h"
#include "game/presentation/image/ImageEffect.h"
#include "game/runtime/task/CBaseTask.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAnimeManager;
class CFileAccess;

class CObjectSurface : public CBaseTask {
public:
    static constexpr std::size_t kMaxName = 259;

    // One entry of the frame sequence: an effect and how many ticks it lasts.
    struct SequenceEntry {
        ImageEffect effect;
        std::int32_t duration = 0;
    };

    CObjectSurface(CFileAccess& files, CAnimeManager& anime);
    ~CObjectSurface() override;

    // The three values that save files keep.
    struct ImageInfo {
        std::string& imageName;
        std::string& secondName;
        std::int32_t& zoom;
    };
    ImageInfo GetImageInfo() { return {m_imageName, m_secondName, m_zoom}; }
    const std::string& GetImageName() const { return m_imageName; }

    CDirectDrawSurface* GetSurface() { return &m_main; }
    std::int32_t GetZoom() const { return m_zoom; }
    void SetZoom(std::int32_t percent) { m_zoom = percent; }
    // Null outside 0..count-1.
    CDirectDrawSurface* GetFrame(int i) const;
    CDirectDrawSurface* GetSubFrame(int i) const;
    int GetFrameCount() const { return m_frameCount; }
    bool HasFrames() const { return m_hasFrames; }
    const ImageEffect* GetFrameEffect(int i) const;

    // Reset, then the picture from the picture archive; on success the
    // image name is name.
    int LoadImageFile(std::string_view name);
    // Reset, then an empty w x h picture with an opaque alpha plane.
    int Create(int w, int h);
    int Reset();

    int Draw(CDirectDrawSurface* target, int x, int y, int alpha);
    int DrawFrame(CDirectDrawSurface* target, int x, int y, int i, int alpha);
    int DrawAnimated(CDirectDrawSurface* target, int x, int y, int alpha);
    int DrawScaled(CDirectDrawSurface* target, int x, int y, CDirectDrawSurface* picture, int zoom, int alpha);

    int CreateFrames(int n);
    int AllocFrames(int n);
    // Builds frame i: the picture, the overlay, then the filters.
    int ApplyEffect(int i, const ImageEffect& effect);
    static int ApplyFilters(CDirectDrawSurface* surface, const ImageEffect& effect);
    static int SetEffectImage(ImageEffect& effect, const char* name, int x, int y);
    static int ClearEffect(ImageEffect& effect);
    int ReleaseFrameInfo();
    int ReleaseFrames();
    int ReleaseSubFrames();
    int ClearFrameInfo();

    int LoadAnime(std::string_view name, int x, int y);
    int ClearAnime();
    int DrawAnime(CDirectDrawSurface* target, int x, int y);
    AnimeRecord& GetAnime() { return m_anime; }
    CDirectDrawSurface* GetAnimeImage() { return &m_animeImage; }

    // The frame sequence (never filled by the game itself; a save may set
    // draw mode 1, so it is drawn safely all the same).
    void SetSequence(std::vector<SequenceEntry> entries, std::vector<std::unique_ptr<CDirectDrawSurface>> surfaces);
    // The counters every object's sequence shares.
    static std::int32_t GetSequenceTick() { return s_sequenceTick; }
    static std::int32_t GetSequenceFrame() { return s_sequenceFrame; }
    static void ResetSequenceCounters();

private:
    CFileAccess& m_files;
    CAnimeManager& m_animeManager;

    std::string m_imageName;
    std::string m_secondName;
    std::int32_t m_zoom = 0;

    bool m_hasFrames = false;
    int m_frameCount = 0;
    std::vector<ImageEffect> m_frameEffects;
    std::vector<std::unique_ptr<CDirectDrawSurface>> m_frames;

    bool m_hasSequence = false;
    std::vector<SequenceEntry> m_sequence;
    std::vector<std::unique_ptr<CDirectDrawSurface>> m_sequenceSurfaces;

    AnimeRecord m_anime;
    CDirectDrawSurface m_main;
    CDirectDrawSurface m_animeImage;

    static std::int32_t s_sequenceTick;
    static std::int32_t s_sequenceFrame;
};
