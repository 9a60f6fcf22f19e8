#include "platform/audio/sound_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace wr {

namespace {

struct CloseVorbis {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

std::string vorbisError(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_unexpected_eof: return "the file ends early";
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page: return "not an Ogg Vorbis stream";
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream: return "a broken Vorbis stream";
    default: return "not a readable Ogg Vorbis stream (stb_vorbis error " + std::to_string(code) + ")";
  }
}

// The Ogg checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, starting from 0.
std::uint32_t oggCrc(const unsigned char* p, std::size_t n) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
  return crc;
}

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// stb_vorbis trusts what it reads: a damaged stream can make it ask for absurd amounts of memory
// or write past what it allocated. So every page is checked whole before it sees any: the pages
// run back to back to the file's end, each with its checksum, all of one stream. A file that
// passes is what an encoder wrote (or was made to look so on purpose, which is beyond this).
bool checkPages(std::string_view bytes, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  int page = 0;
  std::uint32_t serial = 0;
  std::vector<unsigned char> copy;
  while (at < bytes.size()) {
    ++page;
    const std::size_t left = bytes.size() - at;
    if (left < 27 || bytes.substr(at, 4) != "OggS") {
      error = page == 1 ? "not an Ogg Vorbis stream" : "damaged: no page " + std::to_string(page) + " where one should start";
      return false;
    }
    const std::size_t segments = data[at + 26];
    if (left < 27 + segments) {
      error = "damaged: cut short inside page " + std::to_string(page);
      return false;
    }
    std::size_t body = 0;
    for (std::size_t k = 0; k < segments; ++k) body += data[at + 27 + k];
    const std::size_t size = 27 + segments + body;
    if (left < size) {
      error = "damaged: cut short inside page " + std::to_string(page);
      return false;
    }
    if (data[at + 4] != 0 || (page > 1 && le32(data + at + 14) != serial)) {
      error = "damaged: page " + std::to_string(page) + " is not of the stream";
      return false;
    }
    serial = le32(data + at + 14);
    copy.assign(data + at, data + at + size);
    std::fill(copy.begin() + 22, copy.begin() + 26, 0);
    if (oggCrc(copy.data(), copy.size()) != le32(data + at + 22)) {
      error = "damaged: the checksum of page " + std::to_string(page) + " does not match";
      return false;
    }
    at += size;
  }
  return true;
}

}  // namespace

bool SoundFile::decode(std::string_view bytes, SoundFile& out, std::string& error) {
  out.samples.clear();
  out.sampleRate = 0;
  if (bytes.empty()) {
    error = "an empty file";
    return false;
  }
  if (bytes.size() > std::size_t(INT_MAX)) {
    error = "too large";
    return false;
  }
  if (!checkPages(bytes, error)) return false;
  int code = 0;
  std::unique_ptr<stb_vorbis, CloseVorbis> vorbis(
      stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &code, nullptr));
  if (!vorbis) {
    error = vorbisError(code);
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels < 1 || info.channels > kMaxChannels) {
    error = std::to_string(info.channels) + " channels";
    return false;
  }
  if (info.sample_rate < unsigned(kMinRate) || info.sample_rate > unsigned(kMaxRate)) {
    error = "a rate of " + std::to_string(info.sample_rate) + " Hz";
    return false;
  }
  const int channels = info.channels;
  std::vector<float> chunk(std::size_t(4096) * channels);
  std::vector<float> mono;
  for (;;) {
    const int frames = stb_vorbis_get_samples_float_interleaved(vorbis.get(), channels, chunk.data(), int(chunk.size()));
    if (frames <= 0) break;
    if (mono.size() + std::size_t(frames) > kMaxSamples) {
      error = "more than " + std::to_string(kMaxSamples) + " samples";
      return false;
    }
    for (int f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += chunk[std::size_t(f) * channels + c];
      const float v = sum / float(channels);
      // A broken packet can decode to anything: the mixer only ever sees finite, bounded values.
      mono.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
    }
  }
  if (stb_vorbis_get_error(vorbis.get()) != VORBIS__no_error && mono.empty()) {
    error = vorbisError(stb_vorbis_get_error(vorbis.get()));
    return false;
  }
  if (mono.empty()) {
    error = "no samples";
    return false;
  }
  out.samples = std::move(mono);
  out.sampleRate = int(info.sample_rate);
  return true;
}

}  // namespace wr
