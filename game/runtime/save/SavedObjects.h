// Image objects and zoom views as a save file holds them, and back: what
// the play's picture state stores and what a load rebuilds from it.
#pragma once

#include "game/runtime/save/SaveSnapshot.h"

#include <vector>

struct ImageObject;
struct ZoomObject;
class CImageObjectManager;

SavedImageObject StoreImageObject(const ImageObject& object);
// The picture loaded when named, the stored fields set, the visibility,
// the effect frame rebuilt and the zoom set.
void RestoreImageObject(CImageObjectManager& manager, ImageObject& object, const SavedImageObject& saved);

SavedZoomView StoreZoomView(const ZoomObject& view);
// The view made (its 800x600 picture), its stored fields and visibility.
void RestoreZoomView(CImageObjectManager& manager, ZoomObject& view, const SavedZoomView& saved);
