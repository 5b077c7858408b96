// The fixed pages of the flow chart: the route selection (page 0) and the
// six route charts, each with its pictures and chip table.
#pragma once

#include <cstdint>
#include <span>

struct FlowChipEntry {
    std::int32_t x, y, w, h;
    std::int32_t normalX, normalY;
    std::int32_t litX, litY;
    std::int32_t kind; // FlowChip::Kind
    const char* flag;  // "" for none
};

struct FlowPageEntry {
    const char* background;
    const char* chipPicture;
    std::span<const FlowChipEntry> chips;
};

class FlowChartPages {
public:
    static constexpr int kPageCount = 7;
    static constexpr int kMaxChips = 22;
    static constexpr int kSelectionPage = 0;

    // The page's table; an unknown page gives page 0's.
    static const FlowPageEntry& Page(int page);
    // The chart that play opens for a value of flow_flg, or -1 when the
    // value names no route.
    static int PageForFlowFlg(int flowFlg);
};
