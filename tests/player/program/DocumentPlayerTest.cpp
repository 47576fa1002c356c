// The document player's clock: the fixed automated-testing step, looping,
// the end of the scene, the scripts' pause, jump and exit requests, and the
// release of a player's nodes when it is not updated.
#include "PlayerTestSupport.h"

#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/Scene.h"
#include "player/DocumentPlayer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessarine;
using namespace TessTest;
using FXApplication::DocumentPlayer;

namespace {

class DocumentPlayerTest : public ::testing::Test {
protected:
    // A player of a one-scene document of the given length.
    std::unique_ptr<DocumentPlayer> MakePlayer(int32_t endBehavior, int32_t length = 1000)
    {
        auto player = std::make_unique<DocumentPlayer>(&m_app);
        auto* document = new FXBase::Document();
        document->Initialise();
        const std::string text = MakeDocument("<EndBehavior value=\"" + std::to_string(endBehavior) + "\"/>\n", length);
        FXBase::LoadContext context(nullptr);
        EXPECT_TRUE(FXBase::ParseDocumentXml(&context, document, text.c_str(), text.size(), 0));
        player->m_document = document;
        player->m_scene = document->GetScene(0);
        player->m_sceneLength = double(player->m_scene->GetEnd());
        return player;
    }

    TestApplication m_app;
};

} // namespace

TEST_F(DocumentPlayerTest, AutomatedTestingStepsExactlyAThirtiethOfASecond)
{
    m_app.GetLaunchSettings().m_automatedTesting = true;
    m_app.GetLaunchSettings().m_automatedTestingFrame = 1000000;
    auto player = MakePlayer(0);
    player->WarmUp();
    for (int i = 1; i <= 45; ++i) {
        player->AdvanceClock();
        EXPECT_DOUBLE_EQ(player->m_lastStep, 1.0 / 30.0);
        EXPECT_NEAR(player->m_clock, i * 100.0 / 30.0, 1e-9) << i;
        player->UpdateAndRender();
    }
    EXPECT_EQ(player->m_frameCounter, 45);
    EXPECT_FALSE(player->m_quit);
}

TEST_F(DocumentPlayerTest, ClockStandsStillUntilWarmedUpAndWhilePaused)
{
    m_app.GetLaunchSettings().m_automatedTesting = true;
    auto player = MakePlayer(0);
    player->AdvanceClock(); // the frame clock is not running yet
    EXPECT_DOUBLE_EQ(player->m_clock, 0.0);
    player->WarmUp();
    player->m_document->SetPausePlayback(true);
    player->AdvanceClock();
    EXPECT_DOUBLE_EQ(player->m_clock, 0.0);
    player->m_document->SetPausePlayback(false);
    player->AdvanceClock();
    EXPECT_NEAR(player->m_clock, 100.0 / 30.0, 1e-9);
}

TEST_F(DocumentPlayerTest, LoopingRestartsTheClock)
{
    m_app.GetLaunchSettings().m_automatedTesting = true;
    m_app.GetLaunchSettings().m_automatedTestingFrame = 1000000;
    auto player = MakePlayer(1, 1000);
    player->WarmUp();
    player->m_clock = 995.0;
    player->AdvanceClock(); // 998.33: not yet past 999
    EXPECT_NEAR(player->m_clock, 995.0 + 100.0 / 30.0, 1e-9);
    player->AdvanceClock(); // passes 999: restarts at 1, the overshoot dropped
    EXPECT_DOUBLE_EQ(player->m_clock, 1.0);

    // The update wraps a clock past the end with the period length - 1.
    player->m_clock = 1500.0;
    player->UpdateAndRender();
    EXPECT_DOUBLE_EQ(player->m_clock, 501.0);
    EXPECT_FALSE(player->m_quit);

    // "+looping" loops a project that would run on.
    auto onCommand = MakePlayer(0, 1000);
    m_app.GetLaunchSettings().m_looping = true;
    onCommand->WarmUp();
    onCommand->m_clock = 998.0;
    onCommand->AdvanceClock();
    EXPECT_DOUBLE_EQ(onCommand->m_clock, 1.0);
}

TEST_F(DocumentPlayerTest, EndOfSceneStopsOrRunsOn)
{
    auto stops = MakePlayer(2, 1000);
    stops->m_clock = 999.5;
    stops->UpdateAndRender();
    EXPECT_FALSE(stops->m_quit);
    stops->m_clock = 1000.0;
    stops->UpdateAndRender();
    EXPECT_TRUE(stops->m_quit);

    auto runsOn = MakePlayer(0, 1000);
    runsOn->m_clock = 5000.0;
    runsOn->UpdateAndRender();
    EXPECT_DOUBLE_EQ(runsOn->m_clock, 5000.0);
    EXPECT_FALSE(runsOn->m_quit);
}

TEST_F(DocumentPlayerTest, ScriptRequests)
{
    auto player = MakePlayer(0, 1000);
    player->m_clock = 700.0;
    player->m_document->JumpGlobalTime(2.5);
    player->UpdateAndRender();
    EXPECT_DOUBLE_EQ(player->m_clock, 250.0);
    EXPECT_FALSE(player->m_document->IsJumpPending());

    player->m_document->JumpGlobalTime(0.0);
    player->UpdateAndRender();
    EXPECT_DOUBLE_EQ(player->m_clock, 0.0);

    player->m_document->RequestExit();
    player->UpdateAndRender();
    EXPECT_TRUE(player->m_quit);

    // A jump past the loop end wraps with a period 0.2 s shorter.
    auto looping = MakePlayer(1, 1000);
    looping->JumpToTime(12.0, 0.0);
    EXPECT_NEAR(looping->m_clock, (std::fmod(12.0 - 0.1, 10.0 - 0.2) + 0.1) * 100.0, 1e-9);
}

TEST_F(DocumentPlayerTest, AutomatedTestingQuitsAtItsFrame)
{
    m_app.GetLaunchSettings().m_automatedTesting = true;
    m_app.GetLaunchSettings().m_automatedTestingFrame = 3;
    m_app.GetLaunchSettings().m_documentPath = "/somewhere/show.exe";
    auto player = MakePlayer(0);
    player->WarmUp();
    LogCapture log(true);
    for (int frame = 0; frame < 3; ++frame) {
        player->AdvanceClock();
        player->UpdateAndRender();
        EXPECT_FALSE(player->m_quit) << frame;
    }
    player->AdvanceClock();
    player->UpdateAndRender();
    EXPECT_TRUE(player->m_quit);
    // Without a device nothing can be saved, and that is said.
    EXPECT_TRUE(log.Contains("show.png"));
}

TEST_F(DocumentPlayerTest, IdlePlayerReleasesItsNodesOnce)
{
    auto main = MakePlayer(0);
    auto idle = MakePlayer(0);
    // The application counts the frames of the players it holds.
    m_app.HoldPlayer(main.get());
    m_app.HoldPlayer(idle.get());
    for (int i = 0; i < DocumentPlayer::kReleaseAfterFrames; ++i) main->UpdateAndRender();
    EXPECT_FALSE(idle->m_nodesReleased);
    main->UpdateAndRender();
    EXPECT_TRUE(idle->m_nodesReleased);
    EXPECT_FALSE(main->m_nodesReleased);
    m_app.ClearPlayers();
}
