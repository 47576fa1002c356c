/*
 * Keeps one process-wide dialog pointer, which starts at a static headless object and goes back to
 * it when null is set, so Get dereferences it without a check.
 */
#include "fxbase/application/FileDialog.h"

namespace Tessarine::FXBase {

namespace {
class HeadlessFileDialog : public FileDialog {
public:
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
};

HeadlessFileDialog g_headlessDialog;
FileDialog* g_dialog = &g_headlessDialog;
} // namespace

FileDialog& FileDialog::Get()
{
    return *g_dialog;
}

void FileDialog::Set(FileDialog* dialog)
{
    g_dialog = dialog ? dialog : &g_headlessDialog;
}

} // namespace Tessarine::FXBase
