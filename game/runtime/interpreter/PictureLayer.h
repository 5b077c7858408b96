// The picture layer of the play screen as the interpreter holds it: the
// image objects with their draw-order table, the zoom views, the frame
// surfaces a transition goes between, and the services that act on them.
#pragma once

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/ImageObject.h"
#include "game/presentation/image/ZoomObject.h"

#include <vector>

class CAnimeManager;
class CFileAccess;
class CImageObjectManager;
class CTransitionSet;

// What the picture layer works through; they outlive the interpreter. Any
// may be null: without the files no object gets a surface, without the
// transitions every Update shows its new frame at once.
struct PictureServices {
    CFileAccess* files = nullptr;
    CAnimeManager* anime = nullptr;
    CImageObjectManager* images = nullptr;
    CTransitionSet* transitions = nullptr;
};

struct PictureLayer {
    // Each zoom view holds a full-screen picture, each object its own
    // pictures: scripts may not ask for more than this.
    static constexpr int kMaxImages = 64;
    static constexpr int kMaxZooms = 16;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    PictureServices services;
    std::vector<ImageObject> images;
    // Entry k: the slot of the object at draw position k, -1 for none.
    std::vector<int> order;
    std::vector<ZoomObject> zooms;

    // The composed layer (the new picture of a transition) and the one
    // before it, the work surface of the transitions that need one, the
    // pattern transition's strip and the rule of the rule transitions.
    CDirectDrawSurface frame;
    CDirectDrawSurface oldFrame;
    CDirectDrawSurface work;
    CDirectDrawSurface strip;
    CAlphaPlane rule;

    ImageObject* Image(int n) { return n >= 0 && n < static_cast<int>(images.size()) ? &images[n] : nullptr; }
    ZoomObject* Zoom(int z) { return z >= 0 && z < static_cast<int>(zooms.size()) ? &zooms[z] : nullptr; }
    int Count() const { return static_cast<int>(images.size()); }
    void RebuildOrder();
};
