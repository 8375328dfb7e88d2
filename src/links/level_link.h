// A level, its proof and a replay as text a link can carry (docs/editor.md): a versioned
// binary form, deflated, base64url. Everything read from a link is untrusted: every count,
// size, position and number is bounded, nothing names a file, and anything refused says why.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/scripted_pointer.h"

namespace links {

// Numbers are kept as whole multiples of their unit, so a level goes through a link and back
// to the same file: 1/10000 of a world unit, a degree, a second.
constexpr int kUnit = 10000;

struct Wall {
  int32_t x = 0, y = 0, w = 0, h = 0, angle = 0;
};

struct Enemy {
  int32_t x = 0, y = 0;
  int32_t face = 0;   // the direction it looks along, counter-clockwise from +x
  int32_t speed = 0;  // 0: it stands
  int32_t bx = 0, by = 0;  // the far end of its patrol; it starts at the near one
  int32_t react = kUnit, back = kUnit, vision = 10 * kUnit;
  int32_t points = 50;  // whole points
};

struct Box {
  int32_t x = 0, y = 0;
  int32_t ammo = 5;
};

struct Level {
  int chapter = 1;  // the look: a chapter's floor and wall sprites, or 0 for the frame's own
  bool hudBay = true;  // the block under the HUD's panel, as in every designed level
  int ammo = 6, bounces = 5;
  std::array<int, 3> thresholds{50, 100, 150};  // whole points
  int32_t playerX = -6 * kUnit, playerY = -3 * kUnit;
  std::vector<Wall> walls;  // beside the HUD's bay, which every level has
  std::vector<Enemy> enemies;
  std::vector<Box> boxes;
  bool operator==(const Level&) const;
};

// What a link may hold, and what the decoder refuses past it.
struct Limits {
  static constexpr int kChapters = 8;
  static constexpr int kMaxWalls = 24, kMaxEnemies = 12, kMaxBoxes = 6;
  static constexpr int kMaxProofEvents = 64, kMaxReplayEvents = 4000;
  static constexpr int kMaxPoints = 10000;
  static constexpr size_t kMaxBinary = 64 * 1024;  // inflated
  static constexpr size_t kMaxText = 48 * 1024;    // the link as given
};

// A shared level with the shots that prove it.
struct LevelLink {
  Level level;
  std::vector<bs::InputEvent> proof;  // pointer events only
};

// A win played back: the level by its number (1-80), or the level itself.
struct ReplayLink {
  int levelNumber = 0;  // 0: `level` holds it
  Level level;
  uint64_t seed = 1;
  std::vector<bs::InputEvent> events;
};

constexpr int kVersion = 1;

// "L1." or "R1." and the payload; the whole address of the site may come before it.
std::string EncodeLevelLink(const LevelLink& link);
std::string EncodeReplayLink(const ReplayLink& link);
// Anything after the last '#' of `text` (or all of it). False with one line for a person.
bool DecodeLevelLink(const std::string& text, LevelLink* out, std::string* error);
bool DecodeReplayLink(const std::string& text, ReplayLink* out, std::string* error);
// 'L', 'R', or 0 for what is not a link of this game.
char LinkKind(const std::string& text);

// Every bound the decoder holds a level to; empty when it holds. The encoder asks too, so
// no link is made that would be refused.
std::string LevelProblem(const Level& level);
std::string EventsProblem(const std::vector<bs::InputEvent>& events, int maxEvents);

std::string Base64UrlEncode(const std::string& bytes);
bool Base64UrlDecode(const std::string& text, std::string* out);

}  // namespace links
