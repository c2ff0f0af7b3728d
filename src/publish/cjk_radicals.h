#pragma once

// Fonts draw a CJK radical (U+2E80-U+2FDF) and the ideograph it looks like
// (U+76EE for U+2F6C) with one glyph; a PDF writer that names each glyph by
// its lowest character then turns "目次" into "⽬次" for every reader who
// copies or searches the text. These map such characters back.

#include <optional>
#include <string>
#include <string_view>

namespace brisca::publish {

// The unified ideograph a CJK radical stands for; nullopt for any other
// character.
std::optional<char32_t> UnifiedIdeograph(char32_t radical);

// A ToUnicode CMap (as a PDF writer stores it, uncompressed) with every
// radical it maps a glyph to replaced by its ideograph; nullopt when there is
// nothing to replace. The result has the same length as the input.
std::optional<std::string> MapRadicalsToIdeographs(std::string_view cmap);

}  // namespace brisca::publish
