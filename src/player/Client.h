#pragma once
// The application the program runs: the loading screen is on, the start-up
// dialog is the SDL front end of SetupDialog (with a display), and start-up
// failures are also shown in a message box when a display exists.
#include "player/Application.h"

namespace Tessarine::Corvel {

class Client : public FXApplication::Application {
public:
    static constexpr const char* kShaderModelMessage = "This demo requires pixelshader 2.0";
    static constexpr const char* kShaderModelTitle = "Tessarine-Corvel";

    Client();
    ~Client() override = default;

    int32_t ShowSetupDialog(FXApplication::LaunchSettings& settings) override;
    void ShowShaderModelError() override;
    void ShowMessageBox(const std::string& text) override;

private:
    // Message boxes and the dialog need a display and a person in front of
    // it: never under "+automatedtesting".
    bool CanShowWindows() const;
};

} // namespace Tessarine::Corvel
