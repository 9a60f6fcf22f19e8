// Races back to back in one simulator process, as a player who never stops: the autopilot drives
// every race, and a timed script goes through the screens between them (Play, a level, then the
// end panel's restart, next race and main menu), so each lap of the script plays three races and
// visits the main menu and level selection once. From outside, the process's resident memory and
// its pace on the simulated clock are sampled; the trace says which races started and were
// decided.
//
//   CI: 8 laps of simulated time, 24 races, a few tens of seconds of wall time.
//   WR_SOAK_SECONDS=600 (scripts/soak): as many laps as the wall time plays; prints the figures
//   over time and, with WR_SOAK_REPORT=file, writes them as tab-separated columns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace wr {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// One lap, in simulated seconds from its start in the main menu. A race is decided at most
// 16 s of countdown and the level's time limit (at most 100 s) after it loads, well before the
// next tap; a tap that finds its screen not up is only a warning, and the next lap starts over
// from the main menu, so one missed tap cannot stop the soak.
constexpr double kLapSeconds = 380;
constexpr int kRacesPerLap = 3;
std::string lapScript(int laps) {
  std::string text = "# Play, a level, then the end panel: restart, next race, main menu\n";
  char line[160];
  for (int i = 0; i < laps; ++i) {
    const double t = i * kLapSeconds;
    std::snprintf(line, sizeof line,
                  "%g tap PlayButton\n%g tap Level%dButton\n"
                  "%g tap RestartButton\n%g tap NextRaceButton\n%g tap MainMenuButton\n",
                  t + 1, t + 2, i % 4 + 1, t + 125, t + 250, t + 375);
    text += line;
  }
  return text;
}

// The longest stretch of simulated time without a race decided: a lap's is about 130 s (from
// the last race's end panel through the menus to the next race's result).
constexpr double kMostSecondsBetweenResults = 200;

// How far resident memory may grow after the first lap. The race scene holds 7.7 MB of heap
// while it plays (measured over the main menu's), so a race that kept its scene would break
// the bound at once and one that kept a ninth of it would within CI's 21 races after the first
// lap; the soak's own growth is tens of kilobytes (ten minutes: see scripts/soak). The first lap
// has loaded every screen and the race's largest file, so the allocator's high-water mark from
// parsing is already in the figure it is compared with.
constexpr long kMostGrowthKb = 8 * 1024;

long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Reads the trace's whole lines as the simulator writes them.
class TraceFollower {
 public:
  explicit TraceFollower(fs::path file) : file_(std::move(file)) {}
  void readNew() {
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // not yet whole
      offset_ += line.size() + 1;
      take(nlohmann::json::parse(line));
    }
  }
  double simulated = 0;
  int started = 0;
  std::vector<double> decidedAt;  // simulated time of each race's result

 private:
  void take(const nlohmann::json& j) {
    simulated = j["t_real"].get<double>();
    if (j["kind"] == "scene") {
      completed_ = false;
      if (j["name"] == "Race") ++started;
    } else if (j["kind"] == "sample") {
      const bool completed = j["values"]["RaceController.raceCompleted"] == true;
      if (completed && !completed_) decidedAt.push_back(simulated);
      completed_ = completed;
    }
  }
  fs::path file_;
  std::size_t offset_ = 0;
  bool completed_ = false;
};

struct Sample {
  double wall, simulated;
  int started, decided;
  long residentKb;
};

// The figures over time: about twenty rows, each with the pace since the row before; every
// sample into WR_SOAK_REPORT's file when it is set.
void printFigures(const std::vector<Sample>& samples) {
  std::FILE* report = nullptr;
  if (const char* file = std::getenv("WR_SOAK_REPORT"); file && *file) report = std::fopen(file, "w");
  if (report) std::fputs("wall_s\tsimulated_s\traces_started\traces_decided\trss_kb\n", report);
  std::printf("soak:  wall s  simulated s  races started  decided  RSS MB  simulated s per wall s\n");
  const std::size_t stride = std::max<std::size_t>(1, samples.size() / 20);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    if (report)
      std::fprintf(report, "%.1f\t%.1f\t%d\t%d\t%ld\n", s.wall, s.simulated, s.started, s.decided, s.residentKb);
    if (i % stride != 0 && i + 1 != samples.size()) continue;
    const Sample& p = samples[i >= stride ? i - stride : 0];
    const double pace = s.wall > p.wall ? (s.simulated - p.simulated) / (s.wall - p.wall) : 0;
    std::printf("soak: %7.1f %12.0f %14d %8d %7.1f %10.0f\n", s.wall, s.simulated, s.started, s.decided,
                s.residentKb / 1024.0, pace);
  }
  if (report) std::fclose(report);
}

