#include "platform/char_scan.h"

#include <cstring>

#include "platform/cp932.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRISCA_SCAN_X86 1
#endif

namespace brisca::platform {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;

// Which bytes of a block are second bytes, from which bytes are lead bytes.
// In a run of lead bytes the first pairs with the second, the third with the
// fourth, and so on, so where the run starts decides which of its bytes (and
// the byte after it) are second bytes. Runs are split by where they start:
// adding each run's first bit to the lead mask carries through that run and
// clears it, for the runs started at even bits only.
class SecondBytes {
 public:
  std::uint64_t Next(std::uint64_t lead) {
    const std::uint64_t carried = m_firstIsSecond;
    const std::uint64_t pairs = lead & ~carried;  // a carried second byte starts no pair
    const std::uint64_t starts = pairs & ~(pairs << 1);
    const std::uint64_t evenRuns = pairs & ~(pairs + (starts & kEvenBits));
    const std::uint64_t oddRuns = pairs & ~evenRuns;
    const std::uint64_t second =
        ((evenRuns << 1) & kOddBits) | ((oddRuns << 1) & kEvenBits) | carried;
    // The next block's first byte is a second byte when the run of lead bytes
    // that ends this block is odd: it starts after a byte that is no lead
    // byte. Only a block of lead bytes alone passes on what it was given.
    // Taken this way, the next block need not wait for this one's sums.
    m_firstIsSecond = ~lead == 0 ? carried : static_cast<std::uint64_t>(__builtin_clzll(~lead) & 1);
    return second;
  }

 private:
  std::uint64_t m_firstIsSecond = 0;
};

// What a block's scan found, and where line ends stand when they are counted.
struct Found {
  std::vector<std::uint32_t>& offsets;
  std::vector<std::uint32_t>* lineEnds;
  bool firstOnly = false;          // the scan ends at the first byte found
  std::size_t lineEndsBefore = 0;  // in the text before the block
  std::uint32_t base = 0;          // where the blocks' text starts in the text searched

  bool Done() const { return firstOnly && !offsets.empty(); }

  void Add(std::uint64_t bits, std::uint32_t offset, std::uint64_t lineEndBits) {
    for (; bits != 0; bits &= bits - 1) {
      const int bit = __builtin_ctzll(bits);
      offsets.push_back(base + offset + static_cast<std::uint32_t>(bit));
      if (lineEnds != nullptr) {
        const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
        lineEnds->push_back(
            static_cast<std::uint32_t>(lineEndsBefore + __builtin_popcountll(lineEndBits & below)));
      }
    }
    lineEndsBefore += static_cast<std::size_t>(__builtin_popcountll(lineEndBits));
  }
};

// The last bytes, fewer than a block, one at a time.
void ScanTail(const char* begin, const char* p, const char* end, std::string_view bytes,
              bool firstIsSecond, Found& found) {
  bool second = firstIsSecond;
  const auto wanted = [bytes](char c) {
    for (const char b : bytes) {
      if (b == c) return true;
    }
    return false;
  };
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (!second && wanted(static_cast<char>(c))) {
      found.offsets.push_back(static_cast<std::uint32_t>(p - begin));
      if (found.lineEnds != nullptr) {
        found.lineEnds->push_back(static_cast<std::uint32_t>(found.lineEndsBefore));
      }
      if (found.firstOnly) return;
    }
    if (c == '\n') ++found.lineEndsBefore;
    second = !second && IsLeadByte(c);
  }
}

#if defined(BRISCA_SCAN_X86)

__m128i LeadBytes16(__m128i bytes) {
  const __m128i first = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x81)));
  const __m128i second = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0)));
  const __m128i zero = _mm_setzero_si128();
  return _mm_or_si128(_mm_cmpeq_epi8(_mm_subs_epu8(first, _mm_set1_epi8(0x9F - 0x81)), zero),
                      _mm_cmpeq_epi8(_mm_subs_epu8(second, _mm_set1_epi8(0xFC - 0xE0)), zero));
}

