// The reader's highlights in the reading window, through its menu and keys:
// made from a selection typed with Shift and the arrows, shown in their
// colour, kept in place through a change of the font size, hidden and shown
// (the choice kept in the settings), followed from the caret with the
// window's jump, listed, changed, deleted and gone to, found again when a
// chapter changed; the focus back in the book after each; and the export of
// a book's annotations from the library window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/menuitem.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "answermessages.h"
#include "platform/desktop_ui.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "readingwindow.h"
#include "search/bookmarks.h"
#include "search/highlightcommands_ui.h"
#include "search/highlighteditform_ui.h"
#include "search/highlightform_ui.h"
#include "search/highlights.h"
#include "search/notes.h"
#include "shell/settings.h"
#include "viewer/pagination.h"

namespace fs = std::filesystem;
using highlights::Colour;

namespace {

class Highlights : public gui::ReadingWindowTest {
protected:
    // Lands on the paragraph with this id and selects its first n
    // characters with Shift+Right, as a reader does.
    static void select(TShowBookForm& form, const std::string& id, int n) {
        ASSERT_TRUE(form.EmbeddedWB1->landOnId(id));
        for (int i = 0; i < n; ++i) gui::pressKey(form.EmbeddedWB1, WXK_RIGHT, wxMOD_SHIFT);
        ASSERT_TRUE(gui::waitFor([&] { return script(form, "String(getSelection()).length") == std::to_string(n); }))
            << script(form, "String(getSelection())");
    }

    // "Evidenzia" from the menu on the selection, in this colour, with this
    // note. The dialog opens on the colour chosen last, Giallo at first; the
    // reader is then back in the book.
    void highlight(TShowBookForm& form, Colour colour, const wxString& note) {
        ThighlightEditForm& dialog = *windows_->highlightEditForm;
        wxRadioButton* offered = dialog.RadioButtons[static_cast<size_t>(offered_)];
        inWindow(form, dialog, wxS("Segnalibri"), wxS("Evidenzia"), offered, [&] {
            EXPECT_TRUE(offered->GetValue());
            EXPECT_EQ(dialog.GetTitle(), wxS("Evidenzia"));
            EXPECT_EQ(dialog.Memo1->GetValue(), wxString());
            dialog.RadioButtons[static_cast<size_t>(colour)]->SetValue(true);
            dialog.Memo1->WriteText(note);
            gui::click(dialog.Button1);
        });
        offered_ = colour;
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));
    }
    static void menu(TShowBookForm& form, const char* item) {
        gui::menuCommand(form, wxS("Segnalibri"), wxString::FromUTF8(item));
    }
    static HighlightCommands& commands(TShowBookForm& form) { return *form.highlights; }

    // A list of texts the page gives as a JSON array.
    static std::vector<std::string> texts(TShowBookForm& form, const std::string& js) {
        std::vector<std::string> out;
        if (const std::optional<json::Value> list = json::parse(script(form, js)))
            for (const json::Value& m : list->items) out.push_back(m.string);
        return out;
    }
    // The marks of the chapter shown: the book's text in it|colour|
    // background|text colour|id of the element they are in, each.
    static std::vector<std::string> marks(TShowBookForm& form) {
        return texts(form, "JSON.stringify(Array.from(document.querySelectorAll('mark[data-ravelund-highlight]'),"
                           " function (m) { var s = getComputedStyle(m); return [Array.from(m.childNodes).filter("
                           "function (n) { return n.nodeType === 3; }).map(function (n) { return n.data; }).join(''),"
                           " m.getAttribute('data-ravelund-highlight'), s.backgroundColor, s.color,"
                           " m.parentElement.id].join('|'); }))");
    }
    // The words only the screen reader meets, where they are seen at all:
    // text|font size|whether the caret can reach them.
    static std::vector<std::string> spoken(TShowBookForm& form) {
        return texts(form, "JSON.stringify(Array.from(document.querySelectorAll('[data-ravelund-spoken]'),"
                           " function (w) { var s = getComputedStyle(w); return [w.textContent, s.fontSize,"
                           " s.webkitUserSelect].join('|'); }))");
    }

    // The rows of the highlights window: text|colour|note|page.
    static std::vector<std::string> highlightRows(wxDataViewListCtrl* list) {
        std::vector<std::string> out;
        for (unsigned r = 0; r < list->GetItemCount(); ++r) {
            std::string row;
            for (unsigned c = 0; c < 4; ++c) row += (c ? "|" : "") + list->GetTextValue(r, c).utf8_string();
            out.push_back(row);
        }
        return out;
    }

    highlights::THighlightList stored() const {
        highlights::THighlightList list;
        EXPECT_TRUE(highlights::readHighlightFile(highlights::highlightFilePath(bookFolder().string()), list));
        return list;
    }

    static void showChapter(TShowBookForm& form, int n) {
        form.openIndexEntry(n - 1);
        ASSERT_TRUE(gui::waitFor([&] { return showsChapter(form, n) && pageHasFocus(form); }));
    }

    Colour offered_ = Colour::Giallo;
};

