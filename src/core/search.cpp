#include "core/search.h"

#include <algorithm>
#include <cstring>

#include "core/book.h"
#include "core/text_fold.h"
#include "core/visible_text.h"
#include "platform/char_scan.h"
#include "platform/cp932.h"

namespace brisca::core {
namespace {

constexpr std::string_view kWideSpace = "\x81\x40";
constexpr std::string_view kEllipsis = "\x81\x63";  // "…"
// The excerpt shows this many characters before the first hit, and this
// many in all.
constexpr std::size_t kExcerptBefore = 20;
constexpr std::size_t kExcerptChars = 60;

bool IsWordBreak(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool HasMarkup(std::string_view text) {
  return std::memchr(text.data(), '<', text.size()) != nullptr ||
         std::memchr(text.data(), '&', text.size()) != nullptr;
}

// First place at or after `from` (a character start) where `needle` stands,
// starting a character.
std::size_t FindAtBoundary(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.size() == 1 && !platform::IsLeadByte(static_cast<unsigned char>(needle[0]))) {
    // Such bytes ("[", "\\", a half-width kana) are second bytes of common
    // characters; the scan by characters never stops at those.
    if (from >= text.size()) return std::string_view::npos;
    const char* hit =
        platform::FindCharacter(text.data() + from, text.data() + text.size(), needle[0]);
    return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(hit - text.data());
  }
  std::size_t boundary = from;
  while (from + needle.size() <= text.size()) {
    const char* rest = text.data() + from;
    const std::size_t size = text.size() - from;
    const char* hit = platform::FindBytes(rest, rest + size, needle);
    if (hit == nullptr) return std::string_view::npos;
    const auto pos = static_cast<std::size_t>(hit - text.data());
    // Moving `boundary` up as the search goes looks at each byte a bounded
    // number of times, even in long runs of lead-range bytes.
    if (platform::StartsCharacter(text.data() + boundary, hit)) return pos;
    // `pos` is the second byte of a character, so the next byte starts one.
    boundary = from = pos + 1;
  }
  return std::string_view::npos;
}

std::size_t FindBytesFrom(std::string_view text, std::string_view needle, std::size_t from) {
  const char* hit = platform::FindBytes(text.data() + from, text.data() + text.size(), needle);
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(hit - text.data());
}

// A body line as the reader sees it: a link line by its label.
std::string_view SearchableLine(std::string_view line) {
  const auto link = SplitLinkLine(line);
  return link ? link->label : line;
}

// Raw forms of the folded character `c` (1 or 2 bytes) that a page must hold
// for the character to be found in it; nullopt when a named entity can
// produce the character or when it never stands in a word.
std::optional<std::vector<std::string>> RawForms(std::string_view c) {
  std::vector<std::string> forms;
  const auto b0 = static_cast<unsigned char>(c[0]);
  if (c.size() == 1) {
    if (b0 < 0x20 || b0 == 0x7F || std::strchr(" &<>\"'", b0) != nullptr) return std::nullopt;
    forms.emplace_back(c);
    if (b0 >= 'a' && b0 <= 'z') {
      forms.emplace_back(1, static_cast<char>(b0 - 32));
      forms.push_back({'\x82', static_cast<char>(0x60 + b0 - 'a')});
      forms.push_back({'\x82', static_cast<char>(0x81 + b0 - 'a')});
    } else if (b0 >= '0' && b0 <= '9') {
      forms.push_back({'\x82', static_cast<char>(0x4F + b0 - '0')});
    }
    // A numeric entity ("&#92;") stands for any of these characters without
    // holding it: a page with one needs the closer look.
    forms.emplace_back("&#");
    return forms;
  }
  forms.emplace_back(c);
  // Half-width kana that fold to this character, alone or with a mark.
  for (int k = 0xA1; k <= 0xDF; ++k) {
    for (const int mark : {0, int{kHalfVoicedMark}, int{kHalfSemiVoicedMark}}) {
      const unsigned char raw[2] = {static_cast<unsigned char>(k),
                                    static_cast<unsigned char>(mark)};
      const std::size_t size = mark == 0 ? 1 : 2;
      const FoldedChar f = FoldCharAt(raw, raw + size);
      if (f.size == 2 && f.consumed == size &&
          std::string_view(reinterpret_cast<const char*>(f.bytes), 2) == c) {
        forms.emplace_back(1, static_cast<char>(k));
      }
    }
  }
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

// Lower is a better anchor: few forms, and a kanji (lead byte 0x88 and up)
// rather than kana or symbols, which nearly every page holds.
int AnchorCost(const std::vector<std::string>& forms) {
  const auto lead = static_cast<unsigned char>(forms.front()[0]);
  const int kind = forms.front().size() == 2 ? (lead >= 0x88 ? 0 : 1) : 2;
  return static_cast<int>(forms.size()) * 4 + kind;
}

}  // namespace

std::vector<std::string> SplitSearchWords(std::string_view cp932) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t len = platform::CharLength(cp932, i);
    const std::string_view c = cp932.substr(i, len);
    if ((len == 1 && IsWordBreak(static_cast<unsigned char>(c[0]))) || c == kWideSpace) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.append(c);
    }
    i += len;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

TypedWords WordsFromUtf8(std::string_view utf8) {
  TypedWords typed;
  const platform::Conversion c = platform::Utf8ToCp932(utf8);
  if (!c.ok) {
    typed.ok = false;
    typed.firstBad = c.firstBad;
    return typed;
  }
  typed.words = SplitSearchWords(c.text);
  return typed;
}

struct SearchMatcher::LineHits {
  std::vector<char> found;
  std::size_t left = 0;
  bool any = false;  // a word stands in the line just looked at
};

SearchMatcher::SearchMatcher(const std::vector<std::string>& words) {
  for (const auto& w : words) {
    Word word;
    word.folded = FoldText(w);
    if (word.folded.empty()) continue;
    int best = -1;
    word.plain = true;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < word.folded.size(); i += platform::CharLength(word.folded, i)) {
      const std::string_view c =
          std::string_view(word.folded).substr(i, platform::CharLength(word.folded, i));
      auto forms = RawForms(c);
      if (!forms || forms->size() != 1) {
        word.plain = false;
        runStart = i + c.size();
      } else if (i + c.size() - runStart > word.plainRun.size()) {
        word.plainRun = word.folded.substr(runStart, i + c.size() - runStart);
        word.plainRunAt = runStart;
      }
      if (!forms) continue;
      const int cost = AnchorCost(*forms);
      if (best < 0 || cost < best) {
        best = cost;
        word.anchorForms = std::move(*forms);
      }
    }
    if (!word.plain && !word.plainRun.empty()) {
      const std::string_view folded = word.folded;
      const std::size_t runEnd = word.plainRunAt + word.plainRun.size();
      std::optional<std::vector<std::string>> beside;
      if (runEnd < folded.size()) {
        beside = RawForms(folded.substr(runEnd, platform::CharLength(folded, runEnd)));
      } else if (word.plainRunAt > 0) {
        // The character before the run: the last one that starts before it.
        std::size_t last = 0;
        for (std::size_t i = 0; i < word.plainRunAt; i += platform::CharLength(folded, i)) last = i;
        beside = RawForms(folded.substr(last, word.plainRunAt - last));
        word.besideRunIsAfter = false;
      }
      if (beside) word.besideRunForms = std::move(*beside);
    }
    m_words.push_back(std::move(word));
  }
  const bool everyWordAnchored = std::all_of(m_words.begin(), m_words.end(),
                                             [](const Word& w) { return !w.anchorForms.empty(); });
  if (everyWordAnchored) {
    for (const Word& w : m_words) {
      m_siftForms.insert(m_siftForms.end(), w.anchorForms.begin(), w.anchorForms.end());
    }
    std::sort(m_siftForms.begin(), m_siftForms.end());
    m_siftForms.erase(std::unique(m_siftForms.begin(), m_siftForms.end()), m_siftForms.end());
    for (Word& w : m_words) {
      for (const std::string& form : w.anchorForms) {
        w.siftIndex.push_back(static_cast<std::size_t>(
            std::lower_bound(m_siftForms.begin(), m_siftForms.end(), form) - m_siftForms.begin()));
      }
    }
  }
}

