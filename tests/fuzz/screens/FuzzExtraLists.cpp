// The extras screens' lists from the fuzzer's bytes: the CG and scene
// lists and the music room's tracks, read as the screens read them, and
// the gallery and the rooms asked about every entry; and the same bytes as
// the thumbnail's highlight list.
#include "game/runtime/save/CHighlightList.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/ICgSeen.h"
#include "game/screens/extras/MusicRoom.h"
#include "game/screens/extras/SceneReplay.h"

#include <cstdlib>
#include <memory>

namespace {

struct SeenByParity : ICgSeen {
    int IsCgSeen(std::string_view picture) const override { return picture.size() % 2; }
};

void CheckEntry(const ExtraListEntry& e)
{
    if (e.name.size() > 259)
        std::abort();
    for (const std::string& n : e.names)
        if (n.size() > 259)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so a read one past the end is caught.
    auto bytes = std::make_unique<char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(data[i]);
    const char* buf = bytes.get();

    static CVariableTable vars = [] {
        CVariableTable v;
        v.LoadText("t,n,v,a,b\r\nNUM,g_a,1,0,1\r\n");
        return v;
    }();
    const SeenByParity seen;

    CgGallery gallery;
    gallery.GetPages().GetList().Parse(buf, size);
    for (int page = 0; page < CgGallery::kPages; ++page) {
        gallery.OnClick(ThumbnailPages::kFirstTabRecord + page, vars, seen);
        for (int row = 0; row < ThumbnailPages::kRows; ++row) {
            CheckEntry(gallery.GetPages().EntryAt(row));
            gallery.OnClick(CgGallery::kFirstThumbnailRecord + row, vars, seen);
            for (int step = 0; step < 25 && !gallery.NextImage(seen).empty(); ++step)
                ;
            if (gallery.GetImageIndex() > ExtraListEntry::kNames)
                std::abort();
        }
    }

    SceneReplay scene;
    scene.GetPages().GetList().Parse(buf, size);
    for (int page = 0; page < SceneReplay::kPages; ++page) {
        scene.OnClick(ThumbnailPages::kFirstTabRecord + page, vars);
        for (int row = 0; row < ThumbnailPages::kRows; ++row) {
            CheckEntry(scene.GetPages().EntryAt(row));
            scene.OnClick(SceneReplay::kFirstThumbnailRecord + row, vars);
        }
    }

    MusicRoom room;
    room.GetList().Parse(buf, size);
    for (int k = 0; k < SoundList::kTracks; ++k)
        if (room.GetList().Track(k).size() > 259)
            std::abort();
    for (int k = 0; k < MusicRoom::kButtons; ++k) {
        room.OnClick(MusicRoom::kFirstTrackRecord + k, false);
        room.OnClick(MusicRoom::kFirstTrackRecord + k, false);
    }
    CHighlightList highlight;
    highlight.LoadText(std::string_view(buf, size));
    for (const char* name : {"chara.bmp", "", "x"})
        if (const char* cover = highlight.Find(name); cover && std::string_view(cover).size() > 259)
            std::abort();
    return 0;
}
