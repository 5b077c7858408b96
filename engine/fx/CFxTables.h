// Precomputed tables for the screen effects: per-pixel angle and distance
// tables for the circle transition, a ramp, an ordered-dither tile, 16-bit
// sine and cosine for the rotate-zoom blits, and a float sine table for the
// matrix rotation.
//
// Built once at start-up for the drawing size. An optional file cr.dat can
// supply the ten integer tables instead of computing them (several million
// transcendental evaluations); a file of the wrong size or holding values a
// reader could not index with is refused and the tables are computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFxTables {
public:
    static constexpr int kQ10Size = 1024;
    static constexpr int kRampRows = 1024;
    static constexpr int kRampRowSize = 1024;
    static constexpr int kSineSize = 5120;
    // 4096 entries per turn of this length.
    static constexpr double kSineTurn = 6.283184;

    CFxTables() = default;
    virtual ~CFxTables();
    CFxTables(const CFxTables&) = delete;
    CFxTables& operator=(const CFxTables&) = delete;

    // Allocates every table for a width × height screen; answers 0, or 1
    // (and allocates nothing) for a size outside 1..8192.
    int Alloc(int width, int height);
    // Alloc, then fills every table: the float sine table always by
    // computation, the others from crPath when it holds a valid file.
    // Answers as Alloc.
    int Build(int width, int height, const std::string& crPath = "cr.dat");
    // Frees every table; answers 0.
    int Free();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // 1 when the last Build took the integer tables from cr.dat.
    int IsFromFile() const { return m_bFromFile; }

    // The tables (null before Build). Per-pixel tables are row-major,
    // entry y × width + x.
    const std::int16_t* GetAngleTable() const { return Ptr(m_angle); }
    const std::int16_t* GetCentreDistance() const { return Ptr(m_centreDistance); }
    const std::int16_t* GetTopAngleTable() const { return Ptr(m_topAngle); }
    const std::int16_t* GetTopDistance() const { return Ptr(m_topDistance); }
    const std::int16_t* GetIrisTable() const { return Ptr(m_iris); }
    const std::int16_t* GetIrisDistance() const { return Ptr(m_irisDistance); }
    const std::int16_t* GetSinQ10() const { return Ptr(m_sinQ10); }
    const std::int16_t* GetCosQ10() const { return Ptr(m_cosQ10); }
    // 1024 rows of 1024 bytes.
    const std::uint8_t* GetRampTable() const { return Ptr(m_ramp); }
    const std::uint8_t* GetDitherTile() const { return Ptr(m_dither); }
    // 5120 entries: sin of entry i, cos at entry i + 1024.
    const float* GetSineTable() const { return Ptr(m_sine); }

    // Entry i (0..5119) of the float sine table, computed as Build does.
    static float SineEntry(int i);

    // The size of cr.dat for a width × height screen.
    static std::size_t CrDatSize(int width, int height);

private:
    template <class T>
    static const T* Ptr(const std::vector<T>& v)
    {
        return v.empty() ? nullptr : v.data();
    }
    bool ReadCrDat(const std::string& path);
    void ComputeTables();

    int m_width = 0;
    int m_height = 0;
    int m_bFromFile = 0;
    std::vector<std::int16_t> m_angle;
    std::vector<std::int16_t> m_centreDistance;
    std::vector<std::int16_t> m_topAngle;
    std::vector<std::int16_t> m_topDistance;
    std::vector<std::int16_t> m_iris;
    std::vector<std::int16_t> m_irisDistance;
    std::vector<std::int16_t> m_sinQ10;
    std::vector<std::int16_t> m_cosQ10;
    std::vector<std::uint8_t> m_ramp;
    std::vector<std::uint8_t> m_dither;
    std::vector<float> m_sine;
};

// The engine's one set of effect tables.
CFxTables& FxTables();
