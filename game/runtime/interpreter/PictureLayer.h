// The picture layer of the play screen as the interpreter holds it: the
// image objects with their draw-order table, the zoom views, and the
// frame surfaces a transition goes between.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/ImageObject.h"
#include "game/presentation/image/ZoomObject.h"

#include <vector>

class CAnimeManager;
class CFileAccess;
class CImageObjectManager;
class CTransitionSet;

// What the picture layer works through; they outlive the interpreter. Any
// may be null: without the image operations nothing is drawn.
struct PictureServices {
    CFileAccess* files = nullptr;
    CAnimeManager* anime = nullptr;
    CImageObjectManager* images = nullptr;
    CTransitionSet* transitions = nullptr;
};

struct PictureLayer {
    static constexpr int kMaxImages = 64;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    PictureServices services;
    std::vector<ImageObject> images;
    // Entry k: the slot of the object at draw position k, -1 for none.
    std::vector<int> order;
    std::vector<ZoomObject> zooms;

    // The composed layer (the new picture of a transition) and the one
    // before it.
    CDirectDrawSurface frame;
    CDirectDrawSurface oldFrame;

    ImageObject* Image(int n) { return n >= 0 && n < static_cast<int>(images.size()) ? &images[n] : nullptr; }
    int Count() const { return static_cast<int>(images.size()); }
};
