/*
 * Builds an incremental update for a PDF with a classic cross-reference table. ReadPdf finds the
 * last cross-reference section and its trailer, and NavigationUpdate then reads the catalog and
 * the page tree's /Kids. From these it makes new objects for named destinations, an outline chain
 * and link annotations, and rewrites page, catalog and ToUnicode objects. Every new or rewritten
 * object goes into one map keyed by object number, so each number is written once, in ascending
 * order, with offsets counted from the end of the original bytes. The appended section lists only
 * these objects, and its trailer's /Prev points back to the old section.
 */
#include "publish/pdf_update.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "publish/cjk_radicals.h"

namespace brisca::publish {
namespace {

constexpr std::string_view kWhite = " \t\r\n\f";

// Used by every token scanner below; returns text.size() when only white space remains.
std::size_t SkipWhite(std::string_view text, std::size_t pos) {
  while (pos < text.size() && kWhite.find(text[pos]) != std::string_view::npos) ++pos;
  return pos;
}

// Reads an unsigned decimal after optional white space and moves pos past it; on failure pos is
// left at the first non-white character. A fraction stops the number: "12.5" yields 12 with pos at
// the dot, and a leading "-" fails.
std::optional<std::size_t> NumberAt(std::string_view text, std::size_t& pos) {
  pos = SkipWhite(text, pos);
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (ec != std::errc{}) return std::nullopt;
  pos = static_cast<std::size_t>(end - text.data());
  return value;
}

// The object number of "/Key N 0 R" in a dictionary's text.
std::optional<std::size_t> RefAfter(std::string_view dict, std::string_view key) {
  std::size_t pos = dict.find(key);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += key.size();
  const auto number = NumberAt(dict, pos);
  // The generation number is only parsed to be skipped; its value is not checked, so "5 3 R"
  // yields 5.
  std::size_t generation = pos;
  if (!number || !NumberAt(dict, generation)) return std::nullopt;
  generation = SkipWhite(dict, generation);
  if (generation >= dict.size() || dict[generation] != 'R') return std::nullopt;
  return number;
}

// The objects "N 0 R" listed between the "[" at or after `pos` and its "]".
std::optional<std::vector<std::size_t>> RefArray(std::string_view text, std::size_t pos) {
  // The list ends at the first "]" after the "[", and every entry must be a full "N G R" triple or
  // the whole result is nullopt; "[3 0 R 7 0 R]" gives {3, 7} and "[]" an empty vector.
  pos = SkipWhite(text, pos);
  if (pos >= text.size() || text[pos] != '[') return std::nullopt;
  const std::size_t close = text.find(']', pos);
  if (close == std::string_view::npos) return std::nullopt;
  std::vector<std::size_t> refs;
  std::string_view items = text.substr(pos + 1, close - pos - 1);
  std::size_t at = 0;
  for (;;) {
    at = SkipWhite(items, at);
    if (at >= items.size()) break;
    const auto number = NumberAt(items, at);
    if (!number || !NumberAt(items, at)) return std::nullopt;
    at = SkipWhite(items, at);
    if (at >= items.size() || items[at] != 'R') return std::nullopt;
    ++at;
    refs.push_back(*number);
  }
  return refs;
}

// bytes is a view, so the buffer given to ReadPdf must outlive this; offsets holds only the
// entries marked in use.
struct PdfFile {
  std::string_view bytes;
  std::map<std::size_t, std::size_t> offsets;  // object number -> offset
  std::size_t size = 0;                        // the trailer's /Size
  std::size_t root = 0;
  std::optional<std::size_t> info;
  // Offset of the "xref" keyword, written back as /Prev in the update's trailer.
  std::size_t xref = 0;

