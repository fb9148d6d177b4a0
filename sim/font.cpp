#include "sim/font.h"

#include <zlib.h>

#include <map>

namespace zub::sim {
namespace {

// Table types of a PCF file.
constexpr std::uint32_t kAccelerators = 1 << 1;
constexpr std::uint32_t kMetrics = 1 << 2;
constexpr std::uint32_t kBitmaps = 1 << 3;
constexpr std::uint32_t kEncodings = 1 << 5;
constexpr std::uint32_t kBdfAccelerators = 1 << 8;
// Format bits of a table.
constexpr std::uint32_t kByteOrderMsb = 1 << 2;
constexpr std::uint32_t kBitOrderMsb = 1 << 3;
constexpr std::uint32_t kCompressedMetrics = 0x100;

struct Metric {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// A bounds-checked reader over one table; every read past the end marks it bad.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> data, std::size_t at) : data_(data), at_(at) {}
  void setFormat(std::uint32_t format) { msb_ = (format & kByteOrderMsb) != 0; }
  bool ok() const { return ok_; }
  std::uint32_t formatLe() { return take(4, false); }
  std::uint32_t u32() { return take(4, msb_); }
  std::int32_t i32() { return std::int32_t(take(4, msb_)); }
  std::int16_t i16() { return std::int16_t(take(2, msb_)); }
  std::uint16_t u16() { return std::uint16_t(take(2, msb_)); }
  std::uint8_t u8() { return std::uint8_t(take(1, msb_)); }
  std::size_t position() const { return at_; }

