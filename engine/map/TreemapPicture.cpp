// SPDX-License-Identifier: MIT
#include "engine/map/TreemapPicture.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Paints a laid-out treemap into a buffer of 0xRRGGBB pixels and writes such a buffer to a file
// descriptor as a PNG. Both drawing functions first size the buffer and fill it with the
// background, then shade the leaf tiles one by one, each from its hue and its cushion
// coefficients. Writing is a separate step that reads the finished pixels: it filters and
// compresses the rows, builds the whole file in memory and only then sends it out.
constexpr std::uint32_t kBackground = 0x202020;
// The light, from the upper left and above (x right, y down, z towards the viewer), as a
// unit vector; what a surface facing away from it still gets; what facing it adds.
constexpr float kLightX = -0.09759f, kLightY = -0.19518f, kLightZ = 0.97590f;
constexpr float kAmbient = 0.16f;
constexpr float kDiffuse = 0.84f;

// Neighbours in a row hold the same float for their common side, so rounding it here gives both
// the same pixel: 12.5 ends one tile at 13, exclusive, and starts the next there, with no gap or
// overlap. The clamp keeps DrawLeaf's indexes inside the buffer. A tile from 3.6 to 4.4 becomes 4
// to 4 and paints nothing.
int Edge(float v, int limit) {
    return std::clamp(static_cast<int>(std::lround(v)), 0, limit);
}

}  // namespace

std::uint32_t TreemapHueColor(std::uint16_t hue) {
    // Hues a golden angle apart never repeat and stay apart from their neighbours in rank.
    const float h = std::fmod(0.61803399f * static_cast<float>(hue) + 0.58f, 1.0f) * 6.0f;
    // With these two fixed, the strongest channel is 255 and the weakest 89 for every hue, so
    // differences in brightness come from the cushion's light. Hue 0 gives h = 3.48, sector 3 and
    // f = 0.48, hence 89, 175, 255.
    const float s = 0.65f, v = 1.0f;
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 255.0f)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

