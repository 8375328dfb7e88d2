// The sprite painters, one family per file, and the colours they share.
#pragma once

#include "art/atlas_pack.h"
#include "art/paint.h"

namespace bs::art {

// World sprites are painted at about the pixel density of a 1080-line screen
// showing 11.2 units of height.
inline constexpr float kWorldPpu = 96;

namespace palette {
inline constexpr Color kSlate = Hex(0x1b232e);
inline constexpr Color kGrid = Hex(0x2c3947);
inline constexpr Color kWall = Hex(0xdde3ea);
inline constexpr Color kWallEdge = Hex(0x8a96a5);
inline constexpr Color kInk = Hex(0x11161d);
inline constexpr Color kSkin = Hex(0xf0c49a);
inline constexpr Color kGun = Hex(0x2a2f37);
inline constexpr Color kGunLight = Hex(0x6b7482);
inline constexpr Color kTeal = Hex(0x20c2ae);
inline constexpr Color kTealDark = Hex(0x0c6a61);
inline constexpr Color kRed = Hex(0xe24a4a);
inline constexpr Color kRedDark = Hex(0x7d1c1c);
inline constexpr Color kBlood = Hex(0xa3141b);
inline constexpr Color kYellow = Hex(0xffe13b);
inline constexpr Color kOrange = Hex(0xffa12b);
inline constexpr Color kGold = Hex(0xf6c343);
inline constexpr Color kGoldDark = Hex(0xb07a12);
inline constexpr Color kCrate = Hex(0x9b7a45);
inline constexpr Color kCrateDark = Hex(0x5e4520);
inline constexpr Color kUi = Hex(0x33475e);
inline constexpr Color kUiLight = Hex(0x5b7894);
}  // namespace palette

// A star or burst with `points` tips, pointing up; inner and outer radii.
float SdStar(P p, int points, float outer, float inner);

void PaintActors(AtlasBuilder& out);
void PaintWorld(AtlasBuilder& out);
void PaintEffects(AtlasBuilder& out);
void PaintInterface(AtlasBuilder& out);
void PaintChapters(AtlasBuilder& out);

}  // namespace bs::art
