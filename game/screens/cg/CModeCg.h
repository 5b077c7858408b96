// The CG gallery: five pages of twenty thumbnails from "CGリスト.csv",
// locked or unlocked by the global flags or the seen event pictures; an
// unlocked one opens the full-screen viewer that steps through the entry's
// pictures, or replays its scene script in the interpreter.
//
// It runs the thumbnail screens' common life cycle with one more state,
// the viewer.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/extras/CThumbnailListScreen.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/ICgSeen.h"

#include <string_view>

class CModeCg : public CThumbnailListScreen {
public:
    // Beside the common states: the viewer shows one picture at a time.
    static constexpr int kViewer = 4;

    CModeCg();
    ~CModeCg() override;

    int ReadButtonLayout(std::string_view name);
    int ReadCgList(std::string_view name);
    int IsUnlocked(int page, int row) const override;
    // The picture faded in over the screen; 0 when it cannot be loaded.
    int ShowImage(std::string_view name);
    // The selected entry's next picture from the image index; 0 when
    // none is left.
    int ShowNextImage();
    void OnClick(int record) override;
    // Phase 1.
    void Main();

    const CgGallery& GetGallery() const { return m_gallery; }
    const CDirectDrawSurface& GetViewPicture() const { return m_view; }

protected:
    ThumbnailPages& Pages() override { return m_gallery.GetPages(); }
    const ThumbnailPages& Pages() const override { return m_gallery.GetPages(); }
    void LoadResources() override;
    void ReleaseResources() override;
    void OnBack() override;

private:
    // The seen-picture question through the link.
    class LinkedCgSeen : public ICgSeen {
    public:
        explicit LinkedCgSeen(const ExtrasScreenLinks& links) : m_links(links) {}
        int IsCgSeen(std::string_view picture) const override
        {
            return m_links.isCgSeen ? m_links.isCgSeen(picture) : 0;
        }

    private:
        const ExtrasScreenLinks& m_links;
    };

    void Viewer();
    void BackToList();

    LinkedCgSeen m_seen{m_links};
    CgGallery m_gallery;
    CDirectDrawSurface m_view;
};
