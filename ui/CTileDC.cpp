// The whole-window paint reads the column-major grid sixteen rows at a time, turns each band
// into rows of states (a 16 x 16 byte transposition per block of columns), and then writes each
// row of cells from left to right across the back buffer, each tile row a fixed-size copy from
// the strip (two cells' at once at size 2), so the writes run along whole cache lines, the
// pages are visited in order, and the inner loops hold no branch per cell.
#include "CTileDC.h"

#include "CBackBufferDC.h"
#include "CellTypes.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kBand = 16;
constexpr std::uint8_t kLastState = kCellStateCount - 1;
constexpr int kPairEntries = 64;
constexpr int kPairBytes = 16;
constexpr int kLargestCell = 32;

#if defined(__SSE2__)
// Sixteen columns of sixteen rows to sixteen rows of sixteen states: after the four rounds of
// interleaves, row r sits in register r with its four bits reversed.
void TransposeBlock(const std::uint8_t* first, std::ptrdiff_t stride, std::uint8_t* out, int pitch)
{
    const __m128i last = _mm_set1_epi8(static_cast<char>(kLastState));
    __m128i a[16], b[16];
    for (int k = 0; k < 16; ++k)
        a[k] = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * stride)), last);
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm_unpacklo_epi32(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi32(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        a[i] = _mm_unpacklo_epi64(b[2 * i], b[2 * i + 1]);
        a[i + 8] = _mm_unpackhi_epi64(b[2 * i], b[2 * i + 1]);
    }
    static constexpr int kReversed[16] = { 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15 };
    for (int r = 0; r < 16; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * pitch), a[kReversed[r]]);
}

// Offsets into the pair table: ((left * 8) + right) * 16 for each two states of the row.
void PairOffsets(const std::uint8_t* states, int pitch, std::uint16_t* offsets)
{
    const __m128i low = _mm_set1_epi16(0x00ff);
    for (int k = 0; k < pitch; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + k));
        const __m128i left = _mm_slli_epi16(_mm_and_si128(v, low), 7);
        const __m128i right = _mm_slli_epi16(_mm_srli_epi16(v, 8), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + k / 2), _mm_or_si128(left, right));
    }
}

// Offsets into a strip row: state * (bytes of a tile row).
void CellOffsets(const std::uint8_t* states, int pitch, int rowBytes, std::uint16_t* offsets)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i scale = _mm_set1_epi16(static_cast<short>(rowBytes));
    for (int k = 0; k < pitch; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(states + k));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(offsets + k), _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), scale));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(offsets + k + 8), _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), scale));
    }
}
#else
void PairOffsets(const std::uint8_t* states, int pitch, std::uint16_t* offsets)
{
    for (int k = 0; k < pitch; k += 2)
        offsets[k / 2] = static_cast<std::uint16_t>((states[k] * 8 + states[k + 1]) * kPairBytes);
}

void CellOffsets(const std::uint8_t* states, int pitch, int rowBytes, std::uint16_t* offsets)
{
    for (int k = 0; k < pitch; ++k)
        offsets[k] = static_cast<std::uint16_t>(states[k] * rowBytes);
}
#endif

// The states of `rows` rows (at most a band) of `columns` columns into band[r * pitch + k],
// limited to the last state; the columns from `columns` up to the pitch are Empty.
void GatherBand(
    const std::uint8_t* first, std::ptrdiff_t stride, int columns, int rows, std::uint8_t* band, int pitch)
{
    int k = 0;
#if defined(__SSE2__)
    if (rows == kBand) {
        for (; k + 16 <= columns; k += 16)
            TransposeBlock(first + k * stride, stride, band + k, pitch);
    }
#endif
    for (; k < columns; ++k) {
        const std::uint8_t* column = first + k * stride;
        for (int r = 0; r < rows; ++r)
            band[r * pitch + k] = std::min(column[r], kLastState);
    }
    for (int r = 0; r < rows; ++r)
        std::memset(band + r * pitch + columns, Empty, static_cast<std::size_t>(pitch - columns));
}

// Up to kTallBand rows for the one-pixel paint: each block of 16 columns is transposed down
// all its rows before the next, so the whole cache line of each column is used at once.
constexpr int kTallBand = 64;

