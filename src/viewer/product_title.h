#pragma once

#include <string>

namespace brisca {

// The product title: window title, tray tooltip, about box and exit question.
inline std::string GetProductTitle() { return "ブリスカ１"; }

}  // namespace brisca