const std::string kYellowWhite = "rgb(255, 238, 88)|rgb(0, 0, 0)";
const std::string kGreenWhite = "rgb(165, 214, 167)|rgb(0, 0, 0)";
const std::string kGreenBlack = "rgb(27, 94, 32)|rgb(255, 255, 255)";

}  // namespace

TEST_F(Highlights, ASelectionHighlightedKeepsItsTextThroughAFontChangeAndIsHiddenAndShownAgain) {
    installBook(longBook(1, 20));
    gui::AnswerMessages messages;
    const std::string settingsFile = settingsFilePath(documentsFolder());
    const auto shownInSettings = [&] { return IniFile(settingsFile).ReadInteger(kSettingsSection, kShowHighlightsKey, -1); };
    const std::string caret = "getSelection().anchorNode.parentElement.id + ':' + getSelection().anchorOffset";
    std::vector<std::string> both;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        EXPECT_TRUE(form.Mostraleevidenziazioni1->IsChecked());
        // Without a selection: told, no dialog, the reader back in the book.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p2"));
        menu(form, "Evidenzia");
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Seleziona prima il testo da evidenziare."));
        EXPECT_EQ(messages.seen[0].caption, wxS("Attenzione"));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 2 del capitolo 1."); })) << landingText(form);
        EXPECT_TRUE(marks(form).empty());

        select(form, "p2", 11);
        highlight(form, Colour::Verde, wxS("Da rileggere"));
        EXPECT_EQ(marks(form), (std::vector<std::string>{"Paragrafo 2|1|" + kGreenWhite + "|p2"}));
        // The screen reader reads the line with where the highlight begins
        // and ends; the eye and the caret meet none of it.
        EXPECT_EQ(spoken(form), (std::vector<std::string>{"inizio evidenziazione verde, |0px|none",
                                                          ", fine evidenziazione verde|0px|none"}));
        EXPECT_EQ(script(form, "var p = document.getElementById('p2').cloneNode(true);"
                               " var m = p.querySelector('#hitlink'); if (m) m.remove(); p.textContent"),
                  "inizio evidenziazione verde, Paragrafo 2, fine evidenziazione verde del capitolo 1.");
        // Back in the book on the line of the highlight.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 2 del capitolo 1."); })) << landingText(form);
        const highlights::THighlightList onDisk = stored();
        ASSERT_EQ(onDisk.Count(), 1);
        EXPECT_EQ(onDisk.Get(0).text, u"Paragrafo 2");
        EXPECT_EQ(onDisk.Get(0).colour, Colour::Verde);
        EXPECT_EQ(onDisk.Get(0).note, u"Da rileggere");
        EXPECT_EQ(onDisk.Get(0).spIndex, 0);

        // A selection across two paragraphs, begun mid-word: a mark in each.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p4"));
        script(form, "var r = document.createRange(); r.setStart(document.getElementById('p4').firstChild, 12);"
                     " r.setEnd(document.getElementById('p5').firstChild, 11);"
                     " getSelection().removeAllRanges(); getSelection().addRange(r); 1");
        highlight(form, Colour::Giallo, wxString());
        both = {"Paragrafo 2|1|" + kGreenWhite + "|p2", "del capitolo 1.|0|" + kYellowWhite + "|p4",
                "Paragrafo 5|0|" + kYellowWhite + "|p5"};
        EXPECT_EQ(marks(form), both);

        // A larger font lays the chapter out anew: the same words marked.
        windows_->settings.zoom = 150;
        gui::menuCommand(form, wxS("Leggi"), wxS("Aumenta font"));
        ASSERT_TRUE(ready(form));
        EXPECT_EQ(marks(form), both);
        // So does the black page, each colour in its own look there.
        form.EmbeddedWB1->setReaderStyle({160, ColourScheme::Black});
        EXPECT_TRUE(gui::waitFor([&] { return marks(form).front() == "Paragrafo 2|1|" + kGreenBlack + "|p2"; }))
            << marks(form).front();
        form.EmbeddedWB1->setReaderStyle({160, ColourScheme::White});

        // Hidden with the menu's key: no mark, the caret where it was, the
        // choice kept in the settings file.
        form.EmbeddedWB1->landOnId("p3");
        gui::pressKey(form.EmbeddedWB1, WXK_RIGHT);
        ASSERT_TRUE(gui::waitFor([&] { return script(form, caret) == "p3:1"; })) << script(form, caret);
        gui::pressKey(form.EmbeddedWB1, 'E', wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_TRUE(gui::waitFor([&] { return marks(form).empty(); }));
        EXPECT_FALSE(form.Mostraleevidenziazioni1->IsChecked());
        EXPECT_EQ(shownInSettings(), 0);
        EXPECT_EQ(script(form, caret), "p3:1");
        EXPECT_TRUE(pageHasFocus(form));
        EXPECT_EQ(stored().Count(), 2);
        windows_->settings.zoom = 100;
    });
    // Opened again, hidden as left; shown again where they were.
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        EXPECT_FALSE(form.Mostraleevidenziazioni1->IsChecked());
        EXPECT_TRUE(marks(form).empty());
        form.EmbeddedWB1->landOnId("p3");
        gui::pressKey(form.EmbeddedWB1, WXK_RIGHT);
        ASSERT_TRUE(gui::waitFor([&] { return script(form, caret) == "p3:1"; })) << script(form, caret);
        gui::pressKey(form.EmbeddedWB1, 'E', wxMOD_CONTROL | wxMOD_SHIFT);
        EXPECT_TRUE(gui::waitFor([&] { return marks(form) == both; })) << marks(form).size();
        EXPECT_TRUE(form.Mostraleevidenziazioni1->IsChecked());
        EXPECT_EQ(shownInSettings(), 1);
        EXPECT_EQ(script(form, caret), "p3:1");
        EXPECT_TRUE(pageHasFocus(form));
        EXPECT_EQ(messages.seen.size(), 1u);
    });
}