bool SearchMatcher::MayMatch(std::string_view raw) const {
  // A form found across two characters (the second byte of one and the first
  // of the next) is no form of the character: such hits would send many pages
  // to the closer look for nothing. Raw lines may end in a lone lead byte,
  // but a line end cannot lead, so the test from the last byte that cannot
  // lead holds here as in folded text.
  const auto holds = [raw](const std::string& form) {
    // The reader drops a lone lead byte before markup, so an entity counts
    // wherever it stands, even right after such a byte.
    if (form[0] == '&') return raw.find(form) != std::string_view::npos;
    return FindAtBoundary(raw, form) != std::string_view::npos;
  };
  for (const Word& w : m_words) {
    if (w.anchorForms.empty()) continue;
    if (!std::any_of(w.anchorForms.begin(), w.anchorForms.end(), holds)) return false;
  }
  return true;
}

bool SearchMatcher::MayHold(const Word& w, std::string_view visible) {
  if (!w.plainRun.empty()) return FindAtBoundary(visible, w.plainRun) != std::string_view::npos;
  if (w.anchorForms.empty()) return true;
  for (const std::string& form : w.anchorForms) {
    if (FindAtBoundary(visible, form) != std::string_view::npos) return true;
  }
  return false;
}

bool SearchMatcher::BesideRunMayHold(const Word& w, std::string_view visible, std::size_t at) {
  const auto& forms = w.besideRunForms;
  if (w.besideRunIsAfter) {
    // A form that is a half-width kana may be followed by its voiced mark.
    const std::string_view after = visible.substr(at + w.plainRun.size());
    return std::any_of(forms.begin(), forms.end(),
                       [after](const std::string& form) { return after.starts_with(form); });
  }
  // Before the run, a form may also stand before a voiced mark that joins it.
  // A form matched across characters only costs the closer look.
  std::string_view before = visible.substr(0, at);
  const auto endsWithForm = [&forms](std::string_view text) {
    return std::any_of(forms.begin(), forms.end(),
                       [text](const std::string& form) { return text.ends_with(form); });
  };
  if (endsWithForm(before)) return true;
  if (before.empty()) return false;
  const auto last = static_cast<unsigned char>(before.back());
  return (last == kHalfVoicedMark || last == kHalfSemiVoicedMark) &&
         endsWithForm(before.substr(0, before.size() - 1));
}

