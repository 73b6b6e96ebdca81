// SPDX-License-Identifier: MIT
#include "corvalen/xmlprops/MarkupCounter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "corvalen/xmlprops/XmlNode.h"

namespace corvalen::xmlprops {

namespace {

constexpr std::string_view kNul = "NUL 文字は XML に書けません。";
constexpr std::string_view kUnknownEncoding = "この文字符号化のファイルは読み込めません。";

// Longer than any declaration a writer makes; a longer one is not read for its encoding.
constexpr std::size_t kMaxDeclaration = 1024;

// The bytes of a start tag, outside a value, that Unit must see.
constexpr auto kTagStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'"', '\'', '=', '>', '<'}) stops[c] = true;
  return stops;
}();

constexpr bool NameStart(std::uint32_t c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// The bytes after a '<' that open a start or an end tag.
constexpr auto kTagOpeners = [] {
  std::array<bool, 256> openers{};
  for (std::uint32_t c = 0; c < 256; ++c) openers[c] = NameStart(c) || c == '/';
  return openers;
}();

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithDigits(std::string_view name, std::string_view prefix) noexcept {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) noexcept {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Encodings in which every byte below 0x80 is the ASCII character: markup reads as bytes.
bool IsAsciiCompatible(std::string_view name) noexcept {
  if (OneOf(name, {"UTF-8", "UTF8", "US-ASCII", "ASCII", "ISO-LATIN-1", "KOI8-R", "KOI8-U",
                   "EUC-JP", "EUCJP", "EUC-KR", "EUCKR", "EUC-CN", "GB2312"})) {
    return true;
  }
  for (std::string_view prefix :
       {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN", "WINDOWS-125", "CP125"}) {
    if (StartsWithDigits(name, prefix)) return true;
  }
  return false;
}

// Double-byte encodings whose second byte may look like ASCII: it is skipped after a lead.
bool IsShiftJis(std::string_view name) noexcept {
  return OneOf(
      name, {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "MS_KANJI", "CP932", "WINDOWS-31J", "CSSHIFTJIS"});
}

bool IsWideLead(std::string_view name) noexcept {
  return OneOf(name,
               {"BIG5", "BIG-5", "BIG5-HKSCS", "CP950", "GBK", "CP936", "GB18030", "CP949", "UHC"});
}

// The value of the pseudo-attribute encoding in a declaration's data; "" without one.
std::string EncodingOf(std::string_view declaration) {
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  const auto skipBlanks = [&] {
    while (i < declaration.size() &&
           std::string_view(" \t\r\n").find(declaration[i]) != std::string_view::npos) {
      ++i;
    }
  };
  skipBlanks();
  if (i >= declaration.size() || declaration[i] != '=') return {};
  ++i;
  skipBlanks();
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const std::size_t end = declaration.find(declaration[i], i + 1);
  if (end == std::string_view::npos) return {};
  return Upper(declaration.substr(i + 1, end - i - 1));
}

// The first of the bytes '"', '\'', '=', '>' and '<' in [p, end), or end.
const char* FindTagStop(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i less = _mm_set1_epi8('<');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, equals), _mm_cmpeq_epi8(v, greater)),
                     _mm_cmpeq_epi8(v, less)));
    if (const int mask = _mm_movemask_epi8(hits))
      return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p < end && !kTagStops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// The first '<' in [p, end), or end: most texts between tags are short, and are looked at
// here before memchr is called for a longer one.
const char* FindLess(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  if (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')))) {
      return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    p += 16;
  }
#endif
  const void* at = std::memchr(p, '<', static_cast<std::size_t>(end - p));
  return at ? static_cast<const char*>(at) : end;
}

// The first '>' or '<' in [p, end), or end.
const char* FindTagEnd(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i less = _mm_set1_epi8('<');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, less));
    if (const int mask = _mm_movemask_epi8(hits))
      return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p < end && *p != '>' && *p != '<') ++p;
  return p;
}

