#include "player/PlayerMain.h"

#include "platform/window/WindowSystem.h"
#include "player/ArgumentVector.h"
#include "player/Client.h"
#include "player/LogFile.h"

#include <csignal>

namespace Tessarine::Corvel {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

} // namespace

int PlayerMain(int argc, const char* const* argv)
{
    FXApplication::LogFile::SetUpTerminalOutput();
    FXApplication::ArgumentVector arguments(argc, argv);
    auto* client = new Client();
    if (!client->Init(arguments) || !client->OpenProjectFile() || !client->CreateRenderDevice() ||
        client->LoadDocument() == 0) {
        // The steps have reported why. A project that did not start is
        // never deleted.
        client->GetLaunchSettings().m_deleteSource = false;
        client->Shutdown();
        delete client;
        return -1;
    }
    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
    client->SetInterruptFlag(&g_interrupted);
    const int result = client->Run();
    delete client;
    Platform::ShutdownWindowSystem();
    return result;
}

} // namespace Tessarine::Corvel