TEST_F(Highlights, NextAndPreviousGoFromTheCaretThroughTheBookAndSpeakTheHighlightsLine) {
    installBook(longBook(2, 20));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        menu(form, "Evidenziazione successiva");
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].text, wxS("Il libro non ha evidenziazioni."));
        EXPECT_TRUE(gui::waitFor([&] { return pageHasFocus(form); }));

        // "3 di" in the middle of the line "Riga 3 di Capitolo 1.",
        // "Paragrafo 5" at the start of its line; "7" in the next chapter.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p5"));
        script(form, "var p = document.querySelectorAll('p')[8]; var r = document.createRange();"
                     " r.setStart(p.firstChild, 5); r.setEnd(p.firstChild, 9); getSelection().removeAllRanges();"
                     " getSelection().addRange(r); 1");
        ASSERT_EQ(script(form, "String(getSelection())"), "3 di");
        highlight(form, Colour::Rosa, wxString());
        select(form, "p5", 11);
        highlight(form, Colour::Azzurro, wxString());
        showChapter(form, 2);
        script(form, "var p = document.querySelectorAll('p')[12]; var r = document.createRange();"
                     " r.setStart(p.firstChild, 5); r.setEnd(p.firstChild, 6); getSelection().removeAllRanges();"
                     " getSelection().addRange(r); 1");
        highlight(form, Colour::Giallo, wxString());
        showChapter(form, 1);

        // From the chapter's first line: each lands on the line that holds
        // the highlight, the caret on its first character.
        const highlights::THighlightList& list = commands(form).book().list();
        const auto caretIn = [&]() { return form.EmbeddedWB1->caretInText(); };
        menu(form, "Evidenziazione successiva");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 5 del capitolo 1."); })) << landingText(form);
        EXPECT_EQ(caretIn(), list.Get(0).textStart);
        menu(form, "Evidenziazione successiva");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Riga 3 di Capitolo 1."); })) << landingText(form);
        EXPECT_EQ(caretIn(), list.Get(1).textStart);
        menu(form, "Evidenziazione precedente");
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 5 del capitolo 1."); })) << landingText(form);
        menu(form, "Evidenziazione precedente");
        ASSERT_EQ(messages.seen.size(), 2u);
        EXPECT_EQ(messages.seen[1].text, wxS("Nessuna evidenziazione prima di questo punto."));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 5 del capitolo 1."); })) << landingText(form);

        // Beyond the chapter: the usual jump, which "Torna indietro" comes
        // back from.
        ASSERT_TRUE(form.EmbeddedWB1->landOnElement(16));
        const std::string from = landingText(form);
        ASSERT_EQ(from, "Riga 10 di Capitolo 1.");
        menu(form, "Evidenziazione successiva");
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Riga 7 di Capitolo 2."); }))
            << landingText(form);
        EXPECT_EQ(caretIn(), list.Get(2).textStart);
        gui::menuCommand(form, wxS("Leggi"), wxS("Torna indietro"));
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && landedOn(form, from); })) << landingText(form);
        menu(form, "Evidenziazione successiva");
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 2) && landedOn(form, "Riga 7 di Capitolo 2."); }))
            << landingText(form);
        menu(form, "Evidenziazione successiva");
        ASSERT_EQ(messages.seen.size(), 3u);
        EXPECT_EQ(messages.seen[2].text, wxS("Nessuna evidenziazione dopo questo punto."));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Riga 7 di Capitolo 2."); })) << landingText(form);
        menu(form, "Evidenziazione precedente");
        EXPECT_TRUE(gui::waitFor([&] { return showsChapter(form, 1) && landedOn(form, "Riga 3 di Capitolo 1."); }))
            << landingText(form);
        EXPECT_EQ(caretIn(), list.Get(1).textStart);
    });
}