#if defined(__SSE2__)
// Where '<', '>', and the quotes and '=' that only a start tag's count reads, are among 64
// bytes; and the '<' followed by a byte that opens no start or end tag, where a marker finds
// those itself.
struct Marks {
  std::uint64_t less;
  std::uint64_t greater;
  std::uint64_t inTag;
  std::uint64_t badOpening;
};

// Sixteen bytes at a time; the byte after each '<' is left to the caller.
struct Sse2Marker {
  static constexpr bool kMarksOpenings = false;

  // Sixteen bytes at p + at: their bits in the three sets, added to marks.
  template <int at>
  [[gnu::always_inline]] static void Mark(const char* p, Marks& marks) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const auto bits = [](__m128i hits) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << at;
    };
    marks.less |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    marks.greater |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    marks.inTag |= bits(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('='))));
  }

  [[gnu::always_inline]] static Marks Of(const char* p) noexcept {
    Marks marks{0, 0, 0, 0};
    Mark<0>(p, marks);
    Mark<16>(p, marks);
    Mark<32>(p, marks);
    Mark<48>(p, marks);
    return marks;
  }

  // For each bit, whether an odd number of the bits up to it are set.
  [[gnu::always_inline]] static std::uint64_t OddSoFar(std::uint64_t x) noexcept {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
  }
};
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVALEN_AVX2_MARKER 1
// Thirty-two bytes at a time, each byte sorted by two table look-ups of its halves, which
// also tell the bytes that may open a name; the parity by a carry-less product. Only where
// the processor has both.
struct Avx2Marker {
  static constexpr bool kMarksOpenings = true;

  // By the low and the high half of a byte: 0x80 '<', 0x40 '>', 0x20 '=', 0x10 a quote.
  // Each class is one row and some columns, so a byte is in it exactly when both halves are.
  static constexpr unsigned char kMarkupLow[16] = {0, 0, 0x10, 0, 0,    0,    0,    0x10,
                                                   0, 0, 0,    0, 0x80, 0x20, 0x40, 0};
  static constexpr unsigned char kMarkupHigh[16] = {0, 0, 0x10, 0xE0, 0, 0, 0, 0,
                                                    0, 0, 0,    0,    0, 0, 0, 0};
  // The bytes that open a start or end tag after '<', in six such classes: 'A'-'O' and
  // 'a'-'o'; 'P'-'Z' and 'p'-'z'; '_'; ':'; '/'; and every byte from 0x80.
  static constexpr unsigned char kOpenerLow[16] = {
      2 | 32,     1 | 2 | 32, 1 | 2 | 32, 1 | 2 | 32,     1 | 2 | 32,     1 | 2 | 32,
      1 | 2 | 32, 1 | 2 | 32, 1 | 2 | 32, 1 | 2 | 32,     1 | 2 | 8 | 32, 1 | 32,
      1 | 32,     1 | 32,     1 | 32,     1 | 4 | 16 | 32};
  static constexpr unsigned char kOpenerHigh[16] = {0,  0,  16, 8,  1,  2 | 4, 1,  2,
                                                    32, 32, 32, 32, 32, 32,    32, 32};

  [[gnu::target("avx2"), gnu::always_inline]] static __m256i Table(
      const unsigned char (&table)[16]) noexcept {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
  }