bool SearchMatcher::FindNearRuns(const Word& w, std::string_view visible, std::string& folded) {
  // Every place the word stands in folded text holds its plain run, whose
  // characters have no other raw form: the run stands as it is in the
  // visible text there. A folded byte stands for at most two visible bytes,
  // so the word lies within twice its folded length around the run.
  const std::size_t before = 2 * w.plainRunAt + 2;
  const std::size_t after = 2 * (w.folded.size() - w.plainRunAt - w.plainRun.size());
  const auto* lineBegin = reinterpret_cast<const unsigned char*>(visible.data());
  const auto* lineEnd = lineBegin + visible.size();
  // Places of the run may overlap ("港港港" twice in "港港港港"), and the word
  // may stand at any of them: the next place is looked for from the next
  // character on.
  for (std::size_t at = FindAtBoundary(visible, w.plainRun); at != std::string_view::npos;
       at = FindAtBoundary(visible, w.plainRun, at + platform::CharLength(visible, at))) {
    // The character beside the run decides most places without folding.
    if (!w.besideRunForms.empty() && !BesideRunMayHold(w, visible, at)) continue;
    std::size_t from = 0;
    if (at > before) {
      from = at - before;
      if (!platform::StartsCharacter(visible.data(), visible.data() + from)) --from;
      // A window may start on a voiced mark that folds with the kana before
      // it in the whole line: past the first character, folding from here
      // and from the line's start agree.
      from += FoldCharAt(lineBegin + from, lineEnd).consumed;
    }
    const std::size_t to = std::min(visible.size(), at + w.plainRun.size() + after);
    folded.clear();
    // Folding steps to the line's end, never the window's, so a kana and
    // its mark fold together as they do in the whole line.
    for (const unsigned char* p = lineBegin + from; p < lineBegin + to;) {
      const FoldedChar f = FoldCharAt(p, lineEnd);
      folded.append(reinterpret_cast<const char*>(f.bytes), f.size);
      p += f.consumed;
    }
    if (FindAtBoundary(folded, w.folded) != std::string_view::npos) return true;
  }
  return false;
}

