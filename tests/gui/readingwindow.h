// Base of the tests that read a book: installs a book in the library and
// runs a test body inside the reading window's modal loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dataview.h>
#include <wx/toplevel.h>

#include "books.h"
#include "harness.h"
#include "platform/listrows_ui.h"
#include "platform/textconv.h"
#include "shell/catalogue.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"
#include "viewer/htmlview_ui.h"
#include "viewer/showbookform_ui.h"

namespace gui {

class ReadingWindowTest : public GuiTest {
protected:
    std::filesystem::path bookFolder() const { return libraryFolder() / "Libro.epub"; }
    std::filesystem::path packageFolder() const { return bookFolder() / "OEBPS"; }

    // A book of chapters several pages long: "Riga 0 di Capitolo 1" ...
    static fixture::Book longBook(int chapters, int lines = 60) {
        fixture::Book book = fixture::sampleBook(chapters);
        for (auto& c : book.chapters)
            for (int i = 0; i < lines; ++i) c.body += "<p>Riga " + std::to_string(i) + " di " + c.label + ".</p>\n";
        return book;
    }

    void installBook(const fixture::Book& book) {
        fixture::writeTree(bookFolder(), fixture::epubFiles(book));
        TlibRecordList list;
        auto r = std::make_unique<TlibRecord>();
        r->Title = text::utf8ToUtf16(book.title);
        r->Folder = text::utf8ToUtf16(bookFolder().string());
        list.Add(std::move(r));
        saveLibraryFile(list, (libraryFolder() / "library.bin").string());
    }

    // Opens the book from the library and runs body inside the reading
    // window's modal loop, then leaves the book as the user would.
    void read(const std::function<void(TShowBookForm&)>& body) {
        if (!windows_) startProgram();
        TShowBookForm& form = *windows_->ShowBookForm;
        bool done = false;
        auto onShow = [&](wxShowEvent& e) {
            e.Skip();
            if (!e.IsShown()) return;
            form.CallAfter([&] {
                body(form);
                if (form.IsShown()) form.Close();
                done = true;
            });
        };
        form.Bind(wxEVT_SHOW, onShow);
        windows_->MainForm->ListView1->SelectRow(0);
        windows_->MainForm->openBook(bookFolder().string());
        form.Unbind(wxEVT_SHOW, onShow);
        EXPECT_TRUE(done);
    }

    // Runs an item of the reading window's menu that shows `window` modally;
    // act runs inside its modal loop once it is on screen, with the focus in
    // `focused` when one is given, and must close it.
    static void inWindow(TShowBookForm& form, wxTopLevelWindow& window, const wxString& menuName,
                         const wxString& item, wxWindow* focused, const std::function<void()>& act) {
        bool acted = false;
        window.CallAfter([&] {
            ASSERT_TRUE(gui::waitFor([&] { return window.IsShownOnScreen() && (!focused || gui::hasFocus(focused)); }));
            acted = true;
            act();
        });
        gui::menuCommand(form, menuName, item);
        EXPECT_TRUE(acted);
        EXPECT_FALSE(window.IsShown());
        // What the window manager does when the window closes.
        form.Raise();
    }

    static std::string script(TShowBookForm& form, const std::string& js) {
        return form.EmbeddedWB1->runScript(js).value_or("");
    }
    // The height the document shown is laid out at, in pixels: a picture
    // without a body at its own height.
    static int documentHeight(TShowBookForm& form) {
        return std::stoi("0" + script(form, "String(document.body ? document.body.scrollHeight"
                                            " : Math.ceil(document.documentElement.getBoundingClientRect().height))"));
    }
    static std::string heading(TShowBookForm& form) {
        return script(form, "var h=document.getElementById('inizio'); h ? h.textContent : ''");
    }
    // Whether the page itself has the keyboard focus: GTK's focus widget is
    // the document, and the document knows it has the focus.
    static bool pageHasFocus(TShowBookForm& form) {
        return gui::hasFocus(form.EmbeddedWB1->webView()) && script(form, "String(document.hasFocus())") == "true";
    }
    // What the screen reader speaks as the reader lands: the label of the
    // jump marker, when the marker has the focus; empty otherwise.
    static std::string landingText(TShowBookForm& form) {
        return script(form, "var m = document.getElementById('hitlink');"
                            " m && document.activeElement === m ? m.getAttribute('aria-label') : ''");
    }
    // The highlight anchor of a find the reader has landed on: the jump
    // marker focused, the caret in the anchor; empty otherwise.
    static std::string landedMatch(TShowBookForm& form) {
        return script(form, "(function () { var m = document.getElementById('hitlink'), n = getSelection().anchorNode;"
                            " var e = n && (n.nodeType === 1 ? n : n.parentElement);"
                            " var a = e ? e.closest('a[id^=hitlink]') : null;"
                            " return m && document.activeElement === m && a ? a.id : ''; })()");
    }
    // Whether the reader has landed on this text, the page having the focus.
    static bool landedOn(TShowBookForm& form, const std::string& text) {
        return !form.EmbeddedWB1->Busy() && landingText(form) == text && pageHasFocus(form);
    }
    // Whether the pages have been counted and the page has the focus: the
    // first counting of a run also starts the measuring process, which
    // under the sanitizers takes its time.
    static bool ready(TShowBookForm& form) {
        return gui::waitFor([&] { return form.paginated() && pageHasFocus(form); }, std::chrono::seconds(40));
    }
    // The rows of a list of texts and pages, "text|page" each.
    static std::vector<std::string> rows(wxDataViewListCtrl* list) {
        std::vector<std::string> out;
        for (int r = 0; r < static_cast<int>(list->GetItemCount()); ++r) {
            const auto row = static_cast<unsigned>(r);
            out.push_back(list->GetTextValue(row, 0).utf8_string() + "|" + list->GetTextValue(row, 1).utf8_string());
        }
        return out;
    }
    static bool showsChapter(TShowBookForm& form, int n) {
        return !form.EmbeddedWB1->Busy() && heading(form) == "Capitolo " + std::to_string(n);
    }
};

}  // namespace gui
