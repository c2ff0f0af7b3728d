/*
 * Checks a book name before it becomes a book file. ResolveBookName takes a typed UTF-8 name,
 * requires that it converts to CP932, is not empty and survives the settings and history format,
 * then hands it to ResolveListedBookName. That function checks the name length, file-name validity
 * and path length, and yields the CP932 name with its path. Each refusal shows a warning with the
 * quoted name and returns nullopt.
 */
#include "viewer/book_names.h"

#include "core/book_list.h"
#include "platform/cp932.h"
#include "platform/message_port.h"

namespace brisca {
namespace {

void Refuse(const std::string& text, const std::string& caption) {
  platform::ShowMessage(text, caption, platform::MsgIcon::Warning);
}

std::string Quoted(std::string_view utf8Name) { return "『" + std::string(utf8Name) + "』"; }

// The blanks the settings file trims from both ends of a value.
bool IsSettingsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// Why a name would not come back as written from the book list, or would
// break a history entry ("name,page"); empty when it is fine.
std::string Unlistable(std::string_view name) {
  // front() and back() are read unchecked, so the name must not be empty; ResolveBookName refuses
  // empty names before it gets here.
  if (IsSettingsBlank(name.front()) || IsSettingsBlank(name.back())) {
    return "前後に空白がある";
  }
  if (name.find_first_of("\r\n") != std::string_view::npos) return "改行を含む";
  // For example "\"abc\"" or "'x'" would be refused, while a lone "\"" passes because it has only
  // one character.
  if (name.size() >= 2 && name.front() == name.back() &&
      (name.front() == '"' || name.front() == '\'')) {
    return "引用符で囲まれている";
  }
  if (name.find(',') != std::string_view::npos) return "「,」を含む";
  return {};
}

}  // namespace

std::optional<BookRef> ResolveBookName(std::string_view utf8Name, const std::string& caption) {
  const platform::Conversion cp932 = platform::Utf8ToCp932(utf8Name);
  if (!cp932.ok || utf8Name.empty()) {
    Refuse(
        Quoted(utf8Name) + "はShift-JISで表せない文字を含むか空のため、ブックの名前に使えません。",
        caption);
    return std::nullopt;
  }
  if (const std::string reason = Unlistable(utf8Name); !reason.empty()) {
    Refuse(Quoted(utf8Name) + "は" + reason + "ため、ブックの名前に使えません。", caption);
    return std::nullopt;
  }
  return ResolveListedBookName(cp932.text, caption);
}

std::optional<BookRef> ResolveListedBookName(std::string_view cp932Name,
                                             const std::string& caption) {
  const platform::Conversion utf8 = platform::Cp932ToUtf8(cp932Name);
  if (!utf8.ok || cp932Name.empty()) {
    Refuse(
        Quoted(utf8.text) + "はShift-JISで表せない文字を含むか空のため、ブックの名前に使えません。",
        caption);
    return std::nullopt;
  }
  // The length is counted in UTF-8 bytes, where one CP932 double-byte character can take three.
  if (utf8.text.size() + core::kBookExtension.size() > kMaxFileNameBytes) {
    Refuse(Quoted(utf8.text) + "は名前が長すぎるため、ブックとして扱えません。", caption);
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> path = core::BookPathForName(cp932Name);
  if (!path) {
    Refuse(Quoted(utf8.text) + "はファイル名に使えないため、ブックとして扱えません。", caption);
    return std::nullopt;
  }
  // The limit applies to the byte length of the native path string.
  if (path->native().size() > kMaxPathBytes) {
    Refuse(Quoted(utf8.text) + "はパスが長すぎるため、ブックとして扱えません。", caption);
    return std::nullopt;
  }
  return BookRef{std::string(cp932Name), *path};
}

// When the book list gives no name for the path, the file name is used with the book extension
// stripped, or whole when it has no such extension.
std::string BookNameOfPath(const std::filesystem::path& book) {
  if (std::optional<std::string> name = core::BookNameForPath(book)) return *name;
  const std::string fileName = book.filename().string();
  return std::string(core::StripBookExtension(fileName).value_or(fileName));
}

// A failed conversion is not reported; whatever text it returns is shown.
std::string Cp932ForScreen(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).text; }

}  // namespace brisca