TEST(Soak, RacesGoOnBackToBackAndMemoryStaysFlat) {
  const char* wallText = std::getenv("WR_SOAK_SECONDS");
  const double wallLimit = wallText && *wallText ? std::atof(wallText) : 0;  // 0: bounded by simulated time
  const int laps = wallLimit > 0 ? 20000 : kSanitized ? 2 : 8;
  const fs::path dir = fs::temp_directory_path() / ("wr-soak-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::ofstream(dir / "laps.txt") << lapScript(laps);
  const std::string seconds = std::to_string(laps * kLapSeconds);
  std::vector<std::string> args = {WR_SIM_EXECUTABLE, "--start-scene", "MainMenu", "--autopilot", "--seed", "5",
                                   "--input-script", (dir / "laps.txt").string(), "--seconds", seconds,
                                   "--data-dir", (dir / "data").string(), "--trace", (dir / "trace.jsonl").string(),
                                   "--sample", "RaceController.raceCompleted", "--sample-every", "1"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string out = (dir / "out.txt").string();
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  TraceFollower trace(dir / "trace.jsonl");
  std::vector<Sample> samples;
  const auto start = std::chrono::steady_clock::now();
  const auto every = std::chrono::milliseconds(wallLimit > 0 ? 5000 : 250);
  int status = 0;
  bool stopped = false;
  for (auto next = start;; next += every) {
    std::this_thread::sleep_until(next);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rss = residentKb(pid);
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    trace.readNew();
    if (rss < 0) continue;  // on its way out
    samples.push_back({wall, trace.simulated, trace.started, int(trace.decidedAt.size()), rss});
    if (wallLimit > 0 && wall >= wallLimit) {
      ::kill(pid, SIGTERM);  // ends the run after its frame, the trace written out
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      stopped = true;
      break;
    }
  }
  trace.readNew();
  std::ifstream printedIn(out);
  const std::string printed((std::istreambuf_iterator<char>(printedIn)), {});
  const std::string tail = printed.substr(printed.size() > 2000 ? printed.size() - 2000 : 0);
  const int expectedExit = stopped ? 128 + SIGTERM : 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expectedExit) << tail;

  printFigures(samples);

  // Races go on: every lap's three were decided, and no stretch of the run went without one.
  const double end = trace.simulated;
  const int fullLaps = int(end / kLapSeconds);
  EXPECT_GE(int(trace.decidedAt.size()), kRacesPerLap * fullLaps) << "in " << end << " simulated s";
  EXPECT_GE(int(trace.decidedAt.size()), trace.started - 1) << "a race was left before it was decided";
  double previous = 0, longest = 0, longestEnd = 0;
  std::vector<double> results = trace.decidedAt;
  results.push_back(end);  // the stretch after the last result counts too
  for (double t : results) {
    if (t - previous > longest) {
      longest = t - previous;
      longestEnd = t;
    }
    previous = t;
  }
  EXPECT_LE(longest, kMostSecondsBetweenResults) << "no race was decided from " << longestEnd - longest << " s to "
                                                 << longestEnd << " s";

  // Memory stays flat after the first lap.
  const auto warm =
      std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.simulated >= kLapSeconds; });
  ASSERT_NE(warm, samples.end()) << "no sample of the process after its first lap";
  long highest = warm->residentKb;
  for (auto s = warm; s != samples.end(); ++s) highest = std::max(highest, s->residentKb);
  std::printf("soak: %d races started, %zu decided in %.0f simulated s and %.0f wall s; "
              "RSS %.1f MB after the first lap, at most %.1f MB after it\n",
              trace.started, trace.decidedAt.size(), end, samples.back().wall, warm->residentKb / 1024.0,
              highest / 1024.0);
  // Under a sanitizer the allocator keeps freed memory in quarantine: the figure says nothing.
  if (!kSanitized) {
    EXPECT_LE(highest - warm->residentKb, kMostGrowthKb);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wr
