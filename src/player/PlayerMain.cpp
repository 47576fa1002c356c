#include "player/PlayerMain.h"

#include "d3d11/BufferLimits.h"
#include "platform/os/QuitRequest.h"
#include "platform/window/WindowSystem.h"
#include "player/ArgumentVector.h"
#include "player/Client.h"
#include "player/CommandLine.h"
#include "player/LogFile.h"
#include "sdk/fbx/io/FbxImporter.h"

#include <cstdio>
#include <string>

namespace Tessarine::Corvel {

int PlayerMain(int argc, const char* const* argv)
{
    // From the first moment: SIGINT and SIGTERM during start-up and loading
    // stop those steps at their next check, and the main loop then quits.
    Platform::InstallQuitSignalHandlers();
    // An FBX file's objects are held to the meshes' memory budget: a file of
    // millions of them is refused before they are made.
    fbx::FbxImporter::SetObjectMemoryBudget(D3D11::GetMeshMemoryBudget());
    FXApplication::LogFile::SetUpTerminalOutput();
    FXApplication::ArgumentVector arguments(argc, argv);
    using FXApplication::CommandLine;
    if (const CommandLine::Request request = CommandLine::FindRequest(arguments); request != CommandLine::Request::Play) {
        const std::string text =
            request == CommandLine::Request::Help ? CommandLine::HelpText() : CommandLine::VersionText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    auto* client = new Client();
    const bool started = client->Init(arguments) && client->OpenProjectFile() && client->CreateRenderDevice() &&
                         client->LoadDocument() != 0;
    if (!started && !Platform::IsQuitRequested()) {
        // The steps have reported why. A project that did not start is
        // never deleted.
        client->GetLaunchSettings().m_deleteSource = false;
        client->Shutdown();
        delete client;
        return -1;
    }
    // A quit requested while starting ends through the main loop too, which
    // then quits at its first turn.
    if (!started) client->GetLaunchSettings().m_deleteSource = false;
    const int result = client->Run();
    delete client;
    Platform::ShutdownWindowSystem();
    return result;
}

} // namespace Tessarine::Corvel