std::uint64_t Mask16(__m128i a, __m128i b, __m128i c, __m128i d) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(d))) << 48;
}

const char* ScanBlocks16(const char* begin, const char* end, std::string_view bytes,
                         SecondBytes& seconds, Found& found) {
  const __m128i lineEnd = _mm_set1_epi8('\n');
  __m128i wanted[kMaxScanBytes];
  for (std::size_t k = 0; k < bytes.size(); ++k) wanted[k] = _mm_set1_epi8(bytes[k]);
  const char* p = begin;
  for (; end - p >= static_cast<std::ptrdiff_t>(kBlock); p += kBlock) {
    __m128i v[4];
    __m128i hit[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      hit[i] = _mm_cmpeq_epi8(v[i], wanted[0]);
      for (std::size_t k = 1; k < bytes.size(); ++k) {
        hit[i] = _mm_or_si128(hit[i], _mm_cmpeq_epi8(v[i], wanted[k]));
      }
    }
    const std::uint64_t lead =
        Mask16(LeadBytes16(v[0]), LeadBytes16(v[1]), LeadBytes16(v[2]), LeadBytes16(v[3]));
    const std::uint64_t hits = Mask16(hit[0], hit[1], hit[2], hit[3]);
    std::uint64_t lineEnds = 0;
    if (found.lineEnds != nullptr) {
      lineEnds = Mask16(_mm_cmpeq_epi8(v[0], lineEnd), _mm_cmpeq_epi8(v[1], lineEnd),
                        _mm_cmpeq_epi8(v[2], lineEnd), _mm_cmpeq_epi8(v[3], lineEnd));
    }
    found.Add(hits & ~seconds.Next(lead), static_cast<std::uint32_t>(p - begin), lineEnds);
    if (found.Done()) break;
  }
  return p;
}

__attribute__((target("avx2"))) __m256i LeadBytes32(__m256i bytes) {
  const __m256i first = _mm256_sub_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x81)));
  const __m256i second = _mm256_sub_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xE0)));
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_or_si256(
      _mm256_cmpeq_epi8(_mm256_subs_epu8(first, _mm256_set1_epi8(0x9F - 0x81)), zero),
      _mm256_cmpeq_epi8(_mm256_subs_epu8(second, _mm256_set1_epi8(0xFC - 0xE0)), zero));
}

__attribute__((target("avx2"))) std::uint64_t Mask32(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(high))) << 32;
}

// `Count` is the number of bytes wanted when it is known as the program is
// built (the few bytes most scans want), else 0 and bytes.size() counts.
template <std::size_t Count>
__attribute__((target("avx2,popcnt"))) const char* ScanBlocks32(const char* begin, const char* end,
                                                                std::string_view bytes,
                                                                SecondBytes& seconds,
                                                                Found& found) {
  const std::size_t count = Count != 0 ? Count : bytes.size();
  const __m256i lineEnd = _mm256_set1_epi8('\n');
  __m256i wanted[kMaxScanBytes];
  for (std::size_t k = 0; k < count; ++k) wanted[k] = _mm256_set1_epi8(bytes[k]);
  const char* p = begin;
  for (; end - p >= static_cast<std::ptrdiff_t>(kBlock); p += kBlock) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    __m256i hitLow = _mm256_cmpeq_epi8(low, wanted[0]);
    __m256i hitHigh = _mm256_cmpeq_epi8(high, wanted[0]);
    for (std::size_t k = 1; k < count; ++k) {
      hitLow = _mm256_or_si256(hitLow, _mm256_cmpeq_epi8(low, wanted[k]));
      hitHigh = _mm256_or_si256(hitHigh, _mm256_cmpeq_epi8(high, wanted[k]));
    }
    const std::uint64_t lead = Mask32(LeadBytes32(low), LeadBytes32(high));
    const std::uint64_t hits = Mask32(hitLow, hitHigh);
    std::uint64_t lineEnds = 0;
    if (found.lineEnds != nullptr) {
      lineEnds = Mask32(_mm256_cmpeq_epi8(low, lineEnd), _mm256_cmpeq_epi8(high, lineEnd));
    }
    found.Add(hits & ~seconds.Next(lead), static_cast<std::uint32_t>(p - begin), lineEnds);
    if (found.Done()) break;
  }
  return p;
}

