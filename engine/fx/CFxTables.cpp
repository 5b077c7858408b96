/*
 * Fills the lookup tables behind the screen effects and the matrix rotation. Build sizes them
 * through Alloc, computes the float sine table, then tries ReadCrDat and falls back to
 * ComputeTables when that answers false. ReadCrDat writes straight into the member tables before
 * it checks their values, which works because ComputeTables overwrites each of those ten tables in
 * full. The vector sizes set by Alloc drive the later steps, so neither filler may run before it.
 */
#include "engine/fx/CFxTables.h"

#include "engine/util/CLogFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr int kMaxSide = 8192;
constexpr double kPi = std::numbers::pi;

// v + 1024 for negative v, else v mod 1024; truncated toward zero.
std::int16_t Wrap(double v)
{
    // Folds a value above -1024 into the table range. For example -490.9 becomes 533.1 and is
    // stored as 533, while 861.7 is stored as 861.
    return static_cast<std::int16_t>(v < 0 ? v + 1024.0 : std::fmod(v, 1024.0));
}

// Distances repeat after 1024 pixels, so 1030 is stored as 6 and the result stays a valid ramp
// index.
std::int16_t Distance(double r) { return static_cast<std::int16_t>(std::fmod(r, 1024.0)); }

constexpr std::uint8_t kDither[16] = {10, 4, 6, 8, 12, 0, 2, 14, 7, 9, 11, 5, 3, 15, 13, 1};

// Little-endian reader over the whole file.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    void Bytes(std::vector<std::uint8_t>& out)
    {
        // The size of the destination decides how much is consumed, so the table must already be
        // allocated. There is no bounds check here; ReadCrDat compares the file size first.
        std::copy(m_bytes.begin() + m_pos, m_bytes.begin() + m_pos + out.size(), out.begin());
        m_pos += out.size();
    }
    void Words(std::vector<std::int16_t>& out)
    {
        for (std::int16_t& w : out) {
            // The cast restores the sign: bytes FF FF give 0xFFFF, stored as -1, which the sine
            // and cosine tables need.
            w = static_cast<std::int16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
            m_pos += 2;
        }
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

bool AllWithin(const std::vector<std::int16_t>& table, int lo, int hi)
{
    for (std::int16_t v : table) {
        if (v < lo || v > hi)
            return false;
    }
    return true;
}

} // namespace

CFxTables::~CFxTables() { Free(); }

std::size_t CFxTables::CrDatSize(int width, int height)
{
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // One dither byte and six 16-bit entries per pixel, plus the ramp and two 1024-entry tables. A
    // 640 x 480 screen gives 13 * 307200 + 1048576 + 4096 = 5046272 bytes. Keep this in step with
    // the reads in ReadCrDat.
    return pixels + std::size_t(kRampRows) * kRampRowSize + 6 * pixels * 2 + 2 * std::size_t(kQ10Size) * 2;
}

int CFxTables::Alloc(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        EngineLog().Printf("CFxTables::Alloc 大きさが不正です (%d x %d)", width, height);
        return 1;
    }
    // Comes after the size check, so a refused size leaves the earlier tables usable. It also
    // resets m_bFromFile for the next Build.
    Free();
    m_width = width;
    m_height = height;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (auto* t : {&m_angle, &m_centreDistance, &m_topAngle, &m_topDistance, &m_iris, &m_irisDistance})
        t->assign(pixels, 0);
    m_sinQ10.assign(kQ10Size, 0);
    m_cosQ10.assign(kQ10Size, 0);
    m_ramp.assign(std::size_t(kRampRows) * kRampRowSize, 0);
    m_dither.assign(pixels, 0);
    m_sine.assign(kSineSize, 0.0f);
    return 0;
}

int CFxTables::Free()
{
    // Swapping with an empty vector gives the memory back, which clear() would not promise, and
    // makes the getters answer null.
    for (auto* t : {&m_angle, &m_centreDistance, &m_topAngle, &m_topDistance, &m_iris, &m_irisDistance, &m_sinQ10,
                    &m_cosQ10})
        std::vector<std::int16_t>().swap(*t);
    std::vector<std::uint8_t>().swap(m_ramp);
    std::vector<std::uint8_t>().swap(m_dither);
    std::vector<float>().swap(m_sine);
    m_width = 0;
    m_height = 0;
    m_bFromFile = 0;
    return 0;
}

float CFxTables::SineEntry(int i) { return static_cast<float>(std::sin(i * kSineTurn / 4096.0)); }

