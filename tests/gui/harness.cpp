/*
 * Gives the GUI tests their shared helpers: running wx events until a condition holds, reading
 * /proc for the processes this test started, the WCAG contrast of two computed colours, GTK focus
 * checks, real key presses, menu and button commands, and each test's own folders. GuiTest::SetUp
 * makes a temporary root with a home and a program folder, points HOME there and moves into the
 * program folder. TearDown destroys the program's windows first, then restores the working
 * directory and HOME, and removes the root. startProgram and destroyProgram share windows_, the
 * one ProgramWindows a test may hold.
 */
#include "harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include "platform/desktop_ui.h"
#include "platform/messages_ui.h"
#include "shell/mainform_ui.h"
#include "shell/program_ui.h"

namespace gui {

// Checks cond before each 20 ms round of dispatching; at the deadline cond() is asked once more,
// so a condition that turns true at the very end still counts. It needs a running event loop,
// since the active loop is dispatched directly.
bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return cond();
        loop->DispatchTimeout(20);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

namespace {

// WCAG's relative luminance of a computed "rgb(r, g, b)"; -1 for anything else.
double luminance(const std::string& css) {
    int rgb[3];
    char end = 0;
    // Four items must match and the character after blue must be ')': "rgba(...)" fails the
    // literal "rgb(" and gives -1.
    if (std::sscanf(css.c_str(), "rgb(%d, %d, %d%c", &rgb[0], &rgb[1], &rgb[2], &end) != 4 || end != ')') return -1;
    double channel[3];
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        // sRGB channel to linear light; "rgb(255, 255, 255)" gives 1 for each channel, so
        // luminance 1.0.
        channel[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
}

}  // namespace

// The order of the arguments does not matter; white against black is (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a), lb = luminance(b);
    if (la < 0 || lb < 0) return 0;
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void processPending() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // At most 20 dispatches, so a queue that keeps refilling cannot keep this from returning.
    for (int i = 0; i < 20 && loop->Pending(); ++i) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

std::map<int, Process> descendantProcesses() {
    std::map<int, Process> all;
    // Every numeric entry of /proc is one process; its name and parent pid come from the Name: and
    // PPid: lines of its status file.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        Process& process = all[std::stoi(name)];
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) process.name = line.substr(line.find_first_not_of(" \t", 5));
            if (line.rfind("PPid:", 0) == 0) process.parent = std::atoi(line.c_str() + 5);
        }
    }
    std::map<int, Process> family;
    const int self = static_cast<int>(::getpid());
    // Passes repeat until none adds a pid, so a grandchild with a smaller pid than its parent
    // still joins on a later pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, process] : all)
            if ((process.parent == self || family.count(process.parent)) && family.emplace(pid, process).second)
                grew = true;
    }
    return family;
}

bool processRuns(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos && line.find('X') == std::string::npos;
    return false;
}

bool hasFocus(wxWindow* w) {
    GtkWidget* widget = w->GetHandle();
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    if (!top || !GTK_IS_WINDOW(top)) return false;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
    // True when the focus widget is w's native widget or lies inside it.
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

void pressKey(wxWindow* target, int keyCode, int modifiers) {
    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator sim;
    const wxRect r = target->GetScreenRect();
    sim.MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    // Lets the pointer's arrival be handled before the key is sent.
    processPending();
    sim.Char(keyCode, modifiers);
    processPending();
}

void menuCommand(wxFrame& frame, const wxString& menuName, const wxString& item) {
    const int id = frame.GetMenuBar()->FindMenuItem(menuName, item);
    // A failed ASSERT here returns only from menuCommand; the calling test goes on.
    ASSERT_NE(id, wxNOT_FOUND) << item;
    wxCommandEvent event(wxEVT_MENU, id);
    frame.GetEventHandler()->SafelyProcessEvent(event);
}

void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void GuiTest::SetUp() {
    // mkdtemp replaces the XXXXXX in place with a unique, newly made folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelund-gui-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    programFolder_ = root_ / "program";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(programFolder_);
    if (const char* h = std::getenv("HOME")) savedHome_ = h;
    savedCwd_ = std::filesystem::current_path().string();
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::current_path(programFolder_);
}

void GuiTest::TearDown() {
    destroyProgram();
    std::filesystem::current_path(savedCwd_);
    ::setenv("HOME", savedHome_.c_str(), 1);
    std::error_code ec;
    // The error_code overload leaves the folder behind on failure instead of throwing.
    std::filesystem::remove_all(root_, ec);
}

ProgramWindows& GuiTest::startProgram(const std::string& commandLineFile, bool show) {
    windows_ = std::make_unique<ProgramWindows>(commandLineFile);
    if (show) {
        windows_->MainForm->Show();
        // Mapping the window is asynchronous; a test that hides it at once
        // would see the late map show it again.
        waitFor([this] { return windows_->MainForm->IsShownOnScreen(); });
        processPending();
    }
    return *windows_;
}

void GuiTest::destroyProgram() {
    if (!windows_) return;
    windows_.reset();
    // Top-level windows are destroyed later in idle processing, so the emptying of
    // wxTopLevelWindows is awaited, for at most 5 seconds.
    waitFor([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(5));
}

int ExpectMessage::OnInvoked(wxMessageDialog* dialog) const {
    EXPECT_EQ(dialog->GetMessage(), text_);
    EXPECT_EQ(dialog->GetCaption(), caption_);
    // icon_ of -1 skips the check; only the wxICON_MASK bits of the style are compared.
    if (icon_ >= 0) {
        EXPECT_EQ(dialog->GetMessageDialogStyle() & wxICON_MASK, icon_);
    }
    // The value returned here is what the dialog's ShowModal gives back to the code under test.
    return answer_;
}

}  // namespace gui