TEST_F(Highlights, TheListShowsTextColourNoteAndPageAndChangesDeletesAndGoes) {
    installBook(longBook(1, 60));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        select(form, "p1", 11);
        highlight(form, Colour::Verde, wxS("Prima\nnota"));
        ASSERT_TRUE(form.EmbeddedWB1->landOnElement(60));
        const std::string lastLine = landingText(form);
        script(form, "var r = document.createRange(); var t = getSelection().anchorNode;"
                     " r.setStart(t, 0); r.setEnd(t, 7); getSelection().removeAllRanges(); getSelection().addRange(r); 1");
        const std::string last = script(form, "String(getSelection())");
        highlight(form, Colour::Rosa, wxString());
        const std::optional<int> lastPage =
            pagination::elementPage(form.pages.MyChapterList, 0, stored().Get(1).measuredElement, form.pageHeight());
        ASSERT_TRUE(lastPage);
        EXPECT_GT(*lastPage, 1);

        // Read from the chapter's start, where "Torna indietro" comes back to.
        ASSERT_TRUE(form.EmbeddedWB1->landOnId("p3"));
        ThighlightForm& window = *windows_->highlightForm;
        inWindow(form, window, wxS("Segnalibri"), wxS("Apri evidenziazioni"), window.ListView1, [&] {
            EXPECT_EQ(window.GetTitle(), wxS("Evidenziazioni"));
            const char* titles[] = {"Testo", "Colore", "Nota", "Pagina"};
            for (unsigned c = 0; c < 4; ++c)
                EXPECT_EQ(window.ListView1->GetColumn(c)->GetTitle().utf8_string(), titles[c]);
            EXPECT_EQ(highlightRows(window.ListView1),
                      (std::vector<std::string>{"Paragrafo 1|Verde|Prima nota|1",
                                                last + "|Rosa||" + std::to_string(*lastPage)}));
            EXPECT_EQ(selectedRow(window.ListView1), 0);

            // F2: the dialog holds the colour and the note; the row the new ones.
            ThighlightEditForm& edit = *windows_->highlightEditForm;
            bool edited = false;
            auto onShow = [&](wxShowEvent& e) {
                e.Skip();
                if (!e.IsShown()) return;
                edit.CallAfter([&] {
                    ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(edit.RadioButtons[1]); }));
                    EXPECT_EQ(edit.GetTitle(), wxS("Modifica evidenziazione"));
                    EXPECT_EQ(edit.Memo1->GetValue(), wxS("Prima\nnota"));
                    edit.Memo1->ChangeValue(wxS("Riletta"));
                    // Down to the next colour, as in a list: Azzurro after
                    // Verde; Up from the first goes round to the last.
                    gui::pressKey(edit.RadioButtons[1], WXK_DOWN);
                    ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(edit.RadioButtons[2]); }));
                    EXPECT_TRUE(edit.RadioButtons[2]->GetValue());
                    edit.RadioButtons[0]->SetValue(true);
                    edit.RadioButtons[0]->SetFocus();
                    gui::pressKey(edit.RadioButtons[0], WXK_UP);
                    ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(edit.RadioButtons[3]); }));
                    EXPECT_TRUE(edit.RadioButtons[3]->GetValue());
                    gui::pressKey(edit.RadioButtons[3], WXK_UP);
                    ASSERT_TRUE(gui::waitFor([&] { return gui::hasFocus(edit.RadioButtons[2]); }));
                    // Enter on a colour keeps the choice.
                    gui::pressKey(edit.RadioButtons[2], WXK_RETURN);
                    edited = true;
                });
            };
            edit.Bind(wxEVT_SHOW, onShow);
            gui::pressKey(window.ListView1, WXK_F2);
            EXPECT_TRUE(gui::waitFor([&] { return edited && !edit.IsShown(); }));
            edit.Unbind(wxEVT_SHOW, onShow);
            EXPECT_EQ(highlightRows(window.ListView1)[0], "Paragrafo 1|Azzurro|Riletta|1");
            EXPECT_TRUE(gui::hasFocus(window.ListView1));
            EXPECT_EQ(selectedRow(window.ListView1), 0);

            // Canc: after the question; cancelled, it stays.
            messages.answer = wxID_CANCEL;
            gui::pressKey(window.ListView1, WXK_DELETE);
            EXPECT_TRUE(gui::waitFor([&] { return messages.seen.size() == 1; }));
            EXPECT_EQ(window.ListView1->GetItemCount(), 2u);
            messages.answer = wxID_OK;
            gui::pressKey(window.ListView1, WXK_DELETE);
            EXPECT_TRUE(gui::waitFor([&] { return window.ListView1->GetItemCount() == 1; }));
            EXPECT_EQ(highlightRows(window.ListView1),
                      (std::vector<std::string>{last + "|Rosa||" + std::to_string(*lastPage)}));
            EXPECT_EQ(selectedRow(window.ListView1), 0);
            // Enter goes to the one selected.
            gui::pressKey(window.ListView1, WXK_RETURN);
        });
        ASSERT_EQ(messages.seen.size(), 2u);
        EXPECT_EQ(messages.seen[0].text, wxS("Vuoi cancellare l'evidenziazione?"));
        EXPECT_EQ(messages.seen[0].icon, wxICON_QUESTION);
        const highlights::THighlightList onDisk = stored();
        ASSERT_EQ(onDisk.Count(), 1);
        // On the highlight's line, its first character; the text shows what
        // the list left.
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, lastLine); })) << landingText(form);
        EXPECT_EQ(form.EmbeddedWB1->caretInText(), onDisk.Get(0).textStart);
        EXPECT_EQ(marks(form).size(), 1u);
        EXPECT_EQ(marks(form)[0].substr(0, last.size() + 2), last + "|3");
        gui::menuCommand(form, wxS("Leggi"), wxS("Torna indietro"));
        EXPECT_TRUE(gui::waitFor([&] { return landedOn(form, "Paragrafo 3 del capitolo 1."); })) << landingText(form);
    });
}

