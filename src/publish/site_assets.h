#pragma once

// The style sheet and the keypad script every exported site carries.

#include <string_view>

namespace brisca::publish {

// The viewer's look: its page colours, the text sizes its font steps give,
// and the navigation bar above the page.
std::string_view SiteStyleSheet();

// The viewer's keys in a browser: digits type a page number into a small bar
// and go to that page, "/" the contents, "*" and "-" the previous and next
// page, "+" the text size, the left and right arrows back and forward; and
// the search box over the index script. Everything it drives is an ordinary
// link as well, so the site works without it.
std::string_view SiteScript();

}  // namespace brisca::publish
