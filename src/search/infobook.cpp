#include "search/infobook.h"

namespace infobook {

std::string informationText(int totpage, int curpage) {
    return "Pagine totali del libro : " + std::to_string(totpage) + "\nPagina attuale nel libro : " +
           std::to_string(curpage);
}

}  // namespace infobook
