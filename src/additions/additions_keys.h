#pragma once

// Keys of the additions store (never the preference store's: those stay as specified).
namespace additions_keys {
inline constexpr const char* kVibration = "vibration";  // 1 on (the default), 0 off
inline constexpr const char* kHintsUsed = "hints.used";
// Build index of a level to start with a hint shown (set by the level-failed panel's Hint).
inline constexpr const char* kHintPending = "hint.pending";
// "levels": the main menu opens on its level-select screen (the pause panel's Levels).
inline constexpr const char* kMenuOpen = "menu.open";
inline constexpr const char* kTipPrefix = "tip.";      // + the tip's name: seen
inline constexpr const char* kLossesPrefix = "losses.";  // + build index: losses in a row
}  // namespace additions_keys