  template <int at>
  [[gnu::target("avx2"), gnu::always_inline]] static std::uint64_t Bits(__m256i hits) noexcept {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))) << at;
  }

  template <int at>
  [[gnu::target("avx2"), gnu::always_inline]] static void Mark(const char* p, Marks& marks,
                                                               std::uint64_t& closed) noexcept {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_and_si256(v, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    const __m256i markup = _mm256_and_si256(_mm256_shuffle_epi8(Table(kMarkupLow), low),
                                            _mm256_shuffle_epi8(Table(kMarkupHigh), high));
    const __m256i opener = _mm256_and_si256(_mm256_shuffle_epi8(Table(kOpenerLow), low),
                                            _mm256_shuffle_epi8(Table(kOpenerHigh), high));
    marks.less |= Bits<at>(markup);
    marks.greater |= Bits<at>(_mm256_slli_epi16(markup, 1));
    // '=' or a quote carries into the top bit.
    marks.inTag |= Bits<at>(
        _mm256_adds_epu8(_mm256_and_si256(markup, _mm256_set1_epi8(0x30)), _mm256_set1_epi8(0x70)));
    closed |= Bits<at>(_mm256_cmpeq_epi8(opener, _mm256_setzero_si256()));
  }

  [[gnu::target("avx2,pclmul")]] static Marks Of(const char* p) noexcept {
    Marks marks{0, 0, 0, 0};
    // A bit for each byte that opens no tag; shifted by one, for the byte after each '<'.
    std::uint64_t closed = 0;
    Mark<0>(p, marks, closed);
    Mark<32>(p, marks, closed);
    const std::uint64_t last = kTagOpeners[static_cast<unsigned char>(p[64])] ? 0 : 1;
    marks.badOpening = marks.less & ((closed >> 1) | (last << 63));
    return marks;
  }

  [[gnu::target("avx2,pclmul")]] static std::uint64_t OddSoFar(std::uint64_t x) noexcept {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
  }
};

bool HasAvx2() noexcept {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
  return has;
}
#endif

}  // namespace

bool MarkupCounter::Refuse(std::string_view why) noexcept {
  if (m_refusal.empty()) m_refusal = why;
  return false;
}

bool MarkupCounter::Feed(std::string_view bytes) noexcept {
  if (!m_refusal.empty()) return false;
  while (!m_detected && !bytes.empty()) {
    m_head[m_headSize++] = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    if (m_headSize == 4 && !Detect()) return false;
  }
  return FeedUnits(bytes);
}

bool MarkupCounter::Finish() noexcept {
  if (!m_refusal.empty()) return false;
  if (!m_detected && !Detect()) return false;
  return m_refusal.empty();
}

// The width and byte order of a code unit, from the first bytes as the parser detects them;
// then the bytes held so far are counted, without a byte-order mark.
bool MarkupCounter::Detect() noexcept {
  m_detected = true;
  const auto b = [&](std::size_t i) -> int { return i < m_headSize ? m_head[i] : -1; };
  std::size_t skip = 0;
  if ((b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) ||
      (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0)) {
    m_width = 4;
    skip = b(0) == 0xFF ? 4 : 0;
  } else if ((b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) ||
             (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<')) {
    m_width = 4;
    m_bigEndian = true;
    skip = b(3) == 0xFF ? 4 : 0;
  } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0)) {
    m_width = 2;
    skip = b(0) == 0xFF ? 2 : 0;
  } else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<')) {
    m_width = 2;
    m_bigEndian = true;
    skip = b(0) == 0xFE ? 2 : 0;
  } else if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) {
    // "<?xm" in EBCDIC: no byte of it reads as ASCII.
    return Refuse(kUnknownEncoding);
  } else if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    skip = 3;
  }
  const std::size_t held = m_headSize;
  m_headSize = 0;
  return FeedUnits(std::string_view(reinterpret_cast<const char*>(m_head) + std::min(skip, held),
                                    held - std::min(skip, held)));
}

bool MarkupCounter::FeedUnits(std::string_view bytes) noexcept {
  if (m_width == 1) return FeedBytes(bytes);
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (m_bigEndian) {
      m_partial = (m_partial << 8) | value;
    } else {
      m_partial |= static_cast<std::uint32_t>(value) << (8 * m_partialBytes);
    }
    if (++m_partialBytes == m_width) {
      const std::uint32_t unit = m_partial;
      m_partial = 0;
      m_partialBytes = 0;
      if (!Unit(unit)) return false;
    }
  }
  return true;
}

