// Every flag the flow chart's seven pages name, plus flow_flg, as
// variable.csv would hold them: the variables its tests give the chart.
#pragma once

#include "game/screens/flowchart/FlowChartPages.h"

#include <set>
#include <string>

namespace flowcharttest {

inline std::string VariableCsv()
{
    std::string csv = "type,name,value,min,max\r\nNUM,flow_flg,0,-100,100\r\n";
    std::set<std::string> seen;
    for (int p = 0; p < FlowChartPages::kPageCount; ++p)
        for (const FlowChipEntry& c : FlowChartPages::Page(p).chips)
            if (*c.flag && seen.insert(c.flag).second)
                csv += std::string("NUM,") + c.flag + ",0,0,1\r\n";
    return csv;
}

} // namespace flowcharttest
