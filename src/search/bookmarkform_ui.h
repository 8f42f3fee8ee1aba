#pragma once

#include <optional>
#include <string>

#include "platform/colours.h"
#include "platform/listrows_ui.h"
#include "search/bookmarks.h"

struct ProgramWindows;

// Bookmark window: the bookmarks of the open book, listed by page, with its
// menu "Segnalibri".
class TbookmarkForm : public PageListWindow {
public:
    TbookmarkForm(wxWindow* parent, ProgramWindows& windows);

    // The bookmarks of the book opened last, and their file.
    bookmarks::TbkmRecordList bkmRecordList;
    std::string bkmfile;
    int selectBookmark = -1;  // the bookmark chosen, when the window ends with OK

    // Replaces the list by the book's file (an error message for a file
    // that is no bookmark file) and rebuilds the rows.
    void loadbookmarkfile(const std::string& fd);
    // Writes the list to the book's file when it differs from what the file
    // held (a list never used on a book without a file writes none, so that
    // a book on a read-only medium closes without an error); throws
    // fileio::FileError.
    void freebookmark();
    // Empties the list and its file.
    void eraseBookmarks();
    void addRecord(const std::u16string& tit, int spidx, int off, int pg);
    // Sorts the list by page and rebuilds every row.
    void refreshBookmarkList();
    // Empties the list and its rows.
    void clearBookmarks();

    // Shows the window modally, coloured by the scheme; true when the user
    // chose a bookmark (selectBookmark).
    bool ShowModal(ColourScheme colorScheme);

private:
    void Modifica1Click();
    void Elimina1Click();
    void Eliminatutti1Click();

    ProgramWindows& windows_;
    // What the file holds, as this list would write it; none without a file.
    std::optional<std::string> stored_;
};