int CFxTables::Build(int width, int height, const std::string& crPath)
{
    if (Alloc(width, height) != 0)
        return 1;
    for (int i = 0; i < kSineSize; ++i)
        m_sine[i] = SineEntry(i);
    if (ReadCrDat(crPath)) {
        m_bFromFile = 1;
        return 0;
    }
    ComputeTables();
    return 0;
}

bool CFxTables::ReadCrDat(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    const std::size_t expected = CrDatSize(m_width, m_height);
    // One byte more than expected tells a long file from an exact one.
    std::vector<std::uint8_t> bytes(expected + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != expected) {
        EngineLog().Printf("CFxTables::Build cr.dat の大きさが違います (%zu%s バイト、%zu バイトのはず)", got,
                           got > expected ? " 以上" : "", expected);
        return false;
    }

    // The order of these reads is the file's layout: the three angle-like tables come before the
    // three distance tables.
    Reader in(bytes);
    in.Bytes(m_dither);
    in.Bytes(m_ramp);
    in.Words(m_angle);
    in.Words(m_topAngle);
    in.Words(m_iris);
    in.Words(m_centreDistance);
    in.Words(m_topDistance);
    in.Words(m_irisDistance);
    in.Words(m_sinQ10);
    in.Words(m_cosQ10);

    // The circle transition indexes the ramp with angle and iris entries;
    // the rotate-zoom blits scale by the Q10 entries. Bytes of the ramp and
    // the dither tile are all usable as they are.
    const bool valid = AllWithin(m_angle, 0, 1023) && AllWithin(m_topAngle, 0, 1023) && AllWithin(m_iris, 0, 1023) &&
                       AllWithin(m_centreDistance, 0, 1023) && AllWithin(m_topDistance, 0, 1023) &&
                       AllWithin(m_irisDistance, 0, 1023) && AllWithin(m_sinQ10, -1024, 1024) &&
                       AllWithin(m_cosQ10, -1024, 1024);
    if (!valid) {
        EngineLog().Printf("CFxTables::Build cr.dat に範囲外の値があります");
        return false;
    }
    return true;
}

void CFxTables::ComputeTables()
{
    for (int d = 0; d < kRampRows; ++d) {
        // Each row holds a single value: rows 0 to 511 are 0, row 514 is 1 and row 1023 is 255.
        const std::uint8_t v = d < 512 ? 0 : static_cast<std::uint8_t>((d - 512) >> 1);
        std::fill_n(m_ramp.begin() + std::size_t(d) * kRampRowSize, kRampRowSize, v);
    }
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            m_dither[std::size_t(y) * m_width + x] = kDither[(y % 4) * 4 + (x % 4)];
    }

    const int cx = m_width / 2;
    const int cy = m_height / 2;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * m_width + x;
            const double dx = x - cx;
            const double dy = y - cy;
            const double top = y;

            const double r = std::sqrt(dx * dx + dy * dy);
            // atan2 / pi lies within -1..1, so the sine stays within about ±0.84. Straight above
            // the centre gives sin(-0.5) * 1024 = -490.9, wrapped to 533; straight below gives
            // 490.
            m_angle[i] = Wrap(std::sin(std::atan2(dy, dx) / kPi) * 1024.0);
            m_centreDistance[i] = Distance(r);

            m_topAngle[i] = Wrap(std::sin(std::atan2(top, dx) / (2.0 * kPi)) * 1024.0);
            m_topDistance[i] = Distance(std::sqrt(dx * dx + top * top));

            // The max keeps the divisor from reaching zero at the centre. Up to r = 9.87 (pi
            // squared) the entry is sin(1) * 1024 = 861; further out it falls, to 100 at r = 100.
            m_iris[i] = Wrap(std::sin(2.0 * kPi / std::max(r * 2.0 / kPi, 2.0 * kPi)) * 1024.0);
            m_irisDistance[i] = Distance(r);
        }
    }

    for (int i = 0; i < kQ10Size; ++i) {
        const double a = i * 2.0 * kPi / 1024.0;
        // Truncated toward zero. The peak at i = 256 is exactly 1024, which is why ReadCrDat
        // accepts -1024..1024 for these two tables.
        m_sinQ10[i] = static_cast<std::int16_t>(std::sin(a) * 1024.0);
        m_cosQ10[i] = static_cast<std::int16_t>(std::cos(a) * 1024.0);
    }
}

CFxTables& FxTables()
{
    static CFxTables tables;
    return tables;
}
