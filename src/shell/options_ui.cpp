// The library window's "Opzioni" command: the options dialog from its
// opening to the confirmed or discarded settings.
#include <wx/dataview.h>
#include <wx/dialog.h>

#include "platform/desktop_ui.h"
#include "shell/mainform_ui.h"
#include "shell/optionform_ui.h"
#include "shell/program_ui.h"
#include "shell/settings.h"

void TMainForm::Opzioni1Click() {
    TOptionForm* options = windows_->OptionForm;
    ReaderSettings& settings = windows_->settings;
    const std::string documents = documentsFolder();
    // A zoom changed by the font size commands and not yet written is
    // replaced by the stored one.
    options->setZoom(IniFile(settingsFilePath(documents)).ReadInteger(kSettingsSection, "zoom", 100));
    options->setColor(settings.color);
    options->setLibraryFolder(settings.FolderProgData);
    const int result = options->ShowModal();
    options->FormClose();

    IniFile ini(settingsFilePath(documents));
    if (result != wxID_OK) {
        const ReaderSettings stored = readReaderSettings(ini, documents);
        settings.zoom = stored.zoom;
        settings.color = stored.color;
        return;
    }
    settings.FolderProgData = options->libraryFolderField();
    settings.zoom = options->zoom();
    settings.color = options->color();
    ini.WriteString(kSettingsSection, "folderlib", settings.FolderProgData);
    ini.WriteInteger(kSettingsSection, "zoom", settings.zoom);
    ini.WriteInteger(kSettingsSection, "color", schemeNumber(settings.color));
    // The catalogue in memory is dropped unsaved: a deletion not yet saved
    // never reaches the old folder's catalogue file.
    reloadLibrary();
    setLibraryColors();
    listFromTop();
}