  // The text between "N 0 obj" and "endobj".
  std::optional<std::string_view> Object(std::size_t number) const {
    const auto it = offsets.find(number);
    if (it == offsets.end() || it->second >= bytes.size()) return std::nullopt;
    // Both searches run forward from the recorded offset, so the first "obj" and "endobj" after it
    // bound the body; the view begins just after "obj".
    const std::size_t begin = bytes.find("obj", it->second);
    const std::size_t end = bytes.find("endobj", it->second);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
      return std::nullopt;
    }
    return bytes.substr(begin + 3, end - begin - 3);
  }
};

// Reads the classic cross-reference table the last "startxref" points at.
std::optional<PdfFile> ReadPdf(std::string_view bytes) {
  PdfFile pdf;
  pdf.bytes = bytes;
  std::size_t pos = bytes.rfind("startxref");
  if (pos == std::string_view::npos) return std::nullopt;
  // Skips the nine letters of "startxref" to reach the offset that follows.
  pos += 9;
  const auto xref = NumberAt(bytes, pos);
  if (!xref || *xref >= bytes.size() || bytes.substr(*xref, 4) != "xref") return std::nullopt;
  pdf.xref = *xref;
  pos = *xref + 4;
  // Each subsection is a first number and a count, then count entries of offset, generation and
  // type letter; "0 3" followed by three entries covers objects 0 to 2, and only 'n' entries are
  // recorded.
  for (;;) {
    pos = SkipWhite(bytes, pos);
    if (bytes.substr(pos, 7) == "trailer") break;
    const auto first = NumberAt(bytes, pos);
    const auto count = first ? NumberAt(bytes, pos) : std::nullopt;
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
      const auto offset = NumberAt(bytes, pos);
      const auto generation = offset ? NumberAt(bytes, pos) : std::nullopt;
      pos = SkipWhite(bytes, pos);
      if (!generation || pos >= bytes.size()) return std::nullopt;
      if (bytes[pos] == 'n') pdf.offsets[*first + i] = *offset;
      // Steps past the type letter; the entry's line end is skipped as white space by the next
      // read.
      ++pos;
    }
  }
  // Sections reached through an older /Prev are not followed, so offsets holds only the last
  // section's entries.
  const std::size_t end = bytes.find(">>", pos);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view trailer = bytes.substr(pos, end - pos);
  std::size_t at = trailer.find("/Size");
  if (at == std::string_view::npos) return std::nullopt;
  at += 5;
  const auto size = NumberAt(trailer, at);
  const auto root = RefAfter(trailer, "/Root");
  if (!size || !root) return std::nullopt;
  pdf.size = *size;
  pdf.root = *root;
  pdf.info = RefAfter(trailer, "/Info");
  return pdf;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A PDF text string: UTF-16BE with a byte-order mark, written in hex.
std::string TextString(std::string_view utf8) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  // Appends one 16-bit unit as four hex digits, most significant first.
  const auto unit = [&](unsigned u) {
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 0xF]);
  };
  // The lead byte selects the sequence length. "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9, which
  // is written as 00E9. U+20B9F becomes 0x10B9F after subtracting 0x10000, then the surrogate pair
  // D842 DF9F.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    std::size_t n = 1;
    if (c >= 0xF0 && i + 3 < utf8.size() + 0) {
      n = 4;
      code = c & 0x07;
    } else if (c >= 0xE0) {
      n = 3;
      code = c & 0x0F;
    } else if (c >= 0xC0) {
      n = 2;
      code = c & 0x1F;
    }
    // A sequence cut short at the end of the input ends the string there instead of reading past
    // it.
    if (i + n > utf8.size()) break;
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(0xD800 + (code >> 10));
      unit(0xDC00 + (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out + ">";
}

std::string Ref(std::size_t number) { return std::to_string(number) + " 0 R"; }

// The dictionary of an object's text, without its closing ">>".
std::optional<std::string> OpenDict(std::string_view object) {
  // Spans from the first "<<" to the last ">>", so nested dictionaries stay inside; callers append
  // keys and close with ">>" themselves.
  const std::size_t open = object.find("<<");
  const std::size_t close = object.rfind(">>");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  return std::string(object.substr(open, close - open));
}

}  // namespace

