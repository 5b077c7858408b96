/*
 * Turns recipe text into a picture and the picture into a BMP file. Runner first splits the text
 * into numbered lines of words; Block then walks them, running the lines of a repeat again with a
 * growing offset, and hands the other lines to Command, which paints through a Canvas. The first
 * bad line stops the run. Errors take two steps: Fail records what went wrong, then LineFail puts
 * the line number in front and stores it in the result.
 */
#include "tools/picture/PictureRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace tools {
namespace {

// Bounds each picture side and also the repeat count. At the limit the colour bytes take 4096 *
// 4096 * 3, or 48 MiB, and the alpha plane another 16 MiB.
constexpr int kMaxSide = 4096;

struct Colour {
    int r = 0, g = 0, b = 0;
};

// One recipe line split at whitespace, which also drops the carriage return of CRLF line ends, as
// the file is read in binary mode. Indexing is unchecked, so callers look at Size first.
class Words {
public:
    explicit Words(const std::string& line)
    {
        std::istringstream in(line);
        std::string w;
        while (in >> w)
            m_words.push_back(w);
    }
    // The words after the first.
    Words Tail() const
    {
        Words tail;
        tail.m_words.assign(m_words.begin() + (m_words.empty() ? 0 : 1), m_words.end());
        return tail;
    }
    std::size_t Size() const { return m_words.size(); }
    const std::string& operator[](std::size_t i) const { return m_words[i]; }

private:
    Words() = default;
    std::vector<std::string> m_words;
};

// Takes decimal digits with an optional minus sign and nothing else; out is untouched on failure.
bool ParseInt(const std::string& s, int& out)
{
    // Nine characters at most hold the value to 999999999, so the int sum below cannot overflow.
    if (s.empty() || s.size() > 9)
        return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = s[0] == '-' ? -v : v;
    return true;
}

bool ParseColour(const std::string& s, Colour& out)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const char c = s[1 + i];
        if (c >= '0' && c <= '9')
            v[i] = c - '0';
        else if (c >= 'a' && c <= 'f')
            v[i] = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v[i] = c - 'A' + 10;
        else
            return false;
    }
    // Two hex digits make one channel: "#FF8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128,
    // then 0.
    out = Colour{v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]};
    return true;
}

// Interpolates in whole numbers. Adding steps / 2 before dividing rounds to the nearest: 0 to 255
// at step 1 of 2 gives (0 + 255 + 1) / 2 = 128. Step 0 and step steps give the two ends exactly.
int Mix(int from, int to, long long step, long long steps)
{
    // A gradient one pixel long has no distance to divide by and takes the first end.
    if (steps <= 0)
        return from;
    return static_cast<int>((from * (steps - step) + to * step + steps / 2) / steps);
}

// Draws into the colour pixels or the alpha plane through one setter.
struct Canvas {
    Picture& picture;
    bool alpha;

    // Writes either c or a, depending on the plane this canvas draws on. The alpha plane must
    // already hold width * height bytes, which the picture command sees to.
    void Put(int x, int y, Colour c, int a)
    {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return;
        if (alpha)
            picture.alpha[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(a);
        else
            picture.SetPixel(x, y, static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b));
    }
    // Cuts the rectangle to the picture before looping, so a huge one costs no more than the whole
    // picture. A width or height of 0 or less leaves the loops empty.
    void Rect(int x, int y, int w, int h, const std::function<void(int, int)>& put)
    {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        // Added in 64 bits, because x + w can pass the int range once a repeat has moved x.
        const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, picture.width));
        const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, picture.height));
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i)
                put(i, j);
    }
    void Ellipse(int cx, int cy, int rx, int ry, const std::function<void(int, int)>& put)
    {
        if (rx <= 0 || ry <= 0)
            return;
        // The box has 2 * rx + 1 columns so that both extremes are in it: rx 3 around cx 10 covers
        // columns 7 to 13.
        Rect(cx - rx, cy - ry, 2 * rx + 1, 2 * ry + 1, [&](int x, int y) {
            // Radii up to the largest recipe number need products of about 120 bits.
            using Wide = __int128;
            const Wide dx = static_cast<long long>(x) - cx, dy = static_cast<long long>(y) - cy;
            const Wide rx2 = Wide{rx} * rx, ry2 = Wide{ry} * ry;
            // The ellipse equation multiplied out, so nothing is divided. With both radii 5, the
            // offset (3, 4) gives 225 + 400 = 625, equal to 25 * 25, and is painted; (4, 4) gives
            // 800 and is not.
            if (dx * dx * ry2 + dy * dy * rx2 <= rx2 * ry2)
                put(x, y);
        });
    }
};

