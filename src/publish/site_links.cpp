/*
 * Turns the anchors of rendered CP932 page fragments into web links, and supplies helpers for file
 * addresses and percent-encoding. RewriteLinks scans for "a" start and end tags and reads each
 * start tag's href with FindHref. It then keeps the tag, drops it, replaces its address, or turns
 * the link into text. The choice made at a start tag decides what the next end tag becomes. Book
 * and page links go through the caller's LinkResolver, and targets it cannot find are appended to
 * missing. The marker strings are converted from UTF-8 to CP932 once, on first use, so they can be
 * matched against CP932 bytes.
 */
#include "publish/site_links.h"

#include <cctype>

#include "core/book.h"
#include "core/render.h"
#include "platform/cp932.h"
#include "publish/site_text.h"

namespace brisca::publish {
namespace {

// Only an exact trailing ".txt" is removed.
constexpr std::string_view kBookExtension = ".txt";
constexpr std::string_view kMissingOpen = "<span class=\"missing\">";
constexpr std::string_view kMissingClose = "</span>";

const std::string& EditMarker() {
  static const std::string marker = platform::Utf8ToCp932(core::kEditLinkMarker).text;
  return marker;
}

const std::string& LaunchMarker() {
  static const std::string marker = platform::Utf8ToCp932(core::kLaunchLinkMarker).text;
  return marker;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The match ignores case, and name must be lower case. The tag name must end at the text's end, a
// space, ">" or "/". So "<A href" matches "a" and "<abbr" does not.
bool StartsWithTag(std::string_view text, std::size_t pos, std::string_view name) {
  if (text.size() - pos < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != name[i]) return false;
  }
  const std::size_t after = pos + name.size();
  return after == text.size() || IsSpace(text[after]) || text[after] == '>' || text[after] == '/';
}

// begin and end span the value as written, quotes included, so a replacement can be spliced in
// whole; value holds the text without its quotes.
struct Href {
  std::size_t begin = 0;  // the attribute's value as written, quotes included
  std::size_t end = 0;
  std::string value;
};

// The href attribute of a start tag (the whole tag text).
std::optional<Href> FindHref(std::string_view tag) {
  std::size_t i = 2;  // after "<a"
  while (i < tag.size()) {
    while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/')) ++i;
    const std::size_t nameBegin = i;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/')
      ++i;
    std::string name(tag.substr(nameBegin, i - nameBegin));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    // An attribute without "=" is skipped. When no name byte was read, for example at ">", i steps
    // one byte so the loop cannot stall.
    if (i >= tag.size() || tag[i] != '=') {
      if (name.empty()) ++i;
      continue;
    }
    ++i;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    Href href;
    href.begin = i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i];
      const std::size_t close = tag.find(quote, i + 1);
      // An unclosed quote runs to just before the tag's last byte.
      const std::size_t stop = close == std::string_view::npos ? tag.size() - 1 : close;
      href.value = tag.substr(i + 1, stop - i - 1);
      i = stop + 1;
    } else {
      while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>') ++i;
      href.value = tag.substr(href.begin, i - href.begin);
    }
    href.end = i;
    // Other attributes are parsed and skipped, and the first href wins. For <a class="x"
    // href='now::7'>, the value is now::7 and begin sits on the quote.
    if (name == "href") return href;
  }
  return std::nullopt;
}

// The book name of the part before "::" of a book link: its file name
// without ".txt", whatever folder it names.
std::string BookNameOf(std::string_view bookPart) {
  std::size_t cut = 0;
  // Steps by whole characters, so a double-byte character's second byte that equals "\" is not
  // taken for a separator. "C:\books\旅.txt" gives "旅".
  for (std::size_t i = 0; i < bookPart.size(); i += platform::CharLength(bookPart, i)) {
    if (bookPart[i] == '/' || bookPart[i] == '\\') cut = i + 1;
  }
  std::string_view name = bookPart.substr(cut);
  if (name.ends_with(kBookExtension)) name.remove_suffix(kBookExtension.size());
  return std::string(name);
}

// Keep copies the tag; Unwrap drops both tags and leaves the label; Replace writes a new href;
// Missing wraps the label in a span.
enum class Action { Keep, Unwrap, Replace, Missing };

}  // namespace

std::string MissingContentsFragment() {
  std::string fragment = core::PageHtmlBuilder(0).Finish();
  const std::string& notice = core::NoDataNotice();
  // If the notice is not found, the empty page is returned unchanged.
  if (const std::size_t at = fragment.find(notice); at != std::string::npos) {
    fragment.replace(at, notice.size(), platform::Utf8ToCp932("<p>データがありません").text);
  }
  return fragment;
}

