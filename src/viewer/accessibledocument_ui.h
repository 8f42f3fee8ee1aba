// The accessible document of a web view, built before the document is shown.
//
// WebKit tells the screen reader of every object it adds to an accessible
// tree the screen reader already knows, one event each. When the first
// accessible objects of a page are made only once the page is shown (its
// web process started listening to the screen reader's bus after the load
// began), the whole page is made at once below a known parent, and a chapter
// of 400 paragraphs sends some 800 events: the screen reader handles each
// before the focus of the landing, and speaks it seconds late. Asked for
// while the document is still hidden, the tree is made with its objects
// hidden, and showing the document later adds nothing to it.
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace viewer {

// Asks the web process behind webView, over the accessibility bus, for its
// document and the document's children, then calls done: once the answers
// came, at once when no accessibility bus is there, or after a short
// timeout. done is called exactly once, from the main loop or from here.
void buildAccessibleDocument(GtkWidget* webView, std::function<void()> done);

}  // namespace viewer