// Holds the state of one run. Nothing is reset between runs, so each recipe needs a new Runner.
class Runner {
public:
    RecipeResult Run(std::string_view text)
    {
        std::istringstream in{std::string(text)};
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            Words words(line);
            // Comment lines start with '#'; colours never start a line.
            if (words.Size() == 0 || words[0][0] == '#')
                continue;
            // Skipped lines leave gaps, so each kept line carries its own number for the error
            // text.
            m_lines.push_back({number, std::move(words)});
        }
        std::size_t next = 0;
        // m_lines must not change from here on: Block holds references into it while it recurses.
        if (!Block(0, next, 0, 0, 0))
            return m_result;
        if (m_result.picture.width == 0) {
            m_result.error = "no picture line";
            return m_result;
        }
        m_result.ok = true;
        return m_result;
    }

private:
    struct Line {
        int number;
        Words words;
    };

    // Fail returns false, so "Fail(...) || LineFail(...)" runs both and yields false. When a
    // nested Block fails it has already called this, and its caller just returns, which keeps the
    // inner line's number.
    bool LineFail(int number)
    {
        m_result.ok = false;
        m_result.error = "line " + std::to_string(number) + ": " + m_error;
        return false;
    }

    // Runs the lines from `from` up to the "end" that closes this block (or
    // the last line at depth 0); next receives the line after it.
    bool Block(std::size_t from, std::size_t& next, int depth, int dx, int dy)
    {
        std::size_t i = from;
        while (i < m_lines.size()) {
            const Line& line = m_lines[i];
            const Words& w = line.words;
            if (w[0] == "end") {
                if (depth == 0)
                    return Fail("end without repeat") || LineFail(line.number);
                next = i + 1;
                return true;
            }
            if (w[0] == "repeat") {
                int n[3];
                if (w.Size() != 4)
                    return Fail("repeat needs a count and a step") || LineFail(line.number);
                if (!Ints(w, 1, 3, n))
                    return LineFail(line.number);
                // At least one pass is needed, since the pass is what finds the matching "end" and
                // sets after. With a count of 0, after would stay at i + 1 and the body would run
                // as part of the outer block.
                if (n[0] < 1 || n[0] > kMaxSide)
                    return Fail("repeat count out of range 1.." + std::to_string(kMaxSide)) || LineFail(line.number);
                std::size_t after = i + 1;
                // Moves add to those of the outer block: "repeat 3 10 0" inside a pass moved by
                // (0, 20) draws at (0, 20), (10, 20) and (20, 20).
                for (int k = 0; k < n[0]; ++k)
                    if (!Block(i + 1, after, depth + 1, dx + k * n[1], dy + k * n[2]))
                        return false;
                i = after;
                continue;
            }
            // Set again before each command, because a nested block leaves its own offset here.
            m_dx = dx;
            m_dy = dy;
            if (!Command(w))
                return LineFail(line.number);
            ++i;
        }
        // The lines ran out inside a repeat. from is the line after the repeat, so from - 1 names
        // the repeat itself.
        if (depth > 0)
            return Fail("repeat without end") || LineFail(m_lines[from - 1].number);
        next = i;
        return true;
    }

