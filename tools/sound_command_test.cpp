// `redirar-tool sound render` writes the game's own rendering of a sound as a WAV file a
// sound designer can play, and says no, writing nothing, for a sound that does not render.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sound_library.h"
#include "engine/test_support.h"
#include "tools/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

using tools_test::Tool;

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(SoundCommand, RendersAShippedSoundAsTheGameDoesAndRefusesOneThatDoesNot) {
  engine::test_support::TempDir dir;
  const fs::path wav = dir.path() / "click.wav";
  ASSERT_EQ(Tool("sound render UI/click --rate 22050 -o '" + wav.string() + "'"), 0);
  std::ifstream in(wav, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string b = text.str();
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(b, 22, 2), 1u);       // mono
  EXPECT_EQ(Le(b, 24, 4), 22050u);   // the rate asked for
  EXPECT_EQ(Le(b, 34, 2), 16u);      // bits
  const auto clip = app::LoadSound("UI/click", 22050);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(Le(b, 40, 4), clip->samples.size() * 2);
  EXPECT_EQ(b.size(), 44 + clip->samples.size() * 2);
  // The loudest sample is the clip's, in 16 bits.
  int loudest = 0;
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(Le(b, i, 2)))));
  float peak = 0;
  for (float s : clip->samples) peak = std::max(peak, std::abs(s));
  EXPECT_NEAR(loudest, peak * 32767, 2);

  const fs::path none = dir.path() / "none.wav";
  EXPECT_EQ(Tool("sound render Music/none -o '" + none.string() + "'"), 1);
  EXPECT_FALSE(fs::exists(none));
}

}  // namespace