TEST_F(Highlights, AChapterThatChangedDropsOnlyTheHighlightsItNoLongerHoldsAndSaysSoOnce) {
    installBook(longBook(1, 10));
    gui::AnswerMessages messages;
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        for (const char* id : {"p1", "p2", "p3"}) {
            select(form, id, 11);
            highlight(form, Colour::Giallo, wxString());
        }
    });
    // The chapter as another edition has it: paragraph 2 reworded, a new
    // paragraph before paragraph 3.
    const fs::path chapter = packageFolder() / "Text" / "cap1.xhtml";
    std::string text = fileio::readWholeFile(chapter);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Paragrafo 2 del", "Capoverso 2 del"},
                                   {"<p id=\"p3\">", "<p>Un paragrafo nuovo.</p>\n<p id=\"p3\">"}}) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    fileio::writeWholeFileAtomic(chapter, text);
    for (int opening = 0; opening < 2; ++opening) {
        // Told as the chapter is shown, before the reader lands in it.
        messages.seen.clear();
        read([&](TShowBookForm& form) {
            ASSERT_TRUE(ready(form));
            if (opening == 0) {
                ASSERT_EQ(messages.seen.size(), 1u);
                EXPECT_EQ(messages.seen[0].text, wxS("1 evidenziazione non si trova pi\u00F9 nel testo."));
            } else {
                EXPECT_TRUE(messages.seen.empty());
            }
            const std::vector<std::string> shown = marks(form);
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].substr(0, 14), "Paragrafo 1|0|");
            EXPECT_EQ(shown[1].substr(0, 14), "Paragrafo 3|0|");
            EXPECT_EQ(shown[1].substr(shown[1].size() - 3), "|p3");
        });
    }
    EXPECT_EQ(stored().Count(), 2);
}

