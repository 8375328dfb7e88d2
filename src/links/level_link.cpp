/*
 * Turns a level, or a replay of one, into a short text and back. Going out, the data is written as
 * a run of variable-length integers, deflated, put in base64url and given a prefix of kind and
 * version. Coming in, the same steps run backwards, and each number is held to a range as it is
 * read, with a one-line reason for a refusal. The write and read functions must agree on the order
 * of fields, since the binary form carries no names or tags. The two check functions reuse the
 * reader on freshly written bytes, so the bounds are stated in one place.
 */
#include "links/level_link.h"

#include <cmath>
#include <cstdio>

#include "platform/render/zlib_stream.h"

namespace links {
namespace {

using bs::InputEvent;

// Bounds in the link's units.
constexpr int64_t U(double v) { return static_cast<int64_t>(v * kUnit); }
// Half the arena's width and height, measured from its centre: x runs from -95000 to 95000 and y
// from -51250 to 51250 in link units.
constexpr int64_t kArenaX = U(9.5), kArenaY = U(5.125);
// A touch lands on the screen: the camera's view, 20 x 11.25, and a little over.
constexpr int64_t kTouchX = U(10.5), kTouchY = U(6);
// Screen points are 1/100 of a pixel of the scripts' 1920 x 1080 screen; a pointer over
// the letterbox's bars reads past its edges.
constexpr int64_t kScreenUnit = 100;
// One screen width beyond either side, -192000 to 384000 in hundredths of a pixel. The same pair
// bounds both x and y.
constexpr int64_t kScreenLo = -1920 * kScreenUnit, kScreenHi = 2 * 1920 * kScreenUnit;
// In link units this is 6,000,000, which fits the int32_t that Reader::Int fills. A much larger
// limit would need a wider read.
constexpr int64_t kMaxSeconds = 600;

// Appends integers seven bits to a byte, lowest bits first, with the top bit set on each byte but
// the last. 300 becomes 0xAC 0x02.
class Writer {
 public:
  void U64(uint64_t v) {
    while (v >= 0x80) {
      out.push_back(static_cast<char>((v & 0x7f) | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<char>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. For -3, the doubled value -6 is flipped by the all-ones sign mask and gives
  // 5.
  void S64(int64_t v) { U64((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  std::string out;
};

// Reads back what Writer wrote. It holds a reference to the bytes, so the string must outlive the
// reader. After a failed read the position has already moved, so callers give up instead of trying
// again.
class Reader {
 public:
  explicit Reader(const std::string& b) : bytes_(b) {}
  bool U64(uint64_t* v) {
    uint64_t r = 0;
    // At most ten bytes, at shifts 0 to 63. Ten bytes that each ask for another fail the read
    // without setting ranOut_, because the data was malformed and not short.
    for (int shift = 0; shift < 64; shift += 7) {
      // The comma form sets the flag and then returns false. The same idiom carries the error
      // texts below: assign the message, return false.
      if (pos_ >= bytes_.size()) return ranOut_ = true, false;
      const uint8_t c = static_cast<uint8_t>(bytes_[pos_++]);
      r |= static_cast<uint64_t>(c & 0x7f) << shift;
      if (!(c & 0x80)) {
        *v = r;
        return true;
      }
    }
    return false;
  }
  // Undoes the fold of Writer::S64: 5 has its low bit set, so 2 is flipped by all ones into -3.
  bool S64(int64_t* v) {
    uint64_t u;
    if (!U64(&u)) return false;
    *v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    return true;
  }
  // A signed number within [lo, hi]; anything else fails the read.
  bool Int(int64_t lo, int64_t hi, int32_t* v) {
    // The range is checked on the full 64 bits before narrowing, so a huge value cannot wrap into
    // an allowed one. On failure *v keeps what it held.
    int64_t s;
    if (!S64(&s) || s < lo || s > hi) return false;
    *v = static_cast<int32_t>(s);
    return true;
  }
  bool Count(int max, int* n) {
    int32_t v;
    if (!Int(0, max, &v)) return false;
    *n = v;
    return true;
  }
  // True only when the last byte has been used. The decoders ask this at the end to refuse surplus
  // bytes.
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // A read failed for want of bytes: whatever it was reading, the link is cut short.
  bool ranOut() const { return ranOut_; }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
  bool ranOut_ = false;
};

// For messages only: four significant digits in world units, so 12345 reads as 1.234 or 1.235 and
// should not be parsed back.
std::string Num(int64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", static_cast<double>(v) / kUnit);
  return b;
}

// The order here is the format, and ReadLevel must follow it step by step. Values are written as
// they are, without range checks, which lets LevelProblem hand a bad level to the reader and
// collect the reason.
void WriteLevel(Writer& w, const Level& l) {
  w.S64(l.chapter);
  w.S64(l.hudBay ? 1 : 0);
  w.S64(l.ammo);
  w.S64(l.bounces);
  for (int t : l.thresholds) w.S64(t);
  w.S64(l.playerX);
  w.S64(l.playerY);
  w.S64(static_cast<int64_t>(l.walls.size()));
  for (const Wall& x : l.walls) {
    for (int32_t v : {x.x, x.y, x.w, x.h, x.angle}) w.S64(v);
  }
  w.S64(static_cast<int64_t>(l.enemies.size()));
  for (const Enemy& e : l.enemies) {
    // A flag says whether patrol numbers follow. An enemy that stands saves three numbers, and its
    // bx and by are not kept.
    w.S64(e.speed > 0 ? 1 : 0);
    for (int32_t v : {e.x, e.y, e.face}) w.S64(v);
    if (e.speed > 0)
      for (int32_t v : {e.speed, e.bx, e.by}) w.S64(v);
    for (int32_t v : {e.react, e.back, e.vision, e.points}) w.S64(v);
  }
  w.S64(static_cast<int64_t>(l.boxes.size()));
  for (const Box& b : l.boxes) {
    for (int32_t v : {b.x, b.y, b.ammo}) w.S64(v);
  }
}

// Each read is bounded as it is made, so a hostile count never reserves memory.
bool ReadLevel(Reader& r, Level* l, std::string* why) {
  // Fills *l as it goes, so a failed read leaves it half written. The decoders therefore read into
  // a local level and move it out only on success.
  int32_t v[4];
  int n;
  auto cut = [&] { return *why = "the link is cut short or damaged", false; };
  if (!r.Int(0, Limits::kChapters, &v[0]) || !r.Int(0, 1, &v[3]) || !r.Int(1, 6, &v[1]) ||
      !r.Int(1, 9, &v[2]))
    return *why = "the level's look, ammunition (1-6) or bounce limit (1-9) is out of range", false;
  // The slots do not follow the order of the stream: chapter, bay, ammunition and bounces arrive
  // in that order, but the bay sits in v[3].
  l->chapter = v[0], l->ammo = v[1], l->bounces = v[2], l->hudBay = v[3] != 0;
  for (int& t : l->thresholds) {
    int32_t x;
    if (!r.Int(1, Limits::kMaxPoints, &x)) return *why = "a medal threshold is out of range", false;
    t = x;
  }
  if (!r.Int(-kArenaX, kArenaX, &l->playerX) || !r.Int(-kArenaY, kArenaY, &l->playerY))
    return *why = "the gunman stands outside the arena", false;
  if (!r.Count(Limits::kMaxWalls, &n))
    return *why = "too many walls (a link holds " + std::to_string(Limits::kMaxWalls) + ")", false;
  // The count has passed its limit by now, so at most 24 walls are allocated.
  l->walls.assign(n, {});
  // A wall's centre may lie half a unit beyond the arena, up to 10 across and 5.625 up, since part
  // of the wall can still reach inside.
  for (Wall& x : l->walls)
    if (!r.Int(-kArenaX - U(0.5), kArenaX + U(0.5), &x.x) ||
        !r.Int(-kArenaY - U(0.5), kArenaY + U(0.5), &x.y) || !r.Int(U(0.05), U(20), &x.w) ||
        !r.Int(U(0.05), U(20), &x.h) || !r.Int(U(-180), U(180), &x.angle))
      return *why = "a wall is out of the arena or of the sizes a wall may have", false;
  if (!r.Count(Limits::kMaxEnemies, &n))
    return *why = "too many enemies (a link holds " + std::to_string(Limits::kMaxEnemies) + ")",
           false;
  l->enemies.assign(n, {});
  for (Enemy& e : l->enemies) {
    int32_t flags;
    if (!r.Int(0, 1, &flags)) return cut();
    if (!r.Int(-kArenaX, kArenaX, &e.x) || !r.Int(-kArenaY, kArenaY, &e.y) ||
        !r.Int(U(-180), U(180), &e.face))
      return *why = "an enemy stands outside the arena", false;
    if (flags && (!r.Int(1, U(20), &e.speed) || !r.Int(-kArenaX, kArenaX, &e.bx) ||
                  !r.Int(-kArenaY, kArenaY, &e.by)))
      return *why = "an enemy's patrol leaves the arena or its speed is out of range", false;
    // Puts the patrol's end where the enemy stands. LevelProblem asks for the same form, so a
    // standing enemy compares equal after a round trip.
    if (!flags) e.speed = 0, e.bx = e.x, e.by = e.y;
    if (!r.Int(U(0.05), U(10), &e.react) || !r.Int(U(0.05), U(10), &e.back) ||
        !r.Int(U(0.5), U(40), &e.vision) || !r.Int(0, 1000, &e.points))
      return *why = "an enemy's reaction, sight or points are out of range", false;
  }
  if (!r.Count(Limits::kMaxBoxes, &n))
    return *why = "too many ammunition boxes (a link holds " + std::to_string(Limits::kMaxBoxes) +
                  ")",
           false;
  l->boxes.assign(n, {});
  for (Box& b : l->boxes)
    if (!r.Int(-kArenaX, kArenaX, &b.x) || !r.Int(-kArenaY, kArenaY, &b.y) ||
        !r.Int(1, 6, &b.ammo))
      return *why = "an ammunition box is outside the arena or holds 0 or over 6", false;
  return true;
}

// The low two bits hold the kind, where 3 is unused; the next two say whether a position follows
// and whether it is in screen pixels. A press at a world point is 4, one at a screen point 12, a
// release with no position 2.
constexpr uint64_t kDown = 0, kMove = 1, kUp = 2, kHasPos = 4, kScreen = 8;

int64_t Ticks(double seconds) { return std::llround(seconds * kUnit); }

// Times are stored as differences, but each absolute time is rounded first so that errors do not
// add up. Events at 1.00004 and 1.00008 give ticks 10000 and 10001, stored as 10000 and 1;
// rounding the gap itself would lose that last tick.
void WriteEvents(Writer& w, const std::vector<InputEvent>& events) {
  w.S64(static_cast<int64_t>(events.size()));
  int64_t last = 0;
  for (const InputEvent& e : events) {
    uint64_t k = e.kind == InputEvent::Kind::Down ? kDown : e.kind == InputEvent::Kind::Up ? kUp : kMove;
    if (e.hasPosition) k |= kHasPos | (e.worldPosition ? 0 : kScreen);
    w.S64(static_cast<int64_t>(k));
    const int64_t t = Ticks(e.t);
    w.S64(t - last);
    last = t;
    if (e.hasPosition) {
      const double unit = e.worldPosition ? kUnit : kScreenUnit;
      w.S64(std::llround(e.position.x * unit));
      w.S64(std::llround(e.position.y * unit));
    }
  }
}

// Rebuilds absolute times by summing the differences. These cannot be negative, so the events come
// out in time order.
bool ReadEvents(Reader& r, int max, std::vector<InputEvent>* out, std::string* why) {
  int n;
  if (!r.Count(max, &n))
    return *why = "too many input events (at most " + std::to_string(max) + ")", false;
  out->assign(n, {});
  int64_t t = 0;
  for (InputEvent& e : *out) {
    int32_t k, dt, x, y;
    // Refuses the unused kind 3, and a screen bit without a position, which WriteEvents does not
    // produce.
    if (!r.Int(0, 15, &k) || (k & 3) == 3 || ((k & kScreen) && !(k & kHasPos)))
      return *why = "an input event is of no known kind", false;
    // The running sum is tested after each step, so no event passes the ten-minute limit however
    // the time is divided.
    if (!r.Int(0, kMaxSeconds * kUnit, &dt) || (t += dt) > kMaxSeconds * kUnit)
      return *why = "the input runs past ten minutes", false;
    e.t = static_cast<double>(t) / kUnit;
    e.kind = (k & 3) == kDown ? InputEvent::Kind::Down
             : (k & 3) == kUp ? InputEvent::Kind::Up
                              : InputEvent::Kind::Move;
    e.hasPosition = (k & kHasPos) != 0;
    e.worldPosition = e.hasPosition && !(k & kScreen);
    // The bounds and the unit depend on the coordinate system, so the flags must be settled before
    // x and y are read.
    if (e.hasPosition) {
      const bool world = e.worldPosition;
      if (!r.Int(world ? -kTouchX : kScreenLo, world ? kTouchX : kScreenHi, &x) ||
          !r.Int(world ? -kTouchY : kScreenLo, world ? kTouchY : kScreenHi, &y))
        return *why = "a touch lies off the screen", false;
      const double unit = world ? kUnit : kScreenUnit;
      e.position = {static_cast<float>(x / unit), static_cast<float>(y / unit)};
    } else if (e.kind == InputEvent::Kind::Down) {
      // A move or a release may come without a position, but a press may not.
      return *why = "a press has no place", false;
    }
  }
  return true;
}

// "X1." then the payload.
bool Unwrap(const std::string& text, char kind, std::string* binary, std::string* why) {
  // Keeps what follows the last '#', so a whole address can be pasted. With no '#', the entire
  // text is taken as the link.
  std::string s = text;
  if (const size_t hash = s.rfind('#'); hash != std::string::npos) s = s.substr(hash + 1);
  // The length is checked before any decoding, so the work done on a pasted text stays limited.
  if (s.size() > Limits::kMaxText) return *why = "the link is too long to be one of this game's", false;
  const char k = LinkKind(s);
  if (!k) return *why = "this is not a Bankshot link", false;
  if (k != kind)
    return *why = k == 'L' ? "this is a level's link, not a replay's"
                           : "this is a replay's link, not a level's",
           false;
  size_t dot = s.find('.');
  // LinkKind has already made sure of one to five digits before the dot, so the number is at most
  // 99999 and strtol cannot overflow.
  const long version = std::strtol(s.substr(1, dot - 1).c_str(), nullptr, 10);
  if (version < 1) return *why = "this is not a Bankshot link", false;
  if (version > kVersion)
    return *why = "this link was made by a newer version of the game (link version " +
                  s.substr(1, dot - 1) + "; this one reads " + std::to_string(kVersion) + ")",
           false;
  std::string z;
  if (!Base64UrlDecode(s.substr(dot + 1), &z) ||
      !bs::ZlibInflate(z, Limits::kMaxBinary, binary))
    return *why = "the link is cut short or damaged", false;
  return true;
}

// With version 1 the result starts with "L1." or "R1.", the shape LinkKind looks for.
std::string Wrap(char kind, const std::string& binary) {
  return std::string(1, kind) + std::to_string(kVersion) + "." +
         Base64UrlEncode(bs::ZlibCompress(binary));
}

}  // namespace

// Lists are compared element by element, so the same walls in another order make a different
// level. The size test comes first and keeps the index valid in both lists.
bool Level::operator==(const Level& o) const {
  auto same = [](const auto& a, const auto& b, auto eq) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!eq(a[i], b[i])) return false;
    return true;
  };
  return chapter == o.chapter && hudBay == o.hudBay && ammo == o.ammo && bounces == o.bounces &&
         thresholds == o.thresholds && playerX == o.playerX && playerY == o.playerY &&
         same(walls, o.walls,
              [](const Wall& a, const Wall& b) {
                return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.angle == b.angle;
              }) &&
         same(enemies, o.enemies,
              [](const Enemy& a, const Enemy& b) {
                return a.x == b.x && a.y == b.y && a.face == b.face && a.speed == b.speed &&
                       a.bx == b.bx && a.by == b.by && a.react == b.react && a.back == b.back &&
                       a.vision == b.vision && a.points == b.points;
              }) &&
         same(boxes, o.boxes, [](const Box& a, const Box& b) {
           return a.x == b.x && a.y == b.y && a.ammo == b.ammo;
         });
}

// Looks at the prefix alone: a letter, one to five digits and a dot. "L1." passes with no payload
// at all, so a nonzero answer does not mean that the link will decode.
char LinkKind(const std::string& text) {
  std::string s = text;
  if (const size_t hash = s.rfind('#'); hash != std::string::npos) s = s.substr(hash + 1);
  if (s.size() < 3 || (s[0] != 'L' && s[0] != 'R')) return 0;
  const size_t dot = s.find('.');
  if (dot == std::string::npos || dot < 2 || dot > 6) return 0;
  for (size_t i = 1; i < dot; ++i)
    if (s[i] < '0' || s[i] > '9') return 0;
  return s[0];
}

// Writes the level and reads it back, so the answer comes from the decoder's own bounds. Returns
// an empty text when there is nothing to report.
std::string LevelProblem(const Level& l) {
  // What the decoder bounds, said for the encoder's caller.
  Writer w;
  WriteLevel(w, l);
  Reader r(w.out);
  Level back;
  std::string why;
  // Oversized lists stop the test before ReadLevel runs, leaving why empty, and the general
  // message is used instead.
  if (l.walls.size() > Limits::kMaxWalls || l.enemies.size() > Limits::kMaxEnemies ||
      l.boxes.size() > Limits::kMaxBoxes || !ReadLevel(r, &back, &why))
    return why.empty() ? "more walls, enemies or boxes than a link holds" : why;
  // The writer drops the patrol of a standing enemy, so the reader cannot notice one; it has to be
  // looked for in the original.
  for (const Enemy& e : l.enemies)
    if (e.speed == 0 && (e.bx != e.x || e.by != e.y))
      return "an enemy that stands has a patrol (" + Num(e.bx) + ", " + Num(e.by) + ")";
  return "";
}

std::string EventsProblem(const std::vector<InputEvent>& events, int maxEvents) {
  // Checked before writing, because WriteEvents stores any other kind as a move and the difference
  // would be lost.
  for (const InputEvent& e : events)
    if (e.kind != InputEvent::Kind::Down && e.kind != InputEvent::Kind::Move &&
        e.kind != InputEvent::Kind::Up)
      return "a link holds presses, moves and releases, not clicks, sliders or overlay taps";
  Writer w;
  WriteEvents(w, events);
  Reader r(w.out);
  std::vector<InputEvent> back;
  std::string why;
  if (events.size() > static_cast<size_t>(maxEvents) || !ReadEvents(r, maxEvents, &back, &why))
    return why.empty() ? "too many input events" : why;
  // Compares the unrounded times, which catches steps back smaller than a tick. 1.00004 followed
  // by 1.00002 rounds to the same tick and passes the reader, but is refused here.
  double last = 0;
  for (const InputEvent& e : events) {
    if (e.t < last) return "the input's times go backwards";
    last = e.t;
  }
  return "";
}

// Level first, then proof, both as given. LevelProblem and EventsProblem tell a caller beforehand
// whether the decoder will take them.
std::string EncodeLevelLink(const LevelLink& link) {
  Writer w;
  WriteLevel(w, link.level);
  WriteEvents(w, link.proof);
  return Wrap('L', w.out);
}

std::string EncodeReplayLink(const ReplayLink& link) {
  Writer w;
  // The first number picks the form: 0 is followed by a level number, 1 by a whole level.
  w.S64(link.levelNumber ? 0 : 1);
  if (link.levelNumber) w.S64(link.levelNumber);
  else WriteLevel(w, link.level);
  // The cast keeps all 64 bits, and DecodeReplayLink casts back, so a seed with its top bit set
  // survives.
  w.S64(static_cast<int64_t>(link.seed));
  WriteEvents(w, link.events);
  return Wrap('R', w.out);
}

bool DecodeLevelLink(const std::string& text, LevelLink* out, std::string* error) {
  std::string binary, why;
  if (!Unwrap(text, 'L', &binary, &why)) return *error = why, false;
  Reader r(binary);
  LevelLink l;
  // Running out of bytes takes precedence over the reader's own reason. A link cut off inside a
  // wall would otherwise be reported as a wall out of the arena.
  if (!ReadLevel(r, &l.level, &why) ||
      !ReadEvents(r, Limits::kMaxProofEvents, &l.proof, &why))
    return *error = r.ranOut() || why.empty() ? "the link is cut short or damaged" : why, false;
  if (!r.AtEnd()) return *error = "the link is damaged (bytes past its end)", false;
  *out = std::move(l);
  return true;
}

bool DecodeReplayLink(const std::string& text, ReplayLink* out, std::string* error) {
  std::string binary, why;
  if (!Unwrap(text, 'R', &binary, &why)) return *error = why, false;
  Reader r(binary);
  ReplayLink l;
  int32_t source, number;
  int64_t seed;
  // The order mirrors EncodeReplayLink: form, level or number, seed, events. As in
  // DecodeLevelLink, *out is touched only after the last check.
  if (!r.Int(0, 1, &source)) return *error = "the link is cut short or damaged", false;
  if (source == 0) {
    if (!r.Int(1, 80, &number)) return *error = "the replay names no level from 1 to 80", false;
    l.levelNumber = number;
  } else if (!ReadLevel(r, &l.level, &why)) {
    return *error = r.ranOut() ? "the link is cut short or damaged" : why, false;
  }
  if (!r.S64(&seed)) return *error = "the link is cut short or damaged", false;
  l.seed = static_cast<uint64_t>(seed);
  if (!ReadEvents(r, Limits::kMaxReplayEvents, &l.events, &why))
    return *error = r.ranOut() ? "the link is cut short or damaged" : why, false;
  if (!r.AtEnd()) return *error = "the link is damaged (bytes past its end)", false;
  *out = std::move(l);
  return true;
}

namespace {
// A character's place is its six-bit value; Base64UrlDecode computes the same values by
// arithmetic, so the two must change together.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Gathers bits in acc and emits them six at a time. The byte 0x4D gives 19, 'T', and leaves the
// bits 01, which are padded with zeros to 16, 'Q'. The result is "TQ", with no '=' added.
std::string Base64UrlEncode(const std::string& bytes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  if (bits) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

// The reverse: "TQ" holds twelve bits, of which eight make the byte and the last four are dropped
// unchecked. A character outside the alphabet fails the call and leaves *out as it was.
bool Base64UrlDecode(const std::string& text, std::string* out) {
  std::string r;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '-') v = 62;
    else if (c == '_') v = 63;
    else if (c == '=') continue;  // padding, should a chat add it
    else return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  *out = std::move(r);
  return true;
}

}  // namespace links
