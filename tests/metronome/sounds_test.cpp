#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "metronome/sounds.h"
#include "metronome/window1.h"
#include "support/brevolatest.h"

namespace brevola::test {
namespace {

namespace fs = std::filesystem;

TEST_F(BrevolaTest, EachBeatSoundIsLoadedOnceAndShared)
{
    const auto tick = freshtick();
    const auto tock = freshtock();
    ASSERT_NE(tick, nullptr);
    ASSERT_NE(tock, nullptr);
    EXPECT_NE(tick, tock);
    EXPECT_EQ(freshtick(), tick);
    EXPECT_EQ(freshtock(), tock);

    // A volume set by one caller holds for every later play.
    tick->SetVolume(42);
    freshtick()->Play();
    ASSERT_EQ(SoundsPlayed(), std::vector<std::string>{"freshtick.wav"});
    EXPECT_EQ(Plays().back().event.volume, 42);
}

// The resource folder sits beside the executable, so the case of a broken or missing sound
// file runs this test program again from a private copy whose resources lack them.
const char* const kChildVariable = "BREVOLA_BROKEN_SOUNDS_CHILD";

TEST_F(BrevolaTest, BrokenSoundsChild)
{
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only inside BrokenSoundsPlayNothing";
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(freshtick(), nullptr);
    EXPECT_EQ(freshtock(), nullptr);

    auto w = instance::Window1();
    w->Timer1->SetEnabled(false);
    w->cycle_length = 2;
    w->beat_array.fill(0);
    w->beat_array[0] = 1;
    w->PushButton1->Push();
    Advance(w->Timer1->Period() * 3.0);

    // Beat 1 of the second cycle: red, number and bar as usual, and silence.
    EXPECT_EQ(w->Rectangle1->FillColor(), platform::Color{0xFF0000});
    EXPECT_EQ(w->StaticText1->Text(), "1");
    EXPECT_EQ(w->BevelButton1->Caption(), "1");
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(freshtick(), nullptr);
}

TEST_F(BrevolaTest, BrokenSoundsPlayNothingAndAreNamedOnce)
{
    // GIVEN a copy of this program whose freshtick.wav is not audio and freshtock.wav is missing
    const fs::path root = TempDir() / "install";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "brevola");
    const fs::path program = root / "bin" / "metronome_tests";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), program);
    std::ofstream(root / "share" / "brevola" / "freshtick.wav") << "not a sound";

    // WHEN it plays beats
    const fs::path errors = TempDir() / "stderr.txt";
    const std::string command = std::string(kChildVariable) + "=1 " + program.string() +
                                " --gtest_filter=BrevolaTest.BrokenSoundsChild >/dev/null 2>" +
                                errors.string();
    const int status = std::system(command.c_str());

    // THEN it passes, and stderr names each file once
    EXPECT_EQ(status, 0);
    std::ifstream in(errors);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto count = [&](const std::string& needle) {
        std::size_t n = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("freshtick.wav"), 1u) << text;
    EXPECT_EQ(count("freshtock.wav"), 1u) << text;
}

}  // namespace
}  // namespace brevola::test