private:
    bool Fail(std::string what)
    {
        m_error = std::move(what);
        return false;
    }

    // Surplus words pass here; callers catch them through Paint or a size check of their own.
    bool Ints(const Words& w, std::size_t from, std::size_t count, int* out)
    {
        if (w.Size() < from + count)
            return Fail("too few values for " + w[0]);
        for (std::size_t i = 0; i < count; ++i)
            if (!ParseInt(w[from + i], out[i]))
                return Fail("not a number: " + w[from + i]);
        return true;
    }

    // Reads the one paint word that must end the line, at index at. Only value or colour is set,
    // by plane; the other keeps the caller's default, which Canvas::Put does not use.
    bool Paint(const Words& w, std::size_t at, bool alpha, Colour& colour, int& value)
    {
        if (w.Size() != at + 1)
            return Fail(w.Size() <= at ? "missing " + std::string(alpha ? "alpha value" : "colour") : "extra words");
        if (alpha) {
            if (!ParseInt(w[at], value) || value < 0 || value > 255)
                return Fail("not an alpha value 0..255: " + w[at]);
            return true;
        }
        if (!ParseColour(w[at], colour))
            return Fail("not a colour #RRGGBB: " + w[at]);
        return true;
    }

    // Runs one line other than "repeat" and "end". Words are checked before painting starts, so a
    // line that fails draws nothing; false means m_error is set and Block adds the number.
    bool Command(const Words& all)
    {
        Picture& p = m_result.picture;
        if (all[0] == "picture") {
            int size[2];
            if (p.width != 0)
                return Fail("a second picture line");
            if (all.Size() != 3 || !Ints(all, 1, 2, size))
                return Fail("picture needs width and height");
            if (size[0] <= 0 || size[1] <= 0 || size[0] > kMaxSide || size[1] > kMaxSide)
                return Fail("size out of range 1.." + std::to_string(kMaxSide));
            p = Picture(size[0], size[1]);
            // The plane exists from the start, all 0, so alpha shapes can be drawn whatever kind
            // is chosen.
            p.alpha.assign(static_cast<std::size_t>(size[0]) * size[1], 0);
            return true;
        }
        if (p.width == 0)
            return Fail("the picture line must come first");
        if (all[0] == "kind") {
            if (all.Size() != 2)
                return Fail("kind needs one value");
            // The kind changes only how the picture is encoded, not how it is drawn; a later kind
            // line replaces an earlier one.
            if (all[1] == "24")
                m_result.kind = BmpKind::Rgb24;
            else if (all[1] == "24+alpha")
                m_result.kind = BmpKind::Rgb24Alpha;
            else if (all[1] == "32")
                m_result.kind = BmpKind::Rgba32;
            else
                return Fail("kind is 24, 24+alpha or 32");
            return true;
        }
        // "alpha <shape> ..." draws the same shapes on the plane.
        const bool alpha = all[0] == "alpha";
        // Without the leading "alpha", the shape's values have the same indexes on both planes.
        const Words w = alpha ? all.Tail() : all;
        if (w.Size() == 0)
            return Fail("alpha needs a shape");
        Canvas canvas{p, alpha};
        Colour c;
        int v = 0;
        int n[5];
        const std::string& shape = w[0];
        if (shape == "fill") {
            if (!Paint(w, 1, alpha, c, v))
                return false;
            canvas.Rect(0, 0, p.width, p.height, [&](int x, int y) { canvas.Put(x, y, c, v); });
        } else if (shape == "rect") {
            if (!Ints(w, 1, 4, n) || !Paint(w, 5, alpha, c, v))
                return false;
            Shift(n);
            canvas.Rect(n[0], n[1], n[2], n[3], [&](int x, int y) { canvas.Put(x, y, c, v); });
        } else if (shape == "frame" && !alpha) {
            // The alpha plane takes no frame: "alpha frame" ends as an unknown command.
            if (!Ints(w, 1, 5, n) || !Paint(w, 6, alpha, c, v))
                return false;
            Shift(n);
            const int t = n[4];
            canvas.Rect(n[0], n[1], n[2], n[3], [&](int x, int y) {
                // With X 10, W 20 and T 2 the border columns are 10, 11, 28 and 29. A T of 0 or
                // less paints nothing.
                if (x < n[0] + t || y < n[1] + t || x >= n[0] + n[2] - t || y >= n[1] + n[3] - t)
                    canvas.Put(x, y, c, v);
            });
        } else if (shape == "circle") {
            if (!Ints(w, 1, 3, n) || !Paint(w, 4, alpha, c, v))
                return false;
            Shift(n);
            canvas.Ellipse(n[0], n[1], n[2], n[2], [&](int x, int y) { canvas.Put(x, y, c, v); });
        } else if (shape == "ellipse") {
            if (!Ints(w, 1, 4, n) || !Paint(w, 5, alpha, c, v))
                return false;
            Shift(n);
            canvas.Ellipse(n[0], n[1], n[2], n[3], [&](int x, int y) { canvas.Put(x, y, c, v); });
        } else if (shape == "gradient") {
            if (!Ints(w, 1, 4, n))
                return false;
            Shift(n);
            // Ints has proved only the first five words; the direction and two ends make eight.
            if (w.Size() != 8)
                return Fail("gradient needs a direction and two ends");
            const bool horizontal = w[5] == "horizontal";
            if (!horizontal && w[5] != "vertical")
                return Fail("direction is horizontal or vertical");
            Colour c1, c2;
            int v1 = 0, v2 = 0;
            if (alpha) {
                if (!ParseInt(w[6], v1) || !ParseInt(w[7], v2) || v1 < 0 || v2 < 0 || v1 > 255 || v2 > 255)
                    return Fail("gradient ends are alpha values 0..255");
            } else if (!ParseColour(w[6], c1) || !ParseColour(w[7], c2)) {
                return Fail("gradient ends are colours #RRGGBB");
            }
            // One less than the length, so that the last row or column gets exactly the second
            // end.
            const long long steps = (horizontal ? n[2] : n[3]) - 1;
            canvas.Rect(n[0], n[1], n[2], n[3], [&](int x, int y) {
                // Counted from the shape's own edge, so cutting does not squeeze the gradient: one
                // starting at X -10 is already at step 10 in column 0.
                const long long step = horizontal ? x - n[0] : y - n[1];
                const Colour m{Mix(c1.r, c2.r, step, steps), Mix(c1.g, c2.g, step, steps), Mix(c1.b, c2.b, step, steps)};
                canvas.Put(x, y, m, Mix(v1, v2, step, steps));
            });
        } else if (shape == "radial") {
            // radial CX CY R FROM TO: the first end at the centre, the second
            // at distance R and beyond; the whole picture is painted.
            if (!Ints(w, 1, 3, n))
                return false;
            Shift(n);
            if (w.Size() != 6)
                return Fail("radial needs a centre, a radius and two ends");
            // A radius of 0 would make steps 0, and Mix would then give the first end everywhere.
            if (n[2] <= 0)
                return Fail("radial needs a radius above 0");
            Colour c1, c2;
            int v1 = 0, v2 = 0;
            if (alpha) {
                if (!ParseInt(w[4], v1) || !ParseInt(w[5], v2) || v1 < 0 || v2 < 0 || v1 > 255 || v2 > 255)
                    return Fail("radial ends are alpha values 0..255");
            } else if (!ParseColour(w[4], c1) || !ParseColour(w[5], c2)) {
                return Fail("radial ends are colours #RRGGBB");
            }
            // Distances in thousandths of a pixel, so that Mix rounds once.
            const long long steps = 1000LL * n[2];
            canvas.Rect(0, 0, p.width, p.height, [&](int x, int y) {
                const double dx = static_cast<double>(x) - n[0], dy = static_cast<double>(y) - n[1];
                // Capped at steps, so everything beyond R gets the second end. With R 10, a pixel
                // 3 across and 4 down is 5 away: step 5000 of 10000, halfway.
                const long long step =
                    std::min(steps, static_cast<long long>(std::llround(std::sqrt(dx * dx + dy * dy) * 1000)));
                const Colour m{Mix(c1.r, c2.r, step, steps), Mix(c1.g, c2.g, step, steps), Mix(c1.b, c2.b, step, steps)};
                canvas.Put(x, y, m, Mix(v1, v2, step, steps));
            });
        } else if (shape == "digit") {
            // digit X Y W H N: the figure N drawn from seven bars, each a
            // fifth of the width thick.
            if (!Ints(w, 1, 5, n) || !Paint(w, 6, alpha, c, v))
                return false;
            // N indexes the bar table below, so its range is checked first.
            if (n[4] < 0 || n[4] > 9)
                return Fail("digit is 0..9");
            Shift(n);
            // Bars a (top), b, c (right), d (bottom), e, f (left), g (middle).
            static constexpr unsigned kBars[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
            // Bars are at least one pixel thick even in a narrow box. The lower side bars take bh
            // - half, so an odd height is fully covered: 15 splits into 7 and 8.
            const int x = n[0], y = n[1], bw = n[2], bh = n[3], t = std::max(1, bw / 5), half = bh / 2;
            const int bars[7][4] = {{x, y, bw, t},
                                    {x + bw - t, y, t, half},
                                    {x + bw - t, y + half, t, bh - half},
                                    {x, y + bh - t, bw, t},
                                    {x, y + half, t, bh - half},
                                    {x, y, t, half},
                                    {x, y + half - t / 2, bw, t}};
            // Bit b of the figure's mask switches on bars[b], so the two orders must stay in step.
            for (int b = 0; b < 7; ++b)
                if (kBars[n[4]] & (1u << b))
                    canvas.Rect(bars[b][0], bars[b][1], bars[b][2], bars[b][3],
                                [&](int px, int py) { canvas.Put(px, py, c, v); });
        } else {
            return Fail("unknown command: " + all[0]);
        }
        return true;
    }

    // The offset of the repeat blocks around the current line.
    void Shift(int* n) const
    {
        // Only the position moves; the sizes or radii after it stay as written.
        n[0] += m_dx;
        n[1] += m_dy;
    }

    RecipeResult m_result;
    // What the last Fail said, waiting for LineFail to add the line number.
    std::string m_error;
    std::vector<Line> m_lines;
    int m_dx = 0;
    int m_dy = 0;
};

}  // namespace

RecipeResult RunRecipe(std::string_view text) { return Runner().Run(text); }

// The whole recipe is drawn in memory before bmpPath is touched, so a recipe error leaves an
// existing BMP as it was.
bool BuildPictureFile(const std::string& recipePath, const std::string& bmpPath)
{
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", recipePath.c_str());
        return false;
    }
    std::ostringstream text;
    // An empty recipe file yields empty text, which ends as "no picture line".
    text << in.rdbuf();
    const RecipeResult result = RunRecipe(text.str());
    if (!result.ok) {
        std::fprintf(stderr, "%s: %s\n", recipePath.c_str(), result.error.c_str());
        return false;
    }
    if (!WriteBytes(bmpPath, EncodeBmp(result.picture, result.kind))) {
        std::fprintf(stderr, "%s: cannot write\n", bmpPath.c_str());
        return false;
    }
    return true;
}

}  // namespace tools