// Where the count of one-byte units must look again: every byte before it changes nothing but
// the last two units and the length of the value being counted. Only for single bytes outside
// double-byte characters, after the first unit.
const char* MarkupCounter::Skip(const char* p, const char* end) noexcept {
  const auto find = [&](char c) {
    const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at ? static_cast<const char*>(at) : end;
  };
  const char* next = p;
  switch (m_state) {
    case State::Content:
    case State::Comment:
      next = find(m_state == State::Content ? '<' : '>');
      break;
    case State::Pi:
      if (!m_capturing) next = find('>');
      break;
    case State::CData: {
      next = find('>');
      m_valueLength +=
          static_cast<std::size_t>(next - p) - static_cast<std::size_t>(std::count(p, next, '\r'));
      if (m_valueLength > kMaxValueLength + 2) Refuse(kValueTooLong);
      break;
    }
    case State::Tag:
      if (!m_quote) {
        next = FindTagStop(p, end);
      } else if (!m_inReference) {
        const char quote = static_cast<char>(m_quote);
        while (next < end && *next != quote && *next != '&' && *next != '\r') ++next;
        m_valueLength += static_cast<std::size_t>(next - p);
        if (m_valueLength > kMaxValueLength) Refuse(kValueTooLong);
      }
      break;
    case State::EndTag:
      next = FindTagEnd(p, end);
      break;
    case State::Lt:
    case State::Bang:
      break;
  }
  if (next - p >= 2) {
    m_prev2 = static_cast<unsigned char>(next[-2]);
    m_prev1 = static_cast<unsigned char>(next[-1]);
  } else if (next - p == 1) {
    m_prev2 = m_prev1;
    m_prev1 = static_cast<unsigned char>(next[-1]);
  }
  return next;
}

// Texts between tags and the names and blanks inside tags are most of a large input: this
// goes from tag to tag without Unit, taking the steps Unit would take (a start or end tag
// opening, a tag closing), and stops at the first byte Unit must see. The last two units are
// left as they are: only comments, sections and instructions read them, and their openings
// reset them.
template <typename Marker>
inline const char* MarkupCounter::SkipMarkupWith(const char* p, const char* end) noexcept {
  // Outside a start tag the quote is none and no declaration is being captured: only the
  // state, and the attributes of a start tag opened here, need writing back.
  if (m_state == State::Tag && m_quote) return p;
  State state = m_state;
  bool opened = false;
  while (p < end) {
#if defined(__SSE2__)
    // Most runs of 64 bytes are plain: every '<' opens a start or end tag, every '>' closes
    // the tag it stands in, and no quote or '=' stands inside a tag. Plain runs are gone
    // through in a row, carrying only whether a tag is open and where the last '<' was, which
    // settle the state after them; the first other run is gone through a step at a time
    // below. The byte after the last '<' is always there to read.
    if (end - p > 64 &&
        (state == State::Content || state == State::Tag || state == State::EndTag)) {
      // All ones while a tag is open.
      std::uint64_t open = state == State::Content ? 0 : ~std::uint64_t{0};
      const char* lastLess = nullptr;
      do {
        const Marks marks = Marker::Of(p);
        const std::uint64_t events = marks.less | marks.greater;
        if (!events && !open) {
          // A long text: memchr finds its end faster.
          p = FindLess(p + 64, end);
          continue;
        }
        // The bytes after which a tag is open.
        const std::uint64_t inside = Marker::OddSoFar(events) ^ open;
        bool plain = !((marks.less & ~inside) | (marks.greater & inside) | (marks.inTag & inside) |
                       marks.badOpening);
        if constexpr (!Marker::kMarksOpenings) {
          for (std::uint64_t opening = marks.less; plain && opening; opening &= opening - 1) {
            plain = kTagOpeners[static_cast<unsigned char>(p[__builtin_ctzll(opening) + 1])];
          }
        }
        if (!plain) break;
        if (marks.less) lastLess = p + 63 - __builtin_clzll(marks.less);
        open = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
        p += 64;
      } while (end - p > 64);
      if (!open) {
        state = State::Content;
      } else if (lastLess) {
        if (lastLess[1] == '/') {
          state = State::EndTag;
        } else {
          state = State::Tag;
          opened = true;
        }
      }
      if (p == end) break;
    }
#endif
    if (state == State::Content) {
      const char* lt = FindLess(p, end);
      if (end - lt < 2) {
        p = lt;
        break;
      }
      const auto after = static_cast<unsigned char>(lt[1]);
      if (after == '/') {
        state = State::EndTag;
      } else if (NameStart(after)) {
        state = State::Tag;
        opened = true;
      } else {
        p = lt;
        break;
      }
      p = lt + 2;
    } else if (state == State::Tag) {
      p = FindTagStop(p, end);
      if (p == end || *p != '>') break;
      state = State::Content;
      ++p;
    } else if (state == State::EndTag) {
      p = FindTagEnd(p, end);
      if (p == end || *p != '>') break;
      state = State::Content;
      ++p;
    } else {
      break;
    }
  }
  if (opened && state == State::Tag) m_attributes = 0;
  m_state = state;
  return p;
}

