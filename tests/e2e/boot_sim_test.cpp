// worksite-sim booting against a server of the test's own on loopback: a download takes no
// simulated time, so five runs write the same trace byte for byte and the loading scene follows
// within a few frames of the file, whether the server answers slowly, never, or over TLS with a
// certificate nobody vouches for. What the server never answers costs its time-out in wall time.
// The suite's name puts it under the ThreadSanitizer pass too: the downloads run on workers.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/loopback_http_server.h"
#include "platform/net/self_signed_tls_server.h"
#include "support/first_difference.h"

namespace wr {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;

constexpr const char* kFileGoogleAdsID = "ca-app-pub-1111111111111111~2222222222";
constexpr const char* kBuiltInGoogleAdsID = "ca-app-pub-3940256099942544~3347511713";
// The game's own time-out for the file, in wall seconds.
constexpr double kFileTimeOut = 5;

std::string png(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 180);
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string configFile(int port, bool promotes) {
  const std::string picture =
      promotes ? "\"Imagen\": \"http://127.0.0.1:" + std::to_string(port) + "/promo.png\", " : "";
  return R"({"AdGroup": [
    {"Ads": {"facebook_id": "fb-app", "facebook_inter_1": "fb-place-1", "facebook_inter_2": "fb-place-2"}},
    {"Ads": {"google_id": ")" +
         std::string(kFileGoogleAdsID) + R"(", "google_inter_1": "ca-app-pub-1111111111111111/3333333333",
             "google_inter_2": "ca-app-pub-1111111111111111/4444444444"}},
    {"Ads": {}},
    {"Ads": {)" +
         picture + R"("URL": "https://example.com/worksite-rush"}}]})";
}

// Answers late, as a real server far away would: a boot that counted the wait would show it.
LoopbackHttpServer::Handler slowServer(bool promotes) {
  return [promotes](const std::string& path, int port) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    HttpReply r;
    if (path == "/config.json") {
      r.body = configFile(port, promotes);
    } else if (path == "/promo.png") {
      r.body = png(64, 32);
    } else {
      r.status = 404;
    }
    return r;
  };
}

struct SimRun {
  std::string trace;
  double wallSeconds = 0;
};

struct Seen {
  double loadingAt = -1;    // t_real of the loading scene, -1 when it never came
  double promotionAt = -1;  // t_real of "Imagen obtenida"
  std::vector<std::string> logs;
};

Seen readTrace(const std::string& trace) {
  Seen seen;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["kind"] == "scene" && j["name"] == "Loading" && seen.loadingAt < 0) seen.loadingAt = j["t_real"];
    if (j["kind"] == "log") {
      seen.logs.push_back(j["text"]);
      if (j["text"] == "Imagen obtenida") seen.promotionAt = j["t_real"];
    }
  }
  return seen;
}

bool logged(const Seen& seen, const std::string& text) {
  return std::find(seen.logs.begin(), seen.logs.end(), text) != seen.logs.end();
}

class BootHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wr-boot-sim-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One run from the boot scene with a fresh store, the file at `address`.
  SimRun boot(const std::string& address, const std::string& script, const std::string& name) {
    const auto data = dir / name;
    const std::string scriptFile = (dir / (name + ".txt")).string(), traceFile = (dir / (name + ".jsonl")).string();
    std::ofstream(scriptFile) << script;
    const std::string cmd = "env WR_REMOTE_CONFIG_URL=" + address + " " + WR_SIM_EXECUTABLE + " --data-dir " +
                            data.string() + " --seconds 2 --input-script " + scriptFile + " --trace " + traceFile +
                            " --sample Initialization.urlError,Initialization.googleAdsID >" +
                            (dir / (name + ".out")).string() + " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    SimRun run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(traceFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.trace = text.str();
    return run;
  }
  std::filesystem::path dir;
};

TEST_F(BootHeadless, FiveRunsAgainstARealServerWriteTheSameTraceAndTheLoadingSceneFollowsAtOnce) {
  struct Case {
    const char* name;
    // Makes a server for one run and gives the file's address; the server lives until the next.
    std::function<std::string(std::shared_ptr<void>& server)> serve;
    const char* script;
    bool promotion;           // the picture arrives and waits for the player, who closes it
    const char* googleAdsID;  // what the loading screen's AdMob client starts with
    double loadingBy;         // t_real by which the loading scene is up
    double wallAtLeast;       // a run's wall seconds: the server's delays or the file's time-out
  };
  auto http = [](LoopbackHttpServer::Handler handler) {
    return [handler](std::shared_ptr<void>& server) {
      auto s = std::make_shared<LoopbackHttpServer>(handler);
      server = s;
      return s->url("/config.json");
    };
  };
  auto never = [](const std::string&, int) {
    HttpReply r;
    r.silent = true;
    return r;
  };
  const Case cases[] = {
      {"a file and its picture, answered late", http(slowServer(true)), "0.5 tap CloseAdButton\n", true,
       kFileGoogleAdsID, 0.6, 0.3},
      {"a file with nothing to promote, answered late", http(slowServer(false)), "", false, kFileGoogleAdsID, 0.1,
       0.15},
      {"a server that accepts and never answers", http(never), "", false, kBuiltInGoogleAdsID, 0.1, kFileTimeOut},
      {"TLS with a certificate nobody vouches for",
       [](std::shared_ptr<void>& server) {
         auto s = std::make_shared<test::SelfSignedTlsServer>();
         server = s;
         return s->url("/config.json");
       },
       "", false, kBuiltInGoogleAdsID, 0.1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Side by side, each with a server and a store of its own (each a first start), so that
    // the time-outs are waited out once.
    std::vector<SimRun> runs(5);
    std::vector<std::shared_ptr<void>> servers(runs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const std::string address = c.serve(servers[i]), name = "run" + std::to_string(n++);
      threads.emplace_back([&, i, address, name] { runs[i] = boot(address, c.script, name); });
    }
    for (auto& t : threads) t.join();
    const Seen seen = readTrace(runs[0].trace);
    EXPECT_GE(seen.loadingAt, 0) << "the boot never ended";
    EXPECT_LE(seen.loadingAt, c.loadingBy);
    EXPECT_EQ(seen.promotionAt >= 0, c.promotion);
    if (c.promotion) {
      EXPECT_LE(seen.promotionAt, 0.1) << "the picture was on screen within a few frames";
    }
    EXPECT_TRUE(logged(seen, std::string("AdMob initialised: ") + c.googleAdsID));
    for (std::size_t i = 1; i < runs.size(); ++i)
      EXPECT_TRUE(runs[i].trace == runs[0].trace)
          << "run " << i << ", " << test::firstDifference(runs[0].trace, runs[i].trace);
    for (const SimRun& run : runs) {
      EXPECT_GE(run.wallSeconds, c.wallAtLeast);
      // Nothing beyond the time-out: generous, since the machine may be busy.
      EXPECT_LT(run.wallSeconds, kFileTimeOut + 15);
    }
  }
}

}  // namespace
}  // namespace wr
