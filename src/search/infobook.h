// The text of the book information window.
#pragma once

#include <string>

namespace infobook {

// Two lines: "Pagine totali del libro : " and the page count, then
// "Pagina attuale nel libro : " and the current page.
std::string informationText(int totpage, int curpage);

}  // namespace infobook
