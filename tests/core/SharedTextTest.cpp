#include "core/system/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Tessarine::Core;

namespace {

TEST(SharedTextTest, EqualTextsShareOneCopyUntilTheirLastHolderGoes)
{
    const size_t before = SharedText::GetNumShared();
    {
        // A text longer than a string keeps inside itself, built apart.
        const std::string name = std::string("Rotation ") + "Heading of a long name";
        SharedText a(name);
        SharedText b(std::string("Rotation Heading of a long name"));
        SharedText c(std::string("Position X"));
        EXPECT_TRUE(a.IsSameCopy(b));
        EXPECT_EQ(&a.Get(), &b.Get());
        EXPECT_FALSE(a.IsSameCopy(c));
        EXPECT_EQ(a.Get(), name);
        EXPECT_EQ(c.Get(), "Position X");
        EXPECT_EQ(SharedText::GetNumShared(), before + 2);

        // Copies, moves and assignments keep the texts and the counts.
        SharedText d = a;
        SharedText e = std::move(d);
        EXPECT_EQ(d.Get(), "");
        EXPECT_TRUE(e.IsSameCopy(a));
        e = c;
        EXPECT_EQ(e.Get(), "Position X");
        SharedText& same = e;
        e = same;
        EXPECT_EQ(e.Get(), "Position X");
        a = SharedText(std::string("Scale X"));
        EXPECT_EQ(a.Get(), "Scale X");
        // b still holds the long name.
        EXPECT_EQ(b.Get(), name);
        EXPECT_EQ(SharedText::GetNumShared(), before + 3);
        b = SharedText();
        // The long name's last holder let it go.
        EXPECT_EQ(SharedText::GetNumShared(), before + 2);
    }
    EXPECT_EQ(SharedText::GetNumShared(), before);

    // The empty text is no copy at all.
    const SharedText empty(std::string{});
    EXPECT_EQ(empty.Get(), "");
    EXPECT_TRUE(empty.IsSameCopy(SharedText()));
    EXPECT_EQ(SharedText::GetNumShared(), before);
}

TEST(SharedTextTest, HoldersOnSeveralThreadsLeaveNoCopyBehind)
{
    // Threads take and drop the same few texts at once, so that the last
    // holder of a copy drops it while another thread looks it up: a copy
    // freed while found, or counted wrong, shows as a wrong text, a crash
    // under the sanitizers or a copy left over.
    const size_t before = SharedText::GetNumShared();
    const std::vector<std::string> texts = {"Position X", "Inherit Transform Channels", "World Position Only", "1"};
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&texts, &wrong, t] {
            for (int i = 0; i < 20000; ++i) {
                const std::string& text = texts[size_t(i + t) % texts.size()];
                SharedText held(text);
                SharedText copy = held;
                if (copy.Get() != text) ++wrong[size_t(t)];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_EQ(SharedText::GetNumShared(), before);
}

} // namespace
