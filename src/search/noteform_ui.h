#pragma once

#include <string>
#include <vector>

#include "platform/colours.h"
#include "platform/listrows_ui.h"
#include "search/notes.h"

struct ProgramWindows;

// Notes window: the notes of the open book in book order, with their text
// and page, and its menu "Note". Every change is written to the book's file
// at once.
class TnoteForm : public PageListWindow {
public:
    TnoteForm(wxWindow* parent, ProgramWindows& windows);

    // The notes of the book opened last, and their file.
    notes::TNoteList noteList;
    std::string notefile;
    int selectNote = -1;  // the note chosen, when the window ends with OK

    // Replaces the list by the book's file (an error message for a file
    // that is no notes file, which stays as it is until a note is written).
    void loadnotefile(const std::string& fd);
    // Adds a note in its place of the book order and writes the file;
    // throws fileio::FileError.
    void addNote(notes::TNote note);

    // Shows the window modally, coloured by the scheme, with the page of
    // each note (empty where it is not known); true when the user chose a
    // note (selectNote).
    bool ShowModal(ColourScheme colorScheme, std::vector<std::string> pages);

private:
    void Modifica1Click();
    void Elimina1Click();
    void refreshNoteList();
    // The list into the file, once there is something to keep.
    void store();

    ProgramWindows& windows_;
    std::vector<std::string> pages_;
};