void GatherTallBand(
    const std::uint8_t* first, std::ptrdiff_t stride, int columns, int rows, std::uint8_t* band, int pitch)
{
    const int full = rows / kBand * kBand;
    int k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= columns; k += 16)
        for (int r = 0; r < full; r += kBand)
            TransposeBlock(first + k * stride + r, stride, band + r * pitch + k, pitch);
#endif
    for (int i = k; i < columns; ++i) {
        const std::uint8_t* column = first + i * stride;
        for (int r = 0; r < full; ++r)
            band[r * pitch + i] = std::min(column[r], kLastState);
    }
    for (int r = 0; r < full; ++r)
        std::memset(band + r * pitch + columns, Empty, static_cast<std::size_t>(pitch - columns));
    if (full < rows)
        GatherBand(first + full, stride, columns, rows - full, band + full * pitch, pitch);
}

// One row of cells at cell size 2, two cells per 16-byte copy and both pixel rows in one pass;
// an odd last cell takes the left half of its pair (its right neighbour is the Empty padding).
void WritePairRow(
    uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns, const uchar* const* tiles)
{
    const int pairs = columns / 2;
    const uchar* t0 = tiles[0];
    const uchar* t1 = tiles[1];
    uchar* out1 = out + dstStride;
#pragma GCC unroll 4
    for (int k = 0; k < pairs; ++k) {
        const unsigned offset = offsets[k];
        std::memcpy(out + k * kPairBytes, t0 + offset, kPairBytes);
        std::memcpy(out1 + k * kPairBytes, t1 + offset, kPairBytes);
    }
    if (columns & 1) {
        std::memcpy(out + pairs * kPairBytes, t0 + offsets[pairs], kPairBytes / 2);
        std::memcpy(out1 + pairs * kPairBytes, t1 + offsets[pairs], kPairBytes / 2);
    }
}

// One row of cells at a fixed cell size. The small sizes write all C pixel rows of a cell in
// one pass (one offset read for C copies); from 16 on, a pixel row at a time.
template <int C>
void WriteRow(
    uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns, const uchar* const* tiles)
{
    constexpr int kBytes = 4 * C;
    if constexpr (C <= 8) {
        for (int i = 0; i < columns; ++i) {
            const unsigned offset = offsets[i];
#pragma GCC unroll 8
            for (int py = 0; py < C; ++py)
                std::memcpy(out + py * dstStride + i * kBytes, tiles[py] + offset, kBytes);
        }
    } else {
        for (int py = 0; py < C; ++py, out += dstStride) {
            const uchar* t = tiles[py];
            for (int i = 0; i < columns; ++i)
                std::memcpy(out + i * kBytes, t + offsets[i], kBytes);
        }
    }
}

// One pixel a cell: each state's colour straight from the palette, no offsets.
void WritePixelRow(uchar* out, const std::uint8_t* states, int columns, const QRgb* palette)
{
    QRgb* pixels = reinterpret_cast<QRgb*>(out);
    for (int i = 0; i < columns; ++i)
        pixels[i] = palette[states[i]];
}

#if defined(__x86_64__)
// The same writers with 32-byte stores, for processors with AVX2 (chosen at run time): one
// core writes twice as many bytes a cycle with them as with 16-byte stores.
#define TILE_AVX2 __attribute__((target("avx2")))

TILE_AVX2 inline __m256i LoadTwo(const uchar* left, const uchar* right)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(low), _mm_loadu_si128(reinterpret_cast<const __m128i*>(right)), 1);
}

TILE_AVX2 inline void Store(uchar* out, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Cell size 2: four cells, two pairs, per store.
TILE_AVX2 void WritePairRowAvx2(
    uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns, const uchar* const* tiles)
{
    const int pairs = columns / 2;
    const uchar* t0 = tiles[0];
    const uchar* t1 = tiles[1];
    uchar* out1 = out + dstStride;
    int k = 0;
    for (; k + 2 <= pairs; k += 2) {
        const unsigned a = offsets[k];
        const unsigned b = offsets[k + 1];
        Store(out + k * kPairBytes, LoadTwo(t0 + a, t0 + b));
        Store(out1 + k * kPairBytes, LoadTwo(t1 + a, t1 + b));
    }
    for (; k < pairs; ++k) {
        std::memcpy(out + k * kPairBytes, t0 + offsets[k], kPairBytes);
        std::memcpy(out1 + k * kPairBytes, t1 + offsets[k], kPairBytes);
    }
    if (columns & 1) {
        std::memcpy(out + pairs * kPairBytes, t0 + offsets[pairs], kPairBytes / 2);
        std::memcpy(out1 + pairs * kPairBytes, t1 + offsets[pairs], kPairBytes / 2);
    }
}

// Cell size 4: two cells per store.
TILE_AVX2 void WriteRow4Avx2(
    uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns, const uchar* const* tiles)
{
    int i = 0;
    for (; i + 2 <= columns; i += 2) {
        const unsigned a = offsets[i];
        const unsigned b = offsets[i + 1];
#pragma GCC unroll 4
        for (int py = 0; py < 4; ++py)
            Store(out + py * dstStride + i * 16, LoadTwo(tiles[py] + a, tiles[py] + b));
    }
    if (i < columns) {
        for (int py = 0; py < 4; ++py)
            std::memcpy(out + py * dstStride + i * 16, tiles[py] + offsets[i], 16);
    }
}

TILE_AVX2 inline void CopyTileRow(uchar* out, const uchar* from, int bytes)
{
    for (int b = 0; b < bytes; b += 32)
        Store(out + b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + b)));
}