void SearchMatcher::FindInLine(std::string_view visible, bool needAny, LineHits& hits,
                               std::string& folded, const std::vector<char>* mayHold) const {
  hits.any = false;
  bool foldedReady = false;
  for (std::size_t i = 0; i < m_words.size(); ++i) {
    if ((hits.found[i] && !needAny) || (mayHold != nullptr && !(*mayHold)[i])) continue;
    const Word& w = m_words[i];
    // A word with a plain run is found around the run in any form, its own
    // included. Another word's own folded form is canonical: found as it
    // stands, it is found; only other forms need the line folded, and only
    // a line that can hold the word is.
    const bool nearRuns = !w.plain && !w.plainRun.empty();
    bool here = !nearRuns && FindAtBoundary(visible, w.folded) != std::string_view::npos;
    if (nearRuns) {
      here = FindNearRuns(w, visible, folded);
      foldedReady = false;  // the scratch holds a window now
    } else if (!here && !w.plain && MayHold(w, visible)) {
      if (!foldedReady) {
        folded.clear();
        AppendFolded(visible, folded);
        foldedReady = true;
      }
      here = FindAtBoundary(folded, w.folded) != std::string_view::npos;
    }
    if (!here) continue;
    hits.any = true;
    if (!hits.found[i]) {
      hits.found[i] = 1;
      --hits.left;
    }
  }
}

