#pragma once
// Tells drawn text from missing-glyph boxes in a screen grab of one caption: the dark ink is cut
// into cells at empty columns; real glyphs give cells that differ, a font without the glyphs
// gives the same box in every cell (or no ink at all).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumicue::win32test {

struct GlyphCells {
    int count = 0;    // cells of ink, left to right
    int distinct = 0; // of those, how many differ in shape
};

// Gray pixels, row by row, width * height bytes.
inline GlyphCells glyphCells(const std::uint8_t* gray, int width, int height) {
    GlyphCells result;
    if (width <= 0 || height <= 0)
        return result;
    int histogram[256] = {};
    for (int i = 0; i < width * height; ++i)
        ++histogram[gray[i]];
    const int background = int(std::max_element(histogram, histogram + 256) - histogram);
    std::vector<char> ink(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < width * height; ++i)
        ink[i] = gray[i] + 60 < background;
    // A focus frame is a dotted line across the whole caption: drop such rows and columns.
    for (int y = 0; y < height; ++y) {
        const int n = int(std::count(ink.begin() + y * width, ink.begin() + (y + 1) * width, 1));
        if (n * 10 > width * 4)
            std::fill(ink.begin() + y * width, ink.begin() + (y + 1) * width, 0);
    }
    for (int x = 0; x < width; ++x) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            n += ink[y * width + x];
        if (n * 10 > height * 8)
            for (int y = 0; y < height; ++y)
                ink[y * width + x] = 0;
    }
    auto columnHasInk = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (ink[y * width + x])
                return true;
        return false;
    };
    std::vector<std::vector<char>> shapes;
    for (int x = 0; x < width;) {
        if (!columnHasInk(x)) {
            ++x;
            continue;
        }
        const int left = x;
        while (x < width && columnHasInk(x))
            ++x;
        const int right = x; // one past
        if (right - left < 2)
            continue; // a stray pixel column, not a glyph
        int top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int c = left; c < right; ++c)
                if (ink[y * width + c]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        std::vector<char> shape{char(right - left), char(bottom - top)};
        for (int y = top; y <= bottom; ++y)
            shape.insert(shape.end(), ink.begin() + y * width + left,
                         ink.begin() + y * width + right);
        shapes.push_back(std::move(shape));
    }
    result.count = int(shapes.size());
    std::vector<std::vector<char>> unique;
    for (const auto& s : shapes)
        if (std::find(unique.begin(), unique.end(), s) == unique.end())
            unique.push_back(s);
    result.distinct = int(unique.size());
    return result;
}

} // namespace lumicue::win32test