#if defined(__SSE2__)
const char* MarkupCounter::SkipMarkupSse2(const char* p, const char* end) noexcept {
  return SkipMarkupWith<Sse2Marker>(p, end);
}
#else
const char* MarkupCounter::SkipMarkupSse2(const char* p, const char* end) noexcept {
  return SkipMarkupWith<void>(p, end);
}
#endif

#if defined(CORVALEN_AVX2_MARKER)
// Flattened, so that the markers' steps are inlined into the one body compiled for them.
[[gnu::target("avx2,pclmul"), gnu::flatten]] const char* MarkupCounter::SkipMarkupAvx2(
    const char* p, const char* end) noexcept {
  return SkipMarkupWith<Avx2Marker>(p, end);
}
#else
const char* MarkupCounter::SkipMarkupAvx2(const char* p, const char* end) noexcept {
  return SkipMarkupSse2(p, end);
}
#endif

const char* MarkupCounter::SkipMarkup(const char* p, const char* end) noexcept {
#if defined(CORVALEN_AVX2_MARKER)
  if (m_scan == Scan::Widest && HasAvx2()) return SkipMarkupAvx2(p, end);
#endif
  return SkipMarkupSse2(p, end);
}

bool MarkupCounter::FeedBytes(std::string_view bytes) noexcept {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  // A NUL is refused wherever it stands, once what comes before it is counted.
  const char* nul = static_cast<const char*>(std::memchr(p, 0, bytes.size()));
  if (nul) end = nul;
  while (p < end) {
    if (m_lead == Lead::None && !m_atStart) {
      p = Skip(SkipMarkup(p, end), end);
      if (!m_refusal.empty()) return false;
      if (p == end) break;
    }
    if (!Unit(static_cast<unsigned char>(*p++))) return false;
  }
  return nul ? Refuse(kNul) : true;
}

bool MarkupCounter::Declaration() noexcept {
  const std::string_view data = m_declaration;
  const bool isDeclaration = data.size() > 3 && data.substr(0, 3) == "xml" &&
                             std::string_view(" \t\r\n").find(data[3]) != std::string_view::npos;
  if (!isDeclaration || m_input == Input::Text) return true;
  if (data.size() >= kMaxDeclaration) return Refuse(kUnknownEncoding);
  const std::string name = EncodingOf(data);
  if (name.empty() || name == "UTF-8" || name == "UTF8") return true;
  if (m_width == 2) {
    // The parser has switched to UTF-16 already; only a name of that byte order keeps it.
    if (name == "UTF-16" || name == "UTF16" || name == (m_bigEndian ? "UTF-16BE" : "UTF-16LE")) {
      return true;
    }
    return Refuse(kUnknownEncoding);
  }
  if (m_width == 4) return Refuse(kUnknownEncoding);
  if (IsAsciiCompatible(name)) return true;
  if (IsShiftJis(name)) {
    m_lead = Lead::ShiftJis;
    return true;
  }
  if (IsWideLead(name)) {
    m_lead = Lead::Wide;
    return true;
  }
  return Refuse(kUnknownEncoding);
}

