// Animation definition files of any size and content, taken into a record
// and stepped through many frames: the picture's name stays inside its
// field and the frame number in 0..39.
#include "game/presentation/image/CAnimeManager.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so a read one past the end is caught.
    auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    AnimeRecord record;
    const std::string name = CAnimeManager::ReadDefinition(record, bytes.get(), size);
    if (name.size() > AnimeRecord::kPictureNameSize)
        std::abort();
    for (int i = 0; i < 2000; ++i) {
        CAnimeManager::Step(record);
        if (record.frame < 0 || record.frame >= AnimeRecord::kFrames || record.tick < 0)
            std::abort();
    }
    return 0;
}
