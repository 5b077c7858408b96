// The operations on image objects and zoom views. Stateless: each takes
// the record it acts on; a null record changes nothing and answers 0.
#pragma once

#include "game/presentation/image/ImageObject.h"
#include "game/presentation/image/ZoomObject.h"

#include <memory>
#include <string_view>

class CAnimeManager;
class CDirectDrawSurface;
class CFileAccess;
class CObjectSurface;

class CImageObjectManager {
public:
    CImageObjectManager(CFileAccess& files, CAnimeManager& anime) : m_files(files), m_anime(anime) {}

    CObjectSurface* GetSurface(const ImageObject* object) const { return object ? object->surface.get() : nullptr; }
    int IsValid(const ImageObject* object) const { return object ? 1 : 0; }
    int Reset(ImageObject* object);
    // Reset and the picture; 1 also when the picture is not found.
    int Load(ImageObject* object, std::string_view name);
    int SetVisible(ImageObject* object, int flag);
    int SetPos(ImageObject* object, int x, int y);
    int SetIndex(ImageObject& object, int index);
    int SetZoom(ImageObject* object, int percent);
    int GetZoom(const ImageObject* object) const;
    // The tone only; the caller bakes it with ApplyEffect.
    int SetTone(ImageObject* object, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t amount);
    int SetEffectImage(ImageObject* object, const char* name, int x, int y);
    int ClearEffectImage(ImageObject* object);
    // Bakes effect into frame 0, or drops the frame when effect is empty
    // (answering 0 then).
    int ApplyEffect(ImageObject* object, const ImageEffect& effect, int frame);
    int LoadAnime(ImageObject* object, std::string_view name, int x, int y);
    int ClearAnime(ImageObject* object);
    // 0 when the object is hidden and not fading.
    int Draw(ImageObject* object, CDirectDrawSurface* target);
    int DrawAnime(ImageObject* object, CDirectDrawSurface* target);

    // Gives the view its own 800x600 picture (made once) and clears it.
    int CreateZoom(ZoomObject* view);
    int InitZoom(ZoomObject& view);
    int SetZoomDest(ZoomObject& view, int x, int y, int w, int h);
    int SetZoomSource(ZoomObject& view, int x, int y, int w, int h);
    int UpdateZoom(ZoomObject* view, const ZoomRect& rect);
    // The view's source rectangle of the composed layers into its picture,
    // with its nega-posi and tone.
    int DrawZoom(ZoomObject* view, CDirectDrawSurface* layers);
    // The view's picture onto the target at its destination.
    int DrawZoomScaled(ZoomObject& view, CDirectDrawSurface* target);

private:
    CFileAccess& m_files;
    CAnimeManager& m_anime;
};
