#pragma once

// The links of a rendered page as a static site carries them. In the viewer
// every link is a command; on the web each becomes an ordinary address:
//   "now::" + id         the page's file, or text when the book lacks the page
//   book + ".txt::" + id  that book's page in its sibling folder when that book
//                         is exported alongside, else text
//   holding "#編集"       no link: a site cannot edit its pages
//   holding "#起動#"      a plain relative link to the file after the marker
//   anything else        as it is (web addresses, pictures, mail)

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisca::publish {

struct LinkResolver {
  // The address of a page of this book; nullopt when the book lacks it.
  std::function<std::optional<std::string>(std::string_view pageId)> page;
  // The address of a page of another book (name and id CP932); nullopt when
  // that book or page is not part of the site.
  std::function<std::optional<std::string>(std::string_view bookName, std::string_view pageId)>
      book;
};

// A link that became text because its target is not in the site.
struct MissingLink {
  std::string book;    // CP932; empty for a page of the same book
  std::string pageId;  // CP932
};

// Rewrites the start and end tags of every anchor in a page fragment (CP932
// bytes; text between tags is copied byte for byte). A link that becomes
// text keeps its label inside <span class="missing">.
std::string RewriteLinks(std::string_view fragment, const LinkResolver& resolver,
                         std::vector<MissingLink>& missing);

// The page (CP932) a published book without a contents page opens on: the
// viewer's no-data notice without its offer to edit the page, which neither
// a website nor a PDF can keep.
std::string MissingContentsFragment();

// A path (CP932, "/" or "\" separated) as a relative address: UTF-8, every
// byte a URL cannot carry as it is percent-encoded; an absolute path becomes
// a file: address.
std::string FileAddress(std::string_view cp932Path);

// Bytes (UTF-8) percent-encoded for a URL path; "/" stays when `keepSlash`.
std::string PercentEncode(std::string_view bytes, bool keepSlash);

}  // namespace brisca::publish