std::string PercentEncode(std::string_view bytes, bool keepSlash) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Letters, digits and "-._~", plus "/" when kept, pass through unchanged. Every other byte
    // becomes "%" and two upper-case hex digits, so a space becomes "%20".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        (keepSlash && c == '/')) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string FileAddress(std::string_view cp932Path) {
  std::string path;
  for (std::size_t i = 0; i < cp932Path.size(); i += platform::CharLength(cp932Path, i)) {
    const std::size_t n = platform::CharLength(cp932Path, i);
    // Only a single-byte "\" becomes "/"; double-byte characters are copied whole.
    if (n == 1 && cp932Path[i] == '\\') {
      path.push_back('/');
    } else {
      path.append(cp932Path.substr(i, n));
    }
  }
  const std::string encoded = PercentEncode(platform::Cp932ToUtf8(path).text, true);
  return !path.empty() && path.front() == '/' ? "file://" + encoded : encoded;
}

std::string RewriteLinks(std::string_view fragment, const LinkResolver& resolver,
                         std::vector<MissingLink>& missing) {
  std::string out;
  out.reserve(fragment.size() + fragment.size() / 8);
  // Whether an anchor is open, and what its end tag becomes.
  bool anchorOpen = false;
  std::string_view pendingClose;
  std::size_t copied = 0;
  for (std::size_t open = fragment.find('<'); open != std::string_view::npos;
       open = fragment.find('<', open + 1)) {
    const bool start = StartsWithTag(fragment, open + 1, "a");
    // An end tag is handled only while an anchor is open; any other "</a>" stays in the copied
    // text.
    const bool end = !start && anchorOpen && fragment.size() > open + 1 &&
                     fragment[open + 1] == '/' && StartsWithTag(fragment, open + 2, "a");
    if (!start && !end) continue;
    const std::size_t close = HtmlTagEnd(fragment, open);
    // A tag that never closes ends the scan, and the rest of the fragment is copied unchanged.
    if (close == std::string_view::npos) break;
    out.append(fragment.substr(copied, open - copied));
    copied = close;
    if (end) {
      out.append(pendingClose);
      anchorOpen = false;
      // The next search resumes at the first byte after this tag.
      open = close - 1;
      continue;
    }
    const std::string_view tag = fragment.substr(open, close - open);
    const std::optional<Href> href = FindHref(tag);
    Action action = Action::Keep;
    std::string address;
    if (href) {
      const std::string& value = href->value;
      // The tests run in order (edit marker, launch marker, book marker, page scheme), and the
      // first match decides.
      if (platform::Contains(value, EditMarker())) {
        action = Action::Unwrap;
      } else if (const std::size_t at = platform::Find(value, LaunchMarker());
                 at != platform::kNpos) {
        action = Action::Replace;
        address = FileAddress(std::string_view(value).substr(at + LaunchMarker().size()));
      } else if (const std::size_t book = platform::Find(value, core::kBookLinkMarker);
                 book != platform::kNpos) {
        const std::size_t split = value.find("::");
        const std::string name = BookNameOf(std::string_view(value).substr(0, split));
        const std::string_view id = std::string_view(value).substr(split + 2);
        // When the resolver has no function set, the link counts as missing.
        if (auto target = resolver.book ? resolver.book(name, id) : std::nullopt) {
          action = Action::Replace;
          address = std::move(*target);
        } else {
          action = Action::Missing;
          missing.push_back({name, std::string(id)});
        }
      } else if (value.starts_with(core::kPageLinkScheme)) {
        const std::string_view id = std::string_view(value).substr(core::kPageLinkScheme.size());
        if (auto target = resolver.page ? resolver.page(id) : std::nullopt) {
          action = Action::Replace;
          address = std::move(*target);
        } else {
          action = Action::Missing;
          missing.push_back({{}, std::string(id)});
        }
      }
    }
    // Every start tag counts as opening an anchor; a nested start tag overwrites the pending end
    // tag.
    anchorOpen = true;
    switch (action) {
      case Action::Keep:
        out.append(tag);
        pendingClose = "</a>";
        break;
      case Action::Unwrap:
        pendingClose = "";
        break;
      case Action::Missing:
        out.append(kMissingOpen);
        pendingClose = kMissingClose;
        break;
      case Action::Replace:
        // Keeps the tag up to the old value and after it, with the new address between quotes.
        out.append(tag.substr(0, href->begin))
            .append("\"")
            .append(address)
            .append("\"")
            .append(tag.substr(href->end));
        pendingClose = "</a>";
        break;
    }
    open = close - 1;
  }
  out.append(fragment.substr(copied));
  // A missing-link span left open at the fragment's end is closed so its markup stays balanced; an
  // open kept anchor is not closed.
  if (anchorOpen && pendingClose == kMissingClose) {
    out.append(kMissingClose);
  }
  return out;
}

}  // namespace brisca::publish