// From cell size 8 on a tile row is whole stores.
template <int C>
TILE_AVX2 void WriteRowAvx2(
    uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns, const uchar* const* tiles)
{
    constexpr int kBytes = 4 * C;
    if constexpr (C <= 8) {
        for (int i = 0; i < columns; ++i) {
            const unsigned offset = offsets[i];
#pragma GCC unroll 8
            for (int py = 0; py < C; ++py)
                CopyTileRow(out + py * dstStride + i * kBytes, tiles[py] + offset, kBytes);
        }
    } else {
        for (int py = 0; py < C; ++py, out += dstStride) {
            const uchar* t = tiles[py];
            for (int i = 0; i < columns; ++i)
                CopyTileRow(out + i * kBytes, t + offsets[i], kBytes);
        }
    }
}
#endif

#if defined(__x86_64__)
// Eight cells a store: the states widened to indexes of a register holding the palette.
TILE_AVX2 void WritePixelRowAvx2(uchar* out, const std::uint8_t* states, int columns, const QRgb* palette)
{
    const __m256i colours = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette));
    int i = 0;
    for (; i + 8 <= columns; i += 8) {
        const __m256i index
            = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(states + i)));
        Store(out + i * 4, _mm256_permutevar8x32_epi32(colours, index));
    }
    QRgb* pixels = reinterpret_cast<QRgb*>(out);
    for (; i < columns; ++i)
        pixels[i] = palette[states[i]];
}
#endif

using RowWriter = void (*)(uchar*, qsizetype, const std::uint16_t*, int, const uchar* const*);

// The writer of a cell size, or null for a size without one.
RowWriter WriterFor(int c, bool avx2)
{
#if defined(__x86_64__)
    if (avx2) {
        switch (c) {
        case 2:
            return WritePairRowAvx2;
        case 4:
            return WriteRow4Avx2;
        case 8:
            return WriteRowAvx2<8>;
        case 16:
            return WriteRowAvx2<16>;
        case 32:
            return WriteRowAvx2<32>;
        default:
            return nullptr;
        }
    }
#else
    (void)avx2;
#endif
    switch (c) {
    case 2:
        return WritePairRow;
    case 4:
        return WriteRow<4>;
    case 8:
        return WriteRow<8>;
    case 16:
        return WriteRow<16>;
    case 32:
        return WriteRow<32>;
    default:
        return nullptr;
    }
}

// Any other cell size, with copies of a run-time length.
void WriteAnyRow(uchar* out, qsizetype dstStride, const std::uint16_t* offsets, int columns,
    const QImage& strip, int c, int row)
{
    const std::size_t bytes = static_cast<std::size_t>(c) * 4;
    for (int py = 0; py < c; ++py, out += dstStride) {
        const uchar* t = strip.constScanLine(row * c + py);
        for (int i = 0; i < columns; ++i)
            std::memcpy(out + i * bytes, t + offsets[i], bytes);
    }
}

} // namespace