// Returns nullopt rather than a partial update. This happens when the catalog, page tree, a page
// or an annotation array cannot be read, when a destination names a sheet beyond /Kids, or when
// the catalog already has /Outlines or /Dests.
std::optional<std::string> NavigationUpdate(std::string_view bytes,
                                            const std::vector<PdfDestination>& destinations,
                                            const std::vector<PdfLink>& links) {
  const std::optional<PdfFile> pdf = ReadPdf(bytes);
  if (!pdf || destinations.empty()) return std::nullopt;
  const auto catalogObject = pdf->Object(pdf->root);
  if (!catalogObject) return std::nullopt;
  const auto pagesRef = RefAfter(*catalogObject, "/Pages");
  const auto pagesObject = pagesRef ? pdf->Object(*pagesRef) : std::nullopt;
  if (!pagesObject) return std::nullopt;
  const std::size_t kids = pagesObject->find("/Kids");
  // The root page node's /Kids are taken as the sheets in order, so sheet i is the i-th kid.
  const auto sheets =
      kids == std::string_view::npos ? std::nullopt : RefArray(*pagesObject, kids + 5);
  if (!sheets || sheets->empty()) return std::nullopt;
  // Every destination must be valid because each one gets an outline item; bad links are instead
  // dropped one by one below.
  for (const auto& d : destinations) {
    if (d.sheet >= sheets->size()) return std::nullopt;
  }

  std::map<std::size_t, std::string> objects;  // number -> text between "obj" and "endobj"
  // New numbers start at the old /Size: the destination dictionary, the outline root, one item per
  // destination, then one per kept link. With /Size 20 and 3 destinations: dests 20, outlines 21,
  // items 22 to 24, links from 25.
  std::size_t next = pdf->size;
  const std::size_t dests = next++;
  const std::size_t outlines = next++;
  const std::size_t firstItem = next;
  next += destinations.size();

  std::string destsText = "<<\n";
  // Each entry is /pI [page /XYZ null top null]; the nulls keep the viewer's current left position
  // and zoom.
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    const auto& d = destinations[i];
    destsText += "/p" + std::to_string(i) + " [" + Ref((*sheets)[d.sheet]) + " /XYZ null " +
                 Number(d.top) + " null]\n";
  }
  objects[dests] = destsText + ">>";
  objects[outlines] = "<<\n/Type /Outlines\n/First " + Ref(firstItem) + "\n/Last " +
                      Ref(firstItem + destinations.size() - 1) + "\n/Count " +
                      std::to_string(destinations.size()) + "\n>>";
  // The items form a doubly linked list under the outline root: the first has no /Prev and the
  // last no /Next.
  for (std::size_t i = 0; i < destinations.size(); ++i) {
    std::string item = "<<\n/Title " + TextString(destinations[i].title) + "\n/Parent " +
                       Ref(outlines) + "\n/Dest /p" + std::to_string(i) + "\n";
    if (i > 0) item += "/Prev " + Ref(firstItem + i - 1) + "\n";
    if (i + 1 < destinations.size()) item += "/Next " + Ref(firstItem + i + 1) + "\n";
    objects[firstItem + i] = item + ">>";
  }

  std::map<std::size_t, std::vector<std::size_t>> annots;  // sheet -> new link objects
  for (const auto& link : links) {
    // A link on a missing sheet or to a missing destination is skipped without using up an object
    // number.
    if (link.sheet >= sheets->size() || link.target >= destinations.size()) continue;
    const std::size_t number = next++;
    objects[number] = "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + Number(link.left) + " " +
                      Number(link.bottom) + " " + Number(link.right) + " " + Number(link.top) +
                      "]\n/Border [0 0 0]\n/Dest /p" + std::to_string(link.target) + "\n>>";
    annots[link.sheet].push_back(number);
  }
  // Each page that gets links is rewritten once, with one inline /Annots array holding the old
  // entries followed by the new ones.
  for (const auto& [sheet, numbers] : annots) {
    const std::size_t page = (*sheets)[sheet];
    const auto object = pdf->Object(page);
    auto dict = object ? OpenDict(*object) : std::nullopt;
    if (!dict) return std::nullopt;
    // The writer's own links (web addresses) stay beside the new ones.
    std::vector<std::size_t> all;
    if (const std::size_t at = dict->find("/Annots"); at != std::string::npos) {
      std::size_t end = at + 7;
      std::optional<std::vector<std::size_t>> old;
      // /Annots may be a reference to an array object or an inline array; for a reference the
      // removed span ends at its 'R', for an inline array at its "]".
      if (const auto ref = RefAfter(std::string_view(*dict).substr(at), "/Annots")) {
        const auto array = pdf->Object(*ref);
        old = array ? RefArray(*array, 0) : std::nullopt;
        end = dict->find('R', at) + 1;
      } else {
        old = RefArray(*dict, end);
        end = dict->find(']', at) + 1;
      }
      if (!old) return std::nullopt;
      all = *old;
      dict->erase(at, end - at);
    }
    all.insert(all.end(), numbers.begin(), numbers.end());
    std::string list;
    for (const std::size_t n : all) list += Ref(n) + " ";
    objects[page] = *dict + "/Annots [" + list + "]\n>>";
  }
  // Text copied or searched in the PDF names ideographs, not radicals.
  for (std::size_t at = bytes.find("/ToUnicode"); at != std::string_view::npos;
       at = bytes.find("/ToUnicode", at + 1)) {
    // Every /ToUnicode reference in the file is visited; objects already in the map or unreadable
    // are left alone, so a stream fixed once is not processed again.
    const auto ref = RefAfter(bytes.substr(at), "/ToUnicode");
    if (!ref || objects.count(*ref)) continue;
    const auto object = pdf->Object(*ref);
    if (!object) continue;
    if (auto fixed = MapRadicalsToIdeographs(*object)) objects[*ref] = std::move(*fixed);
  }
  // A catalog that already has /Outlines or /Dests is refused rather than overwritten.
  auto catalog = OpenDict(*catalogObject);
  if (!catalog || catalog->find("/Outlines") != std::string::npos ||
      catalog->find("/Dests") != std::string::npos) {
    return std::nullopt;
  }
  objects[pdf->root] = *catalog + "/Dests " + Ref(dests) + "\n/Outlines " + Ref(outlines) +
                       "\n/PageMode /UseOutlines\n>>";

  // The leading newline keeps the first object off the original last line; each offset is the
  // original length plus the update so far, so 1000 original bytes put the first object at 1001.
  std::string update = "\n";
  std::map<std::size_t, std::size_t> offsets;
  for (const auto& [number, text] : objects) {
    offsets[number] = bytes.size() + update.size();
    update += std::to_string(number) + " 0 obj" + (text.starts_with('\n') ? "" : "\n") + text +
              (text.ends_with('\n') ? "" : "\n") + "endobj\n";
  }
  const std::size_t xref = bytes.size() + update.size();
  update += "xref\n";
  // Numbers are not contiguous, so each object gets its own "N 1" subsection with a 20-byte entry
  // whose generation 00000 matches "N 0 obj".
  for (const auto& [number, offset] : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%zu 1\n%010zu 00000 n \n", number, offset);
    update += entry;
  }
  // /Size is one past the highest number handed out; /Prev leads back to the original section so
  // unchanged objects still resolve.
  update += "trailer\n<<\n/Size " + std::to_string(next) + "\n/Root " + Ref(pdf->root) + "\n";
  if (pdf->info) update += "/Info " + Ref(*pdf->info) + "\n";
  update += "/Prev " + std::to_string(pdf->xref) + "\n>>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
  return update;
}

}  // namespace brisca::publish
