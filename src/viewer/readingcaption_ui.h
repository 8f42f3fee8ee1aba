// The reading window's caption, which tells the page ("<title> Pagina n di
// m"), written so that the screen reader does not break into reading to
// say it.
//
// A screen reader (Orca) speaks a window's new name as soon as it changes,
// and puts it on the braille display in place of the line read. A page
// turned while the reader reads line by line would cut in between two
// lines; so the window's accessible is not told of such a change. Its name
// is the new caption all the same: the screen reader's command that reads
// the window's title, and every later announcement of the window, say the
// page. A caption changed after a jump (a chapter, a page, a search hit) is
// told as before: there the new page is news.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

namespace viewer {

class HtmlView;

// Sets the window's caption to `caption`, if it differs; quietly while the
// reader moves through the document shown in `view` with the caret.
void showReadingCaption(wxTopLevelWindow& window, const HtmlView& view, const wxString& caption);

}  // namespace viewer
