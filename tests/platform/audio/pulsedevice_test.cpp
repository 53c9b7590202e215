// The real device against a PulseAudio server of the test's own, with a null sink whose
// monitor is recorded: a beat that runs while the server restarts, loses its sink, kills the
// stream or stands still. Skipped where no PulseAudio server can be started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audiotest.h"
#include "platform/audio/pulsedevice.h"
#include "platform/audio/sound.h"

extern char** environ;

namespace platform::audio::test {
namespace {

constexpr char kSink[] = "brevola_test";
constexpr std::int64_t kPeriod = 12000;  // 250 ms
constexpr double kLeadUs = 150'000;

double SteadyUs()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A program started with its output in a file; stopped by process id.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::filesystem::path& output)
    {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return m_pid > 0; }
    void Signal(int signal) const
    {
        if (m_pid > 0) kill(m_pid, signal);
    }
    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// PulseAudio on a socket in a private folder, its default sink a null sink; this process and
// the programs it starts reach it through PULSE_SERVER.
class PrivateServer {
public:
    explicit PrivateServer(const std::filesystem::path& folder)
        : m_folder(folder), m_socket(folder / "native")
    {
        std::filesystem::create_directories(folder / "runtime");
        std::ofstream(folder / "server.pa")
            << "load-module module-native-protocol-unix socket=" << m_socket.string()
            << " auth-anonymous=1\n"
            << "load-module module-cli-protocol-unix socket=" << (folder / "cli").string() << "\n";
        setenv("PULSE_SERVER", ("unix:" + m_socket.string()).c_str(), 1);
        setenv("PULSE_COOKIE", (folder / "cookie").c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (folder / "runtime").c_str(), 1);
        setenv("PULSE_STATE_PATH", (folder / "state").c_str(), 1);
    }
    ~PrivateServer() { m_server.reset(); }

    bool Start()
    {
        m_server = std::make_unique<Child>(
            std::vector<std::string>{"pulseaudio", "-n", "-F", (m_folder / "server.pa").string(),
                                     "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                     "--log-target=stderr"},
            m_folder / "server.log");
        for (int i = 0; i < 200 && m_server->Running(); ++i) {
            if (Pactl("info")) return LoadSink();
            Sleep(0.05);
        }
        return false;
    }
    void Stop() { m_server.reset(); }
    void Pause() const { m_server->Signal(SIGSTOP); }
    void Resume() const { m_server->Signal(SIGCONT); }

    bool Pactl(const std::string& arguments) const
    {
        return std::system(("pactl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    bool LoadSink() const
    {
        return Pactl(std::string("load-module module-null-sink sink_name=") + kSink +
                     " rate=48000 channels=2 format=float32le norewinds=1") &&
               Pactl(std::string("set-default-sink ") + kSink);
    }
    bool UnloadSink() const { return Pactl("unload-module module-null-sink"); }
    // What `pactl kill-sink-input` does, through the server's command socket.
    void KillStreams() const
    {
        for (int index = 0; index < 64; ++index)
            Command("kill-sink-input " + std::to_string(index));
    }

    Child Record(const std::filesystem::path& path) const
    {
        return Child({"parec", std::string("--device=") + kSink + ".monitor", "--raw",
                      "--format=float32le", "--rate=48000", "--channels=2", "--latency-msec=20"},
                     path);
    }

private:
    void Command(const std::string& line) const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (m_folder / "cli").string();
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string text = line + "\n";
            [[maybe_unused]] const ssize_t sent = write(fd, text.data(), text.size());
            shutdown(fd, SHUT_WR);
            char buffer[256];
            while (read(fd, buffer, sizeof buffer) > 0) {}
        }
        close(fd);
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_socket;
    std::unique_ptr<Child> m_server;
};

// The frames of a recording where an impulse begins, and the loudest sample.
std::vector<std::int64_t> Impulses(const std::filesystem::path& recording, float* loudest)
{
    std::ifstream in(recording, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> stereo(bytes.size() / sizeof(float));
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
    std::vector<std::int64_t> at;
    std::int64_t last = -kPeriod;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        const auto frame = static_cast<std::int64_t>(i / 2);
        *loudest = std::max(*loudest, std::abs(stereo[i]));
        if (stereo[i] > 0.25f && frame - last > kPeriod / 2) {
            at.push_back(frame);
            last = frame;
        }
    }
    return at;
}

class PulseDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0)
            GTEST_SKIP() << "PulseAudio is not installed";
        server = std::make_unique<PrivateServer>(m_temp.Path());
        if (!server->Start()) GTEST_SKIP() << "no private PulseAudio server started";
        std::vector<float> samples(64, 0.0f);
        samples[0] = 0.5f;
        WriteWav(m_temp.Path() / "impulse.wav", samples, kRate);
        engine = std::make_unique<Engine>(OpenOutputDevice());
        Engine::SetCurrent(engine.get());
        impulse = Sound::Open(m_temp.Path() / "impulse.wav");
    }
    void TearDown() override
    {
        Engine::SetCurrent(nullptr);
        impulse.reset();
        engine.reset();
        server.reset();
        unsetenv("PULSE_SERVER");
    }