bool MarkupCounter::Unit(std::uint32_t u) noexcept {
  // libxml2 takes a NUL for the end of its input: what follows would be silently dropped.
  if (u == 0) return Refuse(kNul);
  if (m_lead != Lead::None) {
    if (m_trail) {
      m_trail = false;
      u = 0x80;  // a character's second byte, never markup
    } else if (m_lead == Lead::ShiftJis ? (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC)
                                        : u >= 0x81 && u <= 0xFE) {
      m_trail = true;
    }
  }
  const bool atStart = std::exchange(m_atStart, false);
  switch (m_state) {
    case State::Content:
      if (u == '<') {
        m_state = State::Lt;
        m_capturing = atStart;  // only a first "<?" can be the declaration
      }
      break;
    case State::Lt:
      if (u == '!') {
        m_state = State::Bang;
        m_bangMatched = 0;
      } else if (u == '?') {
        m_state = State::Pi;
        m_prev1 = m_prev2 = 0;
        if (m_capturing) m_declaration.clear();
        return true;
      } else if (u == '/') {
        m_state = State::EndTag;
      } else if (NameStart(u)) {
        m_state = State::Tag;
        m_quote = 0;
        m_attributes = 0;
      } else if (u != '<') {
        m_state = State::Content;
      }
      m_capturing = false;
      break;
    case State::Bang: {
      // "<!--" opens a comment and "<![CDATA[" a section; anything else is a declaration.
      const std::string_view opening =
          m_bangMatched == 0 ? (u == '-' ? "--" : "[CDATA[")
                             : (m_prev1 == '-' && m_bangMatched == 1 ? "--" : "[CDATA[");
      if (u != static_cast<unsigned char>(opening[m_bangMatched])) return Refuse(kNoDeclarations);
      if (++m_bangMatched == opening.size()) {
        m_state = opening.size() == 2 ? State::Comment : State::CData;
        m_valueLength = 0;
        m_prev1 = m_prev2 = 0;
        return true;
      }
      break;
    }
    case State::Comment:
      if (u == '>' && m_prev1 == '-' && m_prev2 == '-') m_state = State::Content;
      break;
    case State::CData:
      if (u == '>' && m_prev1 == ']' && m_prev2 == ']') {
        m_state = State::Content;
      } else if (u != '\r' && ++m_valueLength > kMaxValueLength + 2) {
        // Two of the units counted may be the "]]" of the end.
        return Refuse(kValueTooLong);
      }
      break;
    case State::Pi:
      if (u == '>' && m_prev1 == '?') {
        m_state = State::Content;
        if (m_capturing) {
          m_capturing = false;
          if (!m_declaration.empty()) m_declaration.pop_back();  // the '?'
          if (!Declaration()) return false;
        }
      } else if (m_capturing && m_declaration.size() < kMaxDeclaration) {
        m_declaration += u < 0x80 ? static_cast<char>(u) : '\x80';
      }
      break;
    case State::Tag:
      if (m_quote) {
        // A value is counted as the parser keeps it: a reference is one character, CR none.
        if (u == m_quote) {
          m_quote = 0;
        } else if (m_inReference) {
          m_inReference = u != ';';
        } else if (u != '\r') {
          m_inReference = u == '&';
          if (++m_valueLength > kMaxValueLength) return Refuse(kValueTooLong);
        }
      } else if (u == '"' || u == '\'') {
        m_quote = u;
        m_valueLength = 0;
        m_inReference = false;
      } else if (u == '=') {
        if (++m_attributes > kMaxAttributes) return Refuse(kTooManyAttributes);
        if (++m_documentAttributes > kMaxDocumentAttributes) return Refuse(kTooManyInDocument);
      } else if (u == '>') {
        m_state = State::Content;
      } else if (u == '<') {
        m_state = State::Lt;
      }
      break;
    case State::EndTag:
      if (u == '>') {
        m_state = State::Content;
      } else if (u == '<') {
        m_state = State::Lt;
      }
      break;
  }
  m_prev2 = m_prev1;
  m_prev1 = u;
  return true;
}

}  // namespace corvalen::xmlprops