std::optional<SearchHit> SearchMatcher::MatchPage(std::string_view title,
                                                  std::string_view body) const {
  if (m_words.empty()) return std::nullopt;
  // Every page a search looks at closely comes here: the buffers are kept
  // between calls.
  struct Scratch {
    LineHits hits;
    std::string visible, folded;
    std::vector<std::size_t> nextForm;
    std::vector<char> mayHold;
    std::vector<std::uint32_t> opens;
  };
  thread_local Scratch scratch;
  LineHits& hits = scratch.hits;
  hits.found.assign(m_words.size(), 0);
  hits.left = m_words.size();
  std::string& visible = scratch.visible;
  std::string& folded = scratch.folded;
  visible.clear();
  folded.clear();
  AppendVisible(title, visible);
  FindInLine(visible, true, hits, folded);

  // The excerpt comes from the first body line that holds a word; without
  // one, from the first line that shows anything.
  std::string_view excerptLine;
  bool bodyHit = false;
  std::string_view firstShown;
  std::size_t pos = 0;
  // Only a line with a "[" of its own can be a link line: those of the body
  // are found a kilobyte of whole lines at a time, not line by line.
  constexpr std::size_t kOpensAhead = 1024;
  std::vector<std::uint32_t>& opens = scratch.opens;  // from opensFrom on
  std::size_t opensFrom = 0;
  std::size_t opensTo = 0;  // the end of the lines scanned: a line start
  std::size_t nextOpen = 0;
  // Where each anchor form next stands in the body, as far as looked.
  constexpr std::size_t kNotLooked = std::string_view::npos - 1;
  std::vector<std::size_t>& nextForm = scratch.nextForm;
  nextForm.assign(m_siftForms.size(), kNotLooked);
  // Which words a line may hold: those with an anchor form in it.
  std::vector<char>& mayHold = scratch.mayHold;
  mayHold.assign(m_words.size(), 1);
  while (pos < body.size() && !(hits.left == 0 && bodyHit)) {
    if (!m_siftForms.empty()) {
      std::size_t next = std::string_view::npos;
      for (std::size_t i = 0; i < m_siftForms.size(); ++i) {
        if (m_siftForms[i].size() == 1) continue;
        if (nextForm[i] == kNotLooked || nextForm[i] < pos) {
          nextForm[i] = FindBytesFrom(body, m_siftForms[i], pos);
        }
        next = std::min(next, nextForm[i]);
      }
      // One byte forms (ASCII, half-width kana) are looked for as characters, their
      // bytes being second bytes of common characters (ﾌ's of の), and only
      // up to where another form stands: a value there means "none before".
      const std::size_t bound = std::min(next, body.size());
      for (std::size_t i = 0; i < m_siftForms.size(); ++i) {
        if (m_siftForms[i].size() != 1) continue;
        if (nextForm[i] == kNotLooked || nextForm[i] < pos) {
          const std::size_t hit = FindAtBoundary(body.substr(0, bound), m_siftForms[i], pos);
          nextForm[i] = hit != std::string_view::npos ? hit
                        : bound < body.size()         ? bound
                                                      : std::string_view::npos;
        }
        next = std::min(next, nextForm[i]);
      }
      if (!firstShown.empty()) {
        // Lines without an anchor of any word cannot hit: step to the first
        // line that holds one, searching the body rather than each line.
        if (next == std::string_view::npos) break;
        if (const void* lineEnd = memrchr(body.data() + pos, '\n', next - pos)) {
          pos = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - body.data()) + 1;
        }
      }
    }
    const std::size_t lineStart = pos;
    const std::size_t nl = body.find('\n', pos);
    std::string_view line =
        body.substr(pos, nl == std::string_view::npos ? body.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? body.size() : nl + 1;
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (pos > opensTo) {
      opensFrom = lineStart;
      opensTo = std::min(body.size(), lineStart + kOpensAhead);
      if (opensTo < pos) opensTo = pos;
      if (const std::size_t end = body.find('\n', opensTo); end != std::string_view::npos) {
        opensTo = end + 1;
      } else {
        opensTo = body.size();
      }
      opens.clear();
      nextOpen = 0;
      platform::FindCharacters(body.data() + opensFrom, body.data() + opensTo, "[", opens);
    }
    while (nextOpen < opens.size() && opensFrom + opens[nextOpen] < lineStart) ++nextOpen;
    const bool mayLink =
        nextOpen < opens.size() && opensFrom + opens[nextOpen] < lineStart + line.size();
    const std::string_view text = mayLink ? SearchableLine(line) : line;
    // A line without markup is its own visible text; plain words need no
    // folded copy. Most lines of a book take this way.
    std::string_view shown = text;
    if (HasMarkup(text)) {
      visible.clear();
      AppendVisible(text, visible);
      shown = visible;
    }
    if (!m_siftForms.empty()) {
      for (std::size_t k = 0; k < m_words.size(); ++k) {
        const auto& forms = m_words[k].siftIndex;
        mayHold[k] = std::any_of(forms.begin(), forms.end(),
                                 [&](std::size_t i) { return nextForm[i] < pos; });
      }
    }
    FindInLine(shown, !bodyHit, hits, folded, &mayHold);
    if (hits.any && !bodyHit) {
      bodyHit = true;
      excerptLine = text;
    }
    if (firstShown.empty() && shown.find_first_not_of(" \t\v\f") != std::string::npos) {
      firstShown = text;
    }
  }
  if (hits.left != 0) return std::nullopt;
  SearchHit hit;
  hit.title = ShownText(title);
  BuildExcerpt(bodyHit ? excerptLine : firstShown, hit);
  return hit;
}

