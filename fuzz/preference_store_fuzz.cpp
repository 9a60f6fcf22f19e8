// Store files from a damaged disk or another program: whatever the bytes, the store opens,
// reads what it can, sets the rest aside and takes new values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wr-store-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = wr::PreferenceStore::fileIn(dir);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  wr::PreferenceStore::Options noWait;
  noWait.busyTimeoutMs = 0;
  {
    wr::PreferenceStore store(file, nullptr, noWait);
    const int credits = store.getInt("CreditsTotal", 5000);
    (void)store.getFloat("Level1");
    (void)store.getString("GoogleAdsID");
    store.setAll({{"CreditsTotal", credits}, {"LevelChosen", 2}});
    if (store.getInt("LevelChosen") != 2) __builtin_trap();
  }
  // What was written can be read back by the next start.
  {
    wr::PreferenceStore again(file, nullptr, noWait);
    if (again.persistent() && !again.hasUnsavedValues() && again.getInt("LevelChosen") != 2) __builtin_trap();
  }
  return 0;
}
