#pragma once
// The editor's file dialogs: the caller-supplied provider of paths for
// importers and resource actions. The player never shows one; tests and
// headless hosts keep the default, which answers "cancelled".

#include <string>

namespace Tessarine::FXBase {

class FileDialog {
public:
    virtual ~FileDialog() = default;

    // Shows the dialog starting in the folder (empty: the system's choice);
    // true and the chosen path, or false when cancelled.
    virtual bool ShowOpen(void* ownerWindow, const std::string& initialFolder, const std::string& filter,
                          const std::string& title, std::string& chosenPath) = 0;
    // The save dialog: the extension (".dds") is added to a name typed
    // without one. The default answers "cancelled".
    virtual bool ShowSave(void* /*ownerWindow*/, const std::string& /*filter*/, const std::string& /*title*/,
                          const std::string& /*defaultExtension*/, std::string& /*chosenPath*/)
    {
        return false;
    }

    // A question with the buttons Yes and No; true for Yes. The default
    // answers No.
    virtual bool AskYesNo(void* /*ownerWindow*/, const std::string& /*text*/, const std::string& /*caption*/)
    {
        return false;
    }

    // The dialog in use; never null.
    static FileDialog& Get();
    // Null puts the headless dialog back. The caller keeps ownership.
    static void Set(FileDialog* dialog);
};

} // namespace Tessarine::FXBase