void SearchMatcher::BuildExcerpt(std::string_view line, SearchHit& hit) const {
  // Every page found builds an excerpt: the buffers are kept between calls.
  struct Scratch {
    std::string visible, folded;
    std::vector<std::size_t> foldedAt;   // folded offset of each character
    std::vector<std::size_t> visibleAt;  // visible offset of the same character
    std::vector<std::size_t> charStarts;
    std::vector<TextSpan> spans, merged;
  };
  thread_local Scratch scratch;
  std::string& visible = scratch.visible;
  std::string& folded = scratch.folded;
  std::vector<std::size_t>& foldedAt = scratch.foldedAt;
  std::vector<std::size_t>& visibleAt = scratch.visibleAt;
  std::vector<std::size_t>& charStarts = scratch.charStarts;
  std::vector<TextSpan>& spans = scratch.spans;
  std::vector<TextSpan>& merged = scratch.merged;
  visible.clear();
  folded.clear();
  foldedAt.clear();
  visibleAt.clear();
  charStarts.clear();
  spans.clear();
  merged.clear();
  AppendVisible(line, visible);
  // Leading blanks are not shown on a page either.
  visible.erase(0, std::min(visible.find_first_not_of(" \t\v\f"), visible.size()));

  // Most lines fold to themselves: then the words are looked for in the
  // visible text as it stands, and no map between the two is built.
  bool foldsToItself = true;
  for (std::size_t i = 0; i < visible.size();) {
    charStarts.push_back(i);
    const auto c = static_cast<unsigned char>(visible[i]);
    const bool pair = platform::IsLeadByte(c) && i + 1 < visible.size();
    if (foldsToItself) {
      const auto* at = reinterpret_cast<const unsigned char*>(visible.data()) + i;
      const FoldedChar f = FoldCharAt(at, at + (pair ? 2 : 1));
      foldsToItself =
          f.consumed == f.size && f.bytes[0] == at[0] && (f.size == 1 || f.bytes[1] == at[1]);
    }
    i += pair ? 2 : 1;
  }
  charStarts.push_back(visible.size());

  if (foldsToItself) {
    folded = visible;
  } else {
    // Fold with a map from folded characters back to visible ones.
    const auto* begin = reinterpret_cast<const unsigned char*>(visible.data());
    const auto* end = begin + visible.size();
    for (const unsigned char* p = begin; p < end;) {
      const FoldedChar f = FoldCharAt(p, end);
      if (f.size > 0) {
        foldedAt.push_back(folded.size());
        visibleAt.push_back(static_cast<std::size_t>(p - begin));
        folded.append(reinterpret_cast<const char*>(f.bytes), f.size);
      }
      p += f.consumed;
    }
    foldedAt.push_back(folded.size());
    visibleAt.push_back(visible.size());
  }
  const auto toVisible = [&](std::size_t foldedPos) {
    if (foldsToItself) return foldedPos;
    const auto it = std::lower_bound(foldedAt.begin(), foldedAt.end(), foldedPos);
    return visibleAt[static_cast<std::size_t>(it - foldedAt.begin())];
  };

  for (const Word& w : m_words) {
    for (std::size_t at = FindAtBoundary(folded, w.folded); at != std::string_view::npos;
         at = FindAtBoundary(folded, w.folded, at + w.folded.size())) {
      spans.push_back({toVisible(at), toVisible(at + w.folded.size())});
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const TextSpan& a, const TextSpan& b) { return a.begin < b.begin; });
  for (const TextSpan& s : spans) {
    if (!merged.empty() && s.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, s.end);
    } else {
      merged.push_back(s);
    }
  }

  const auto charIndex = [&](std::size_t byte) {
    return static_cast<std::size_t>(std::lower_bound(charStarts.begin(), charStarts.end(), byte) -
                                    charStarts.begin());
  };
  const std::size_t chars = charStarts.size() - 1;
  const std::size_t first = merged.empty() ? 0 : charIndex(merged.front().begin);
  const std::size_t from = first > kExcerptBefore ? first - kExcerptBefore : 0;
  std::size_t to = std::min(chars, from + kExcerptChars);
  if (!merged.empty()) to = std::max(to, charIndex(merged.front().end));
  const std::size_t fromByte = charStarts[from];
  const std::size_t toByte = charStarts[to];

  hit.excerpt.clear();
  if (from > 0) hit.excerpt.append(kEllipsis);
  const std::size_t shift = hit.excerpt.size();
  hit.excerpt.append(visible, fromByte, toByte - fromByte);
  BlankControls(hit.excerpt, shift);
  if (to < chars) hit.excerpt.append(kEllipsis);
  hit.marks.clear();
  for (const TextSpan& s : merged) {
    const std::size_t b = std::max(s.begin, fromByte);
    const std::size_t e = std::min(s.end, toByte);
    if (b < e) hit.marks.push_back({b - fromByte + shift, e - fromByte + shift});
  }
}

}  // namespace brisca::core