 private:
  std::uint32_t take(int n, bool msb) {
    if (!ok_ || at_ + n > data_.size()) {
      ok_ = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint32_t b = data_[at_ + i];
      v |= msb ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    at_ += n;
    return v;
  }
  std::span<const std::uint8_t> data_;
  std::size_t at_;
  bool msb_ = false;
  bool ok_ = true;
};

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files too
  if (!f) return false;
  std::uint8_t buffer[16384];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) {
    out.insert(out.end(), buffer, buffer + n);
    if (out.size() > (64u << 20)) break;
  }
  const bool ok = n == 0;
  gzclose(f);
  return ok;
}

std::uint8_t ReverseBits(std::uint8_t b) {
  b = std::uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = std::uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return std::uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

bool BitmapFont::load(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    error = "cannot read font " + path;
    return false;
  }
  if (!parse(bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool BitmapFont::parse(std::span<const std::uint8_t> pcf, std::string& error) {
  loaded_ = false;
  Reader header(pcf, 0);
  if (header.formatLe() != 0x70636601) {  // "\1fcp"
    error = "not a PCF font";
    return false;
  }
  const std::uint32_t count = header.formatLe();
  std::map<std::uint32_t, std::uint32_t> offsets;  // table type -> offset
  for (std::uint32_t i = 0; i < count && header.ok() && i < 64; ++i) {
    const std::uint32_t type = header.formatLe();
    header.formatLe();  // format, repeated at the table's start
    header.formatLe();  // size
    offsets[type] = header.formatLe();
  }
  if (!header.ok() || !offsets.count(kMetrics) || !offsets.count(kBitmaps) || !offsets.count(kEncodings)) {
    error = "PCF font without metrics, bitmaps or encodings";
    return false;
  }

  // Metrics.
  Reader m(pcf, offsets[kMetrics]);
  const std::uint32_t metricsFormat = m.formatLe();
  m.setFormat(metricsFormat);
  std::vector<Metric> metrics;
  const bool compressed = (metricsFormat & kCompressedMetrics) != 0;
  const std::uint32_t glyphCount = compressed ? m.u16() : m.u32();
  for (std::uint32_t i = 0; i < glyphCount && m.ok(); ++i) {
    Metric g;
    if (compressed) {
      g.left = m.u8() - 0x80;
      g.right = m.u8() - 0x80;
      g.width = m.u8() - 0x80;
      g.ascent = m.u8() - 0x80;
      g.descent = m.u8() - 0x80;
    } else {
      g.left = m.i16();
      g.right = m.i16();
      g.width = m.i16();
      g.ascent = m.i16();
      g.descent = m.i16();
      m.u16();
    }
    metrics.push_back(g);
  }

  // Bitmaps.
  Reader b(pcf, offsets[kBitmaps]);
  const std::uint32_t bitmapFormat = b.formatLe();
  b.setFormat(bitmapFormat);
  const std::uint32_t bitmapCount = b.u32();
  std::vector<std::uint32_t> bitmapOffsets;
  for (std::uint32_t i = 0; i < bitmapCount && b.ok() && i < glyphCount; ++i)
    bitmapOffsets.push_back(b.u32());
  for (std::uint32_t i = bitmapOffsets.size(); i < bitmapCount && b.ok(); ++i) b.u32();
  std::uint32_t sizes[4];
  for (auto& s : sizes) s = b.u32();
  const int pad = 1 << (bitmapFormat & 3);
  const int unit = 1 << ((bitmapFormat >> 4) & 3);
  const std::size_t dataStart = b.position();
  const std::size_t dataSize = sizes[bitmapFormat & 3];
  if (!m.ok() || !b.ok() || dataStart + dataSize > pcf.size()) {
    error = "truncated PCF font";
    return false;
  }
  const bool msbBits = (bitmapFormat & kBitOrderMsb) != 0;
  const bool msbBytes = (bitmapFormat & kByteOrderMsb) != 0;

  // Encodings: Latin-1 codes are byte2 of row 0.
  Reader e(pcf, offsets[kEncodings]);
  e.setFormat(e.formatLe());
  const int min2 = e.i16(), max2 = e.i16(), min1 = e.i16(), max1 = e.i16();
  e.i16();  // default character
  if (!e.ok() || max2 < min2 || max1 < min1 || min1 > 0) {
    error = "PCF font without Latin-1 encodings";
    return false;
  }
  const int perRow = max2 - min2 + 1;
  std::vector<std::uint16_t> row0;
  for (int i = 0; i < perRow && e.ok(); ++i) row0.push_back(e.u16());  // row byte1 == min1
  if (min1 != 0) row0.clear();

  // Font ascent.
  const std::uint32_t accel = offsets.count(kBdfAccelerators) ? kBdfAccelerators : kAccelerators;
  ascent_ = 0;
  if (offsets.count(accel)) {
    Reader a(pcf, offsets[accel]);
    a.setFormat(a.formatLe());
    for (int i = 0; i < 8; ++i) a.u8();
    ascent_ = a.i32();
    if (!a.ok()) ascent_ = 0;
  }

  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs_[code];
    g = Glyph{};
    const int index = code - min2;
    if (index < 0 || index >= int(row0.size())) continue;
    const std::uint16_t gi = row0[index];
    if (gi == 0xFFFF || gi >= metrics.size() || gi >= bitmapOffsets.size()) continue;
    const Metric& mt = metrics[gi];
    g.left = mt.left;
    g.ascent = mt.ascent;
    g.width = std::max(0, mt.right - mt.left);
    g.height = std::max(0, mt.ascent + mt.descent);
    if (g.width > 64 || g.height > 64) continue;
    const int rowBytes = ((g.width + 7) / 8 + pad - 1) / pad * pad;
    const std::size_t start = dataStart + bitmapOffsets[gi];
    if (bitmapOffsets[gi] + std::size_t(rowBytes) * g.height > dataSize) continue;
    g.pixels.assign(std::size_t(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        std::size_t byte = std::size_t(y) * rowBytes + x / 8;
        if (msbBits != msbBytes && unit > 1) {  // bytes swapped inside each scan unit
          const std::size_t base = byte / unit * unit;
          byte = base + (unit - 1 - (byte - base));
        }
        std::uint8_t bits = pcf[start + byte];
        if (!msbBits) bits = ReverseBits(bits);
        g.pixels[std::size_t(y) * g.width + x] = (bits >> (7 - x % 8)) & 1;
      }
    }
    g.present = true;
  }
  if (ascent_ <= 0) ascent_ = glyphs_['A'].present ? glyphs_['A'].ascent : 1;
  loaded_ = true;
  return true;
}

}  // namespace zub::sim