TEST_F(Highlights, TheLibraryExportsABooksAnnotationsToTheFilesTheUserNames) {
    installBook(longBook(2, 20));
    gui::AnswerMessages messages;
    gui::ScopedOverride<decltype(chooseFileToSave)> chooser(chooseFileToSave);
    std::vector<std::string> suggested;
    std::string answer;
    chooseFileToSave = [&](wxWindow*, const wxString& title, const std::string& name) {
        EXPECT_EQ(title, wxS("Esporta annotazioni"));
        suggested.push_back(name);
        return answer;
    };
    startProgram();
    TMainForm& library = *windows_->MainForm;
    library.ListView1->SelectRow(0);
    gui::menuCommand(library, wxS("File"), wxS("Esporta annotazioni"));
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxS("Questo libro non ha segnalibri, note n\u00E9 evidenziazioni da esportare."));
    EXPECT_TRUE(suggested.empty());

    // Read once, with a highlight, a bookmark and a note, its pages counted.
    read([&](TShowBookForm& form) {
        ASSERT_TRUE(ready(form));
        select(form, "p2", 11);
        highlight(form, Colour::Azzurro, wxS("Vedi sopra"));
    });
    bookmarks::TbkmRecordList marks;
    marks.Add({1, 0, 3, u"Capitolo 2"});
    bookmarks::writeBookmarkFile(marks, bookmarks::bookmarkFilePath(packageFolder().string() + "/"));
    notes::TNoteList noteList;
    noteList.Add({0, 0, 0, 0, 1.0, u"Una nota & due"});
    notes::writeNoteFile(noteList, notes::noteFilePath(bookFolder().string()));

    messages.seen.clear();
    const fs::path target = home() / "Appunti";
    answer = (target.string() + ".html");
    library.ListView1->SelectRow(0);
    gui::menuCommand(library, wxS("File"), wxS("Esporta annotazioni"));
    ASSERT_EQ(suggested.size(), 1u);
    EXPECT_EQ(suggested[0], "Libro di prova - annotazioni");
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxS("Annotazioni esportate in \"Appunti.html\" e \"Appunti.txt\"."));
    EXPECT_EQ(messages.seen[0].caption, wxS("Informazione"));
    EXPECT_TRUE(gui::hasFocus(library.ListView1));
    const std::string html = fileio::readWholeFile(target.string() + ".html");
    for (const char* piece : {"<title>Annotazioni: Libro di prova</title>", "<h2>Capitolo 1</h2>",
                              "<h3>Nota, pagina 1</h3>\n<p>Una nota &amp; due</p>",
                              "<h3>Evidenziazione azzurra, pagina 1</h3>\n<blockquote><p><mark class=\"azzurra\">"
                              "Paragrafo 2</mark></p></blockquote>\n<p>Nota: Vedi sopra</p>",
                              "<h2>Capitolo 2</h2>\n<h3>Segnalibro, pagina 3</h3>\n<p>Capitolo 2</p>"})
        EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
    const std::string plain = fileio::readWholeFile(target.string() + ".txt");
    EXPECT_NE(plain.find("\nEvidenziazione azzurra, pagina 1:\nParagrafo 2\nNota: Vedi sopra\n"), std::string::npos)
        << plain;

    // Files already there are replaced only when the reader says so; a
    // folder that cannot be written is told, and nothing is written.
    messages.seen.clear();
    messages.answer = wxID_NO;
    fileio::writeWholeFileAtomic(target.string() + ".txt", "mio");
    gui::menuCommand(library, wxS("File"), wxS("Esporta annotazioni"));
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, wxS("Sostituire i file esistenti \"Appunti.html\" e \"Appunti.txt\"?"));
    EXPECT_EQ(fileio::readWholeFile(target.string() + ".txt"), "mio");
    messages.answer = wxID_OK;
    messages.seen.clear();
    answer = (home() / "manca" / "Appunti").string();
    gui::menuCommand(library, wxS("File"), wxS("Esporta annotazioni"));
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text.substr(0, 41), wxS("Le annotazioni non sono state esportate. "));
    EXPECT_EQ(messages.seen[0].icon, wxICON_WARNING);
    EXPECT_FALSE(fs::exists(home() / "manca"));
    // Cancelled: nothing said.
    messages.seen.clear();
    answer.clear();
    gui::menuCommand(library, wxS("File"), wxS("Esporta annotazioni"));
    EXPECT_TRUE(messages.seen.empty());
}