CTileDC::CTileDC(const QImage* pStrip, int nCellSize)
    : m_pStrip(pStrip)
    , m_nCellSize(nCellSize)
    , m_bAvx2(Avx2Available())
{
    if (IsNull() || nCellSize != 2)
        return;
    m_pairs.assign(static_cast<std::size_t>(2 * 2 * kPairEntries * kPairBytes), 0);
    for (int row = 0; row < 2; ++row) {
        for (int py = 0; py < 2; ++py) {
            const uchar* line = m_pStrip->constScanLine(row * 2 + py);
            std::uint8_t* table = m_pairs.data() + (row * 2 + py) * kPairEntries * kPairBytes;
            for (int left = 0; left < kCellStateCount; ++left) {
                for (int right = 0; right < kCellStateCount; ++right) {
                    std::uint8_t* entry = table + (left * 8 + right) * kPairBytes;
                    std::memcpy(entry, line + left * 8, 8);
                    std::memcpy(entry + 8, line + right * 8, 8);
                }
            }
        }
    }
}

bool CTileDC::Avx2Available()
{
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

void CTileDC::UseAvx2(bool on) { m_bAvx2 = on && Avx2Available(); }

void CTileDC::Copy(CBackBufferDC& dst, int x, int y, int state, int row) const
{
    if (IsNull() || state < 0 || state >= kCellStateCount)
        return;
    const int c = m_nCellSize;
    const int x0 = std::max(x, 0), x1 = std::min(x + c, dst.m_nWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + c, dst.m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(QRgb);
    for (int py = y0; py < y1; ++py) {
        const QRgb* src = reinterpret_cast<const QRgb*>(m_pStrip->constScanLine(row * c + (py - y)))
            + state * c + (x0 - x);
        QRgb* out = reinterpret_cast<QRgb*>(dst.m_bitmap.scanLine(py)) + x0;
        std::memcpy(out, src, bytes);
    }
}

void CTileDC::CopyCells(CBackBufferDC& dst, int x, int y, const std::uint8_t* first, std::ptrdiff_t stride,
    int columns, int rows, int row)
{
    const int c = m_nCellSize;
    if (IsNull() || columns <= 0 || rows <= 0 || c <= 0)
        return;
    const int pitch = (columns + 15) / 16 * 16;
    m_band.resize(static_cast<std::size_t>(c == 1 ? kTallBand : kBand) * pitch);
    m_offsets.resize(static_cast<std::size_t>(pitch));
    const qsizetype dstStride = dst.m_bitmap.bytesPerLine();
    uchar* origin = dst.m_bitmap.bits() + y * dstStride + static_cast<qsizetype>(x) * 4;

    const uchar* tiles[kLargestCell];
    if (c == 2) {
        for (int py = 0; py < 2; ++py)
            tiles[py] = m_pairs.data() + (row * 2 + py) * kPairEntries * kPairBytes;
    } else if (c <= kLargestCell) {
        for (int py = 0; py < c; ++py)
            tiles[py] = m_pStrip->constScanLine(row * c + py);
    }

    if (c == 1) {
        // The states of a band are at most the last one: eight palette entries cover them.
        QRgb palette[8] = {};
        const QRgb* line = reinterpret_cast<const QRgb*>(m_pStrip->constScanLine(row));
        for (int s = 0; s < kCellStateCount; ++s)
            palette[s] = line[s];
        for (int j = 0; j < rows; j += kTallBand) {
            const int n = std::min(kTallBand, rows - j);
            GatherTallBand(first + j, stride, columns, n, m_band.data(), pitch);
            for (int r = 0; r < n; ++r) {
                uchar* out = origin + static_cast<qsizetype>(j + r) * dstStride;
#if defined(__x86_64__)
                if (m_bAvx2) {
                    WritePixelRowAvx2(out, m_band.data() + r * pitch, columns, palette);
                    continue;
                }
#endif
                WritePixelRow(out, m_band.data() + r * pitch, columns, palette);
            }
        }
        return;
    }
    const RowWriter write = WriterFor(c, m_bAvx2);
    for (int j = 0; j < rows; j += kBand) {
        const int n = std::min(kBand, rows - j);
        GatherBand(first + j, stride, columns, n, m_band.data(), pitch);
        for (int r = 0; r < n; ++r) {
            const std::uint8_t* states = m_band.data() + r * pitch;
            uchar* out = origin + static_cast<qsizetype>(j + r) * c * dstStride;
            if (c == 2)
                PairOffsets(states, pitch, m_offsets.data());
            else
                CellOffsets(states, pitch, 4 * c, m_offsets.data());
            if (write)
                write(out, dstStride, m_offsets.data(), columns, tiles);
            else
                WriteAnyRow(out, dstStride, m_offsets.data(), columns, *m_pStrip, c, row);
        }
    }
}