#endif

}  // namespace

bool HasScanKernel(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::Best:
    case ScanKernel::Bytewise:
      return true;
#if defined(BRISCA_SCAN_X86)
    case ScanKernel::Sse2:
      return true;
    case ScanKernel::Avx2: {
      static const bool has = __builtin_cpu_supports("avx2");
      return has;
    }
#else
    case ScanKernel::Sse2:
    case ScanKernel::Avx2:
      return false;
#endif
  }
  return false;
}

namespace {

std::size_t Scan(const char* begin, const char* end, std::string_view bytes, Found& found,
                 ScanKernel kernel) {
  if (kernel == ScanKernel::Best) {
    kernel = HasScanKernel(ScanKernel::Avx2)   ? ScanKernel::Avx2
             : HasScanKernel(ScanKernel::Sse2) ? ScanKernel::Sse2
                                               : ScanKernel::Bytewise;
  }
  SecondBytes seconds;
  const char* p = begin;
#if defined(BRISCA_SCAN_X86)
  const auto blocks = [&](const char* from, const char* to) {
    if (kernel != ScanKernel::Avx2) return ScanBlocks16(from, to, bytes, seconds, found);
    switch (bytes.size()) {
      case 1:
        return ScanBlocks32<1>(from, to, bytes, seconds, found);
      case 2:
        return ScanBlocks32<2>(from, to, bytes, seconds, found);
      default:
        return ScanBlocks32<0>(from, to, bytes, seconds, found);
    }
  };
  if (kernel == ScanKernel::Sse2 || (kernel == ScanKernel::Avx2 && HasScanKernel(kernel))) {
    p = blocks(begin, end);
    if (found.Done()) return 0;
    if (p < end) {
      // The last bytes go through one more block, padded with NUL bytes,
      // which are neither wanted nor lead bytes: a line is often shorter
      // than a block and is searched whole this way.
      char padded[kBlock] = {};
      std::memcpy(padded, p, static_cast<std::size_t>(end - p));
      found.base = static_cast<std::uint32_t>(p - begin);
      blocks(padded, padded + kBlock);
    }
    return found.lineEnds != nullptr ? found.lineEndsBefore : 0;
  }
#endif
  if (found.Done()) return 0;
  // Whether the tail's first byte is a second byte: the byte before it is a
  // lead byte that is none itself.
  bool firstIsSecond = false;
  if (p > begin) {
    const char* run = p;
    while (run > begin && IsLeadByte(static_cast<unsigned char>(run[-1]))) --run;
    firstIsSecond = (p - run) % 2 == 1;
  }
  ScanTail(begin, p, end, bytes, firstIsSecond, found);
  return found.lineEnds != nullptr ? found.lineEndsBefore : 0;
}

}  // namespace

std::size_t FindCharacters(const char* begin, const char* end, std::string_view bytes,
                           std::vector<std::uint32_t>& offsets,
                           std::vector<std::uint32_t>* lineEnds, ScanKernel kernel) {
  if (bytes.empty() || bytes.size() > kMaxScanBytes || bytes.find('\0') != std::string_view::npos) {
    return 0;
  }
  Found found{offsets, lineEnds};
  return Scan(begin, end, bytes, found, kernel);
}

const char* FindCharacter(const char* begin, const char* end, char byte, ScanKernel kernel) {
  if (byte == '\0') return nullptr;
  std::vector<std::uint32_t> offsets;
  Found found{offsets, nullptr, true};
  Scan(begin, end, std::string_view(&byte, 1), found, kernel);
  return offsets.empty() ? nullptr : begin + offsets.front();
}

}  // namespace brisca::platform