namespace {

void DrawLeaf(const TreemapTile& t, TreemapPicture* pOut) {
    const int x0 = Edge(t.x0, pOut->width), x1 = Edge(t.x1, pOut->width);
    const int y0 = Edge(t.y0, pOut->height), y1 = Edge(t.y1, pOut->height);
    const std::uint32_t color = TreemapHueColor(t.hue);
    const float red = static_cast<float>(color >> 16 & 0xFF);
    const float green = static_cast<float>(color >> 8 & 0xFF);
    const float blue = static_cast<float>(color & 0xFF);
    for (int y = y0; y < y1; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        // The normal of z = f(x, y) is (-dz/dx, -dz/dy, 1), taken at the pixel's centre. The y
        // part is the same along a row, so it is worked out once. A lone ridge of height 0.5
        // across 0 to 100 has s0 = -0.02 and s1 = 2: its slope term runs from -1.98 at the first
        // pixel to 1.98 at the last, and the side towards the light is brighter.
        const float ny = -(2 * t.surface[2] * fy + t.surface[3]);
        std::uint32_t* row = pOut->pixels.data() + static_cast<std::size_t>(y) * pOut->width;
        for (int x = x0; x < x1; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float nx = -(2 * t.surface[0] * fx + t.surface[1]);
            const float cosine =
                (nx * kLightX + ny * kLightY + kLightZ) / std::sqrt(nx * nx + ny * ny + 1);
            // A flat spot has cosine 0.9759 and so light of about 0.98; one turned away is held at
            // 0.16 instead of going darker still.
            const float light = kAmbient + kDiffuse * std::max(cosine, 0.0f);
            auto channel = [light](float c) {
                return static_cast<std::uint32_t>(std::min(c * light, 255.0f));
            };
            row[x] = channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    }
}

// A negative size becomes 0, which leaves no pixels and gives Edge a valid range to clamp to.
void Clear(int width, int height, TreemapPicture* pOut) {
    pOut->width = std::max(width, 0);
    pOut->height = std::max(height, 0);
    pOut->pixels.assign(static_cast<std::size_t>(pOut->width) * pOut->height, kBackground);
}

}  // namespace

void DrawTreemap(const std::vector<TreemapTile>& tiles, int width, int height,
                 TreemapPicture* pOut) {
    Clear(width, height, pOut);
    for (const TreemapTile& t : tiles) {
        // A leaf's surface already includes the ridges of the tiles around it, so the inner tiles
        // need no painting of their own.
        if (t.bLeaf) {
            DrawLeaf(t, pOut);
        }
    }
}

void DrawTreemap(const CTreemapTree& tree, int width, int height, CTreemapTree::NodeId root,
                 TreemapPicture* pOut) {
    Clear(width, height, pOut);
    CTreemapLayout layout(tree, width, height, root);
    TreemapTile t;
    // Tiles are drawn as the layout gives them, so the full list is never held.
    while (layout.Next(&t)) {
        if (t.bLeaf) {
            DrawLeaf(t, pOut);
        }
    }
}

namespace {

// A write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is repeated; one that writes nothing counts as an I/O error, since errno says
// nothing then.
bool WriteAll(int fd, const unsigned char* p, std::size_t n, std::string* pError) {
    while (n > 0) {
        const ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            *pError = std::strerror(k < 0 ? errno : EIO);
            return false;
        }
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// Highest byte first, as PNG wants its integers: 640 goes out as 00 00 02 80.
void Put32(std::vector<unsigned char>* pOut, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        pOut->push_back(static_cast<unsigned char>(v >> shift));
    }
}

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<unsigned char>* pOut, const char (&type)[5],
              const std::vector<unsigned char>& data) {
    Put32(pOut, static_cast<std::uint32_t>(data.size()));
    // Taken after the length, which the CRC must leave out. It is an index, not a pointer, because
    // the inserts may move the buffer.
    const std::size_t at = pOut->size();
    pOut->insert(pOut->end(), type, type + 4);
    pOut->insert(pOut->end(), data.begin(), data.end());
    const uLong crc = crc32(0L, pOut->data() + at, static_cast<uInt>(pOut->size() - at));
    Put32(pOut, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WritePng(int fd, const TreemapPicture& picture, std::string* pError) {
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0) {
        *pError = "the picture is empty";
        return false;
    }
    // Each row filtered by the one above ("up"): a cushion changes little from row to row.
    const std::size_t stride = static_cast<std::size_t>(w) * 3 + 1;
    std::vector<unsigned char> raw(stride * h);
    // PNG takes the row above the first as all zeros, so the first row is stored as it is.
    std::vector<unsigned char> prev(static_cast<std::size_t>(w) * 3, 0);
    for (int y = 0; y < h; ++y) {
        unsigned char* out = raw.data() + stride * y;
        out[0] = 2;
        const std::uint32_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(row[x] >> 16),
                                          static_cast<unsigned char>(row[x] >> 8),
                                          static_cast<unsigned char>(row[x])};
            for (int c = 0; c < 3; ++c) {
                // The difference wraps modulo 256, and a reader undoes it the same way: 10 below
                // 12 is stored as 254, and 254 + 12 gives 10 again. prev must be read before the
                // next line overwrites it.
                out[1 + x * 3 + c] = static_cast<unsigned char>(rgb[c] - prev[x * 3 + c]);
                prev[x * 3 + c] = rgb[c];
            }
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        *pError = "the picture cannot be compressed";
        return false;
    }
    // compress2 has replaced the capacity in packedSize with the length used; the unused tail must
    // not get into the chunk.
    packed.resize(packedSize);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(&header, static_cast<std::uint32_t>(w));
    Put32(&header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
    PutChunk(&file, "IHDR", header);
    PutChunk(&file, "IDAT", packed);
    PutChunk(&file, "IEND", {});
    return WriteAll(fd, file.data(), file.size(), pError);
}