    // Plays the beat, every kPeriod frames on the engine's count, for `seconds`, as a timer on
    // the stream does; `during` runs once, `at` seconds in. Returns the longest a call into the
    // engine took.
    double Beat(double seconds, double at = -1, const std::function<void()>& during = {})
    {
        const double start = SteadyUs();
        double longest = 0;
        bool done = false;
        while (SteadyUs() - start < seconds * 1e6) {
            if (!done && at >= 0 && SteadyUs() - start >= at * 1e6) {
                done = true;
                during();
            }
            const FrameClock& clock = engine->Clock();
            if (!clock.Settled()) {
                Sleep(0.005);
                continue;
            }
            const double now = SteadyUs();
            if (m_next < 0) m_next = clock.FrameAt(now) + kPeriod;
            // A grid point whose time passed meanwhile is made up for once.
            const std::int64_t firstFree =
                clock.FrameAt(now) + engine->CommittedFrame() - engine->HeardFrame();
            if (clock.TimeOfFrame(m_next) - kLeadUs <= now) {
                if (m_next >= firstFree) {
                    const double before = SteadyUs();
                    const Engine::FiringScope firing(*engine, m_next, 1);
                    impulse->Play();
                    longest = std::max(longest, SteadyUs() - before);
                }
                while (clock.TimeOfFrame(m_next) - kLeadUs <= now) m_next += kPeriod;
            }
            Sleep(0.002);
        }
        return longest;
    }

    std::filesystem::path Path(const char* name) const { return m_temp.Path() / name; }

    std::unique_ptr<PrivateServer> server;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Sound> impulse;

private:
    TempFolder m_temp;
    std::int64_t m_next = -1;
};

struct Heard {
    std::vector<std::int64_t> clicks;
    float loudest = 0;
    std::int64_t frames = 0;  // recorded
};

Heard Listen(const std::filesystem::path& recording)
{
    Heard heard;
    heard.clicks = Impulses(recording, &heard.loudest);
    heard.frames = static_cast<std::int64_t>(std::filesystem::file_size(recording) / 8);
    return heard;
}

// Every interval a whole number of periods, to the frame (the beat lost none but those in
// the gap), and no click louder than one.
void ExpectOnTheGrid(const Heard& heard, int gapsAllowed, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_GE(heard.clicks.size(), 4u);
    EXPECT_LE(heard.loudest, 0.5f + 1e-3f) << "clicks stacked";
    int gaps = 0;
    for (std::size_t i = 1; i < heard.clicks.size(); ++i) {
        const std::int64_t interval = heard.clicks[i] - heard.clicks[i - 1];
        if (interval == kPeriod) continue;
        ++gaps;
        EXPECT_GT(interval, kPeriod) << "a click heard twice, or early";
    }
    EXPECT_LE(gaps, gapsAllowed);
}

// The server, or its sink, goes away while the beat runs, and comes back: the beat is found
// again within 2 s, on a grid, every click once.
TEST_F(PulseDeviceTest, ABeatComesBackOnItsOwnWhenTheServerOrItsSinkDoes)
{
    struct Case {
        const char* name;
        std::function<bool()> away;
        std::function<bool()> back;
    };
    const Case cases[] = {
        {"server restarted", [&] { return server->Stop(), true; }, [&] { return server->Start(); }},
        {"sink unloaded", [&] { return server->UnloadSink(); }, [&] { return server->LoadSink(); }},
    };
    engine->HoldStream();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t opened = engine->StreamsOpened();
        const std::int64_t dropped = engine->DroppedPlays();
        Beat(1.5);
        ASSERT_TRUE(c.away());
        Beat(2.0);
        ASSERT_TRUE(c.back());
        {
            const Child recording = server->Record(Path("after.raw"));
            Beat(4.0);
        }
        const Heard heard = Listen(Path("after.raw"));
        ExpectOnTheGrid(heard, 0, "after it came back");
        // Within 2 s of it (the recording starts with it, a little later).
        ASSERT_FALSE(heard.clicks.empty());
        EXPECT_LT(heard.clicks.front(), 2 * kRate);
        EXPECT_GT(engine->StreamsOpened(), opened);
        EXPECT_GT(engine->DroppedPlays(), dropped);
    }
}

TEST_F(PulseDeviceTest, AKilledStreamIsReplacedOnTheSameGrid)
{
    engine->HoldStream();
    Beat(1.0);
    {
        const Child recording = server->Record(Path("across.raw"));
        Beat(6.0, 2.0, [&] { server->KillStreams(); });
    }
    // At most the beat that fell in the gap is lost, and the grid goes on where it was.
    ExpectOnTheGrid(Listen(Path("across.raw")), 1, "across the kill");
    EXPECT_GE(engine->StreamsOpened(), 2);
}

TEST_F(PulseDeviceTest, AStalledServerNeverHoldsUpTheCallerAndTheBeatComesBack)
{
    engine->HoldStream();
    Beat(1.0);
    double longest = 0;
    {
        const Child recording = server->Record(Path("across.raw"));
        longest = Beat(2.0);
        server->Pause();
        longest = std::max(longest, Beat(3.0));
        server->Resume();
        longest = std::max(longest, Beat(4.0));
    }
    EXPECT_LT(longest, 20'000) << "a play waited for the server";
    const Heard heard = Listen(Path("across.raw"));
    ASSERT_FALSE(heard.clicks.empty());
    EXPECT_LE(heard.loudest, 0.5f + 1e-3f) << "clicks stacked";
    for (std::size_t i = 1; i < heard.clicks.size(); ++i)
        EXPECT_GT(heard.clicks[i] - heard.clicks[i - 1], kPeriod - kRate / 100)
            << "a click heard twice";
    // The beat runs again to the end, on a grid.
    const std::size_t n = heard.clicks.size();
    ASSERT_GE(n, 8u);
    EXPECT_LT(heard.frames - heard.clicks.back(), kPeriod + kRate / 10) << "the beat stopped";
    for (std::size_t i = n - 6; i < n; ++i)
        EXPECT_EQ(heard.clicks[i] - heard.clicks[i - 1], kPeriod);
}

}  // namespace
}  // namespace platform::audio::test
