#include "publish/site_names.h"

namespace brisca::publish {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Only bytes that stay the same in any case pass as they are; "_" introduces
// an escape, so the encoding can be read back and two identifiers never give
// one name.
void AppendEncoded(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      out.push_back(ch);
    } else {
      out.push_back('_');
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 0x0F]);
    }
  }
}

}  // namespace

std::string PageFileName(std::string_view pageId) {
  if (pageId.empty()) return std::string(kContentsFile);
  std::string name = "p-";
  AppendEncoded(name, pageId);
  name.append(".html");
  return name;
}

std::string BookFolderName(std::string_view cp932Name) {
  std::string name = "b-";
  AppendEncoded(name, cp932Name);
  return name;
}

}  // namespace brisca::publish
