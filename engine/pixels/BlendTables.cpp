/*
 * Fills three 65536-byte tables with one constexpr routine, which runs at compile time for the
 * initial value of g_tables and again whenever BuildBlendTables is called. The global references
 * alias the arrays inside g_tables, so a refill shows through them at once. Bilinear reads
 * whichever table its caller passes.
 */
#include "engine/pixels/BlendTables.h"

namespace {

struct BlendTableSet {
    std::uint8_t prod[65536];
    std::uint8_t mul[65536];
    std::uint8_t inv[65536];
};

constexpr void Compute(BlendTableSet& t)
{
    for (std::uint32_t c = 0; c < 256; ++c) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            const std::uint32_t q1 = c * a / 255;
            // For c = 100, a = 128 the quotients floor to 50 and 49, so this one is raised to 50.
            std::uint32_t q2 = c * (255 - a) / 255;
            // q1 + q2 is c or c - 1; the raise makes the pair sum to c exactly.
            if (q1 + q2 != c)
                ++q2;
            t.prod[c * 256 + a] = static_cast<std::uint8_t>(q1);
            t.mul[c * 256 + a] = static_cast<std::uint8_t>(q1);
            t.inv[c * 256 + a] = static_cast<std::uint8_t>(q2);
        }
    }
}

constexpr BlendTableSet Computed()
{
    BlendTableSet t{};
    Compute(t);
    return t;
}

constinit BlendTableSet g_tables = Computed();

}  // namespace

std::uint8_t (&g_BlendProd)[65536] = g_tables.prod;
std::uint8_t (&g_BlendMul)[65536] = g_tables.mul;
std::uint8_t (&g_BlendInv)[65536] = g_tables.inv;

void BuildBlendTables() { Compute(g_tables); }

void Bilinear(std::uint8_t* out, int fx, int fy, int tl, int tr, int bl, int br, const std::uint8_t* table)
{
    auto p = [table](int x, int y) { return static_cast<int>(table[x * 256 + y]); };
    // With the product table and samples in 0..255 each sum stays within 255, so it can index a
    // table row again below.
    const int r0 = p(tl, 255 - fx) + p(tr, fx);
    const int r1 = p(bl, 255 - fx) + p(br, fx);
    *out = static_cast<std::uint8_t>(p(r0, 255 - fy) + p(r1, fy));
}
