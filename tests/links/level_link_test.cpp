// Levels, proofs and replays as links: the round trip, the size, and what the decoder refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"
#include "links/level_link.h"
#include "links/level_scene.h"
#include "platform/render/zlib_stream.h"
#include "support/run_command.h"
#include "support/scratch.h"

namespace {

using bs::InputEvent;
using bs::test::Scratch;
using links::kUnit;

// Tests the text links that carry a level with its proof, or a recorded game, from encoding
// through refusal to play. Busy and Proof give values that are awkward to store, which must come
// back equal field by field. For links that the encoder would not make, S and Binary write the
// payload number by number and Link wraps it as the encoder does. The last tests go further and
// play a level or a recording both directly and through its link, in process or with the command
// line tools, expecting identical results.
const std::string kContent = BANKSHOT_CONTENT_DIR;

// worldPosition is set only together with a position, so Ev(0.2, K::Up) has both flags false
// although world defaults to true. Events made here can then be compared flag by flag after
// decoding.
InputEvent Ev(double t, InputEvent::Kind k, bool pos = false, bool world = true, float x = 0,
              float y = 0) {
  InputEvent e;
  e.t = t;
  e.kind = k;
  e.hasPosition = pos;
  e.worldPosition = pos && world;
  e.position = {x, y};
  return e;
}

// A legal level with many values off any round grid or at the edge of their range: an angle of
// -1799999 where 1800000 is the limit, and a box at 95000, -51250. Lengths count 10000 to the
// unit, so the gunman at -81234 stands at -8.1234.
links::Level Busy() {
  links::Level l;
  l.chapter = 0;
  l.hudBay = false;
  l.ammo = 4;
  l.bounces = 9;
  l.thresholds = {30, 60, 250};
  l.playerX = -81234;
  l.playerY = 31234;
  l.walls = {{10000, -20000, 5000, 35000, -1799999}, {-94000, 51000, 200000, 500, 265651}};
  links::Enemy patrol{40000, 10000, -450000, 25000, 80000, -40000, 5000, 20000, 120000, 100};
  links::Enemy sentry;
  // A patrol runs from x, y to bx, by; giving both ends the same point makes this enemy stand
  // still.
  sentry.x = sentry.bx = 60000;
  sentry.y = sentry.by = -30000;
  sentry.face = 1800000;
  l.enemies = {patrol, sentry};
  l.boxes = {{0, 0, 1}, {95000, -51250, 6}};
  return l;
}

std::vector<InputEvent> Proof() {
  using K = InputEvent::Kind;
  // Covers the shapes an event can take: a place in the world, a place on the screen, and no place
  // at all. The last two share the time 3.4375, so a step of zero between events must survive as
  // well.
  return {Ev(0.1, K::Down, true, true, 2.3209f, -5.4296f), Ev(0.15, K::Move, true, false, 1919.99f, 0),
          Ev(0.2, K::Up), Ev(3.4375, K::Down, true, true, -10.5f, 6), Ev(3.4375, K::Up, true, true, 1, 1)};
}

// Times and positions are compared for equality, not nearness, since a replay has to feed the game
// the same numbers. The size is an ASSERT because the loop indexes both lists; when it fails, it
// ends this function and not the calling test.
void ExpectSameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].t, b[i].t) << i;
    EXPECT_EQ(a[i].kind, b[i].kind) << i;
    EXPECT_EQ(a[i].hasPosition, b[i].hasPosition) << i;
    EXPECT_EQ(a[i].worldPosition, b[i].worldPosition) << i;
    EXPECT_EQ(a[i].position.x, b[i].position.x) << i;
    EXPECT_EQ(a[i].position.y, b[i].position.y) << i;
  }
}

// The payload of a hand-made binary, as a link of that kind.
std::string Link(char kind, const std::string& binary, int version = links::kVersion) {
  // The kind and the version stay readable in front of the compressed part: Link('L', b, 2) starts
  // with "L2.". The version can thus be refused without reading the payload.
  return std::string(1, kind) + std::to_string(version) + "." +
         links::Base64UrlEncode(bs::ZlibCompress(binary));
}

// Appends one signed number in the links' variable length form. The sign is folded into the lowest
// bit, so small numbers of either sign stay short: -1 becomes 1, 1 becomes 2, and -60000 becomes
// 119999. Seven bits then go out at a time, lowest first, with the top bit set on every byte but
// the last: 119999 is written as BF A9 07.
void S(std::string& out, int64_t v) {
  // v >> 63 is all ones for a negative number and zero otherwise, so the xor flips the doubled
  // value only for negatives. Doubling is done unsigned because the signed shift could overflow.
  uint64_t u = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  while (u >= 0x80) out.push_back(static_cast<char>((u & 0x7f) | 0x80)), u >>= 7;
  out.push_back(static_cast<char>(u));
}

// Each number marks its own end, so the results can be joined with +: a header followed by
// Binary({0, 0}) is the same as one longer list.
std::string Binary(std::initializer_list<int64_t> values) {
  std::string b;
  for (int64_t v : values) S(b, v);
  return b;
}

TEST(LevelLink, LevelsProofsAndReplaysComeBackAsTheyWent) {
  links::LevelLink in{Busy(), Proof()};
  const std::string text = links::EncodeLevelLink(in);
  // rfind with position 0 can match only at the start, which makes this a test of the prefix.
  EXPECT_EQ(text.rfind("L1.", 0), 0u);
  links::LevelLink out;
  std::string err;
  // As given, and as the fragment of the site's address.
  for (const std::string& t : {text, "https://example.org/bankshot/#" + text}) {
    // out is used for both rounds without being cleared, so a decoder that added to the old proof
    // instead of replacing it would fail the size check in the second.
    ASSERT_TRUE(links::DecodeLevelLink(t, &out, &err)) << err;
    EXPECT_TRUE(out.level == in.level);
    ExpectSameEvents(out.proof, in.proof);
  }
  EXPECT_EQ(links::LevelProblem(in.level), "");

  // Number 0 stands for a replay that carries its own level; any other number names a level of the
  // game, and then the level is not compared.
  for (int number : {0, 80}) {
    links::ReplayLink r;
    r.levelNumber = number;
    r.level = Busy();
    // Has its top bit set and fills all 64 bits, so a seed cut to 32 bits or mangled by a signed
    // conversion would show.
    r.seed = 0xfedcba9876543210ull;
    r.events = Proof();
    links::ReplayLink back;
    ASSERT_TRUE(links::DecodeReplayLink(links::EncodeReplayLink(r), &back, &err)) << err;
    EXPECT_EQ(back.levelNumber, number);
    if (!number) {
      EXPECT_TRUE(back.level == r.level);
    }
    EXPECT_EQ(back.seed, r.seed);
    ExpectSameEvents(back.events, r.events);
  }
}

TEST(LevelLink, TwelveWallsAndEightEnemiesFitInTwoThousandCharacters) {
  // Values off every grid, so the deflater finds little to share.
  std::mt19937 rng(7);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  links::LevelLink l;
  // The bounds are the widest values a link accepts for a wall. Calls of in() inside braces are
  // evaluated from left to right, so each number drawn goes to the same field every time.
  for (int i = 0; i < 12; ++i)
    l.level.walls.push_back({in(-95000, 95000), in(-51250, 51250), in(500, 200000),
                             in(500, 200000), in(-1800000, 1800000)});
  for (int i = 0; i < 8; ++i)
    l.level.enemies.push_back({in(-95000, 95000), in(-51250, 51250), in(-1800000, 1800000),
                               in(1, 200000), in(-95000, 95000), in(-51250, 51250),
                               in(500, 100000), in(500, 100000), in(5000, 400000), in(0, 1000)});
  for (int i = 0; i < 6; ++i)
    l.level.boxes.push_back({in(-95000, 95000), in(-51250, 51250), in(1, 6)});
  // Six shots, each a press and a release 0.1 seconds later. The spacing of 1.2345 seconds keeps
  // the times off round numbers too.
  for (int s = 0; s < 6; ++s) {
    l.proof.push_back(Ev(s * 1.2345 + 0.1, InputEvent::Kind::Down, true, true,
                         in(-95000, 95000) / 1e4f, in(-51250, 51250) / 1e4f));
    l.proof.push_back(Ev(s * 1.2345 + 0.2, InputEvent::Kind::Up));
  }
  // The length means something only if the level is one that a link may hold.
  ASSERT_EQ(links::LevelProblem(l.level), "");
  const std::string text = links::EncodeLevelLink(l);
  EXPECT_LE(text.size(), 2000u);
  std::printf("12 walls, 8 enemies, 6 boxes, 6 shots: %zu characters\n", text.size());
  links::LevelLink back;
  std::string err;
  ASSERT_TRUE(links::DecodeLevelLink(text, &back, &err)) << err;
  EXPECT_TRUE(back.level == l.level);
}

TEST(LevelLink, RefusesWhatIsNotASoundLinkAndSaysWhy) {
  // A level header: chapter, HUD bay, ammo, bounces, thresholds, the gunman.
  auto head = [](int64_t chapter, int64_t ammo, int64_t bounces) {
    // The HUD bay, the thresholds and the gunman are fixed to legal values, so a case varies the
    // look, the ammunition or the bounces and nothing else.
    return Binary({chapter, 1, ammo, bounces, 50, 100, 150, -60000, -30000});
  };
  // The four zeros are the counts of walls, enemies, boxes and proof events, in that order. A case
  // that gives a count of 1 puts that item's numbers right after it.
  const std::string good = head(1, 6, 5) + Binary({0, 0, 0, 0});
  const std::string goodLink = Link('L', good);
  links::LevelLink ok;
  std::string err;
  // The unchanged link must be accepted first; otherwise the cases below could be refused for a
  // reason that they share.
  ASSERT_TRUE(links::DecodeLevelLink(goodLink, &ok, &err)) << err;

  // A mebibyte of zeros compresses to about a kilobyte, so the link is short while its contents
  // are far larger than a level. It must be refused by the bound on inflating.
  std::string bomb(1 << 20, '\0');
  std::string damaged = goodLink;
  // Puts 'A' there, or 'B' if it already was 'A', so the character always changes and still
  // belongs to the Base64 alphabet. It lies near the end, where a zlib stream keeps its checksum.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  // Several cases go just past a limit: ammunition 7 where the good link has 6, an angle of
  // 1800001, a gunman at -96000 where 95000 is the edge. The count of 1000000000000 enemies is
  // followed by no enemy, so it has to be refused on the count itself.
  const struct {
    std::string link, says;
  } cases[] = {
      {"hello", "not a Bankshot link"},
      {"", "not a Bankshot link"},
      {"L1.", "cut short or damaged"},
      {"L1.***", "cut short or damaged"},
      {Link('R', good), "a replay's link"},
      {Link('L', good, 2), "newer version of the game (link version 2; this one reads 1)"},
      {damaged, "damaged"},
      {goodLink.substr(0, goodLink.size() - 4), "cut short or damaged"},
      {Link('L', good + Binary({0})), "bytes past its end"},
      {Link('L', good.substr(0, good.size() - 1)), "cut short or damaged"},
      {Link('L', bomb), "cut short or damaged"},
      {Link('L', head(9, 6, 5) + Binary({0, 0, 0, 0})), "look, ammunition"},
      {Link('L', head(1, 7, 5) + Binary({0, 0, 0, 0})), "look, ammunition"},
      {Link('L', head(1, 6, 0) + Binary({0, 0, 0, 0})), "look, ammunition"},
      {Link('L', Binary({1, 1, 6, 5, 50, 100, 150, -96000, 0, 0, 0, 0, 0})), "gunman stands outside"},
      {Link('L', head(1, 6, 5) + Binary({25})), "too many walls"},
      {Link('L', head(1, 6, 5) + Binary({1, 0, 0, 0, 0, 0})), "a wall is out of the arena"},
      {Link('L', head(1, 6, 5) + Binary({1, 0, 0, 5000, 5000, 1800001})), "a wall is out"},
      {Link('L', head(1, 6, 5) + Binary({0, 1000000000000})), "too many enemies"},
      {Link('L', head(1, 6, 5) + Binary({0, 1, 0, 0, 60000, 0})), "enemy stands outside"},
      {Link('L', head(1, 6, 5) + Binary({0, 1, 1, 0, 0, 0, 0, 0, 0})), "patrol leaves the arena"},
      {Link('L', head(1, 6, 5) + Binary({0, 1, 0, 0, 0, 0, 10000, 10000, 100000, 1001})),
       "reaction, sight or points"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 1, 0, 0, 7})), "ammunition box"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 65})), "too many input events"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 1, 0, 1000})), "a press has no place"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 1, 3, 0})), "no known kind"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 2, 2, 5000000, 2, 1100000})), "past ten minutes"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 1, 4, 1000, 0, 70000})), "off the screen"},
      {Link('L', head(1, 6, 5) + Binary({0, 0, 0, 1, 2, -1})), "past ten minutes"},
      {Link('R', Binary({0, 81, 1, 0})), "no level from 1 to 80"},
  };
  for (const auto& c : cases) {
    links::LevelLink out;
    std::string why;
    EXPECT_FALSE(links::DecodeLevelLink(c.link, &out, &why)) << c.link;
    // The level decoder turns away any replay link, so the replay decoder is asked as well and its
    // reason replaces the first in why. The case that expects "a replay's link" keeps the level
    // decoder's answer. For the empty link, link[0] is the terminating null, which std::string
    // allows.
    if (c.link[0] == 'R' && c.says != "a replay's link") {
      links::ReplayLink r;
      EXPECT_FALSE(links::DecodeReplayLink(c.link, &r, &why));
    }
    EXPECT_NE(why.find(c.says), std::string::npos) << c.says << " / " << why;
  }
}

TEST(LevelLink, InflatingStopsAtItsBoundAndAtABadCheck) {
  const std::string text(5000, 'x');
  const std::string z = bs::ZlibCompress(text);
  std::string out;
  // The bound is inclusive: 5000 bytes fit in 5000, and 4999 refuses the same stream below.
  EXPECT_TRUE(bs::ZlibInflate(z, 5000, &out));
  EXPECT_EQ(out, text);
  EXPECT_FALSE(bs::ZlibInflate(z, 4999, &out));
  std::string bad = z;
  // The last byte belongs to the checksum that closes a zlib stream. The text itself still
  // inflates, so only a comparison of the checksum can notice the change.
  bad.back() ^= 1;
  EXPECT_FALSE(bs::ZlibInflate(bad, 5000, &out));
  EXPECT_FALSE(bs::ZlibInflate(z.substr(0, z.size() / 2), 5000, &out));
}

// Takes a level's name or the path of a scene file, both of which are used below. It uses EXPECT
// because a function that returns a value cannot hold an ASSERT.
lt::LevelRef Ref(const std::string& arg) {
  lt::LevelRef r;
  std::string err;
  EXPECT_TRUE(lt::ResolveLevel(arg, kContent, &r, &err)) << err;
  return r;
}

TEST(LevelLink, DesignedLevelsPlayTheSameThroughALink) {
  // A sentry behind walls in the HUD's chapter look, six patrols, and a box.
  for (const char* name : {"Level7", "TestPatrol", "Level33"}) {
    SCOPED_TRACE(name);
    const lt::LevelRef original = Ref(name);
    links::LevelLink link;
    std::vector<std::string> notes;
    std::string err;
    ASSERT_TRUE(links::LevelFromScene(kContent, original.file, &link.level, &notes, &err)) << err;
    // notes[0] is evaluated only when the expectation fails, and then the list has an entry.
    EXPECT_TRUE(notes.empty()) << notes[0];
    lt::Solution sol;
    ASSERT_TRUE(lt::LoadSolution(lt::SolutionPath(kContent, original), &sol, &err)) << err;
    // The stored solution serves as the proof, so the link carries a game that is known to win.
    link.proof = sol.events;
    links::LevelLink back;
    ASSERT_TRUE(links::DecodeLevelLink(links::EncodeLevelLink(link), &back, &err)) << err;
    const std::string file = Scratch() + "/" + name + ".json";
    std::ofstream(file) << links::LevelSceneText(back.level, "test");
    const lt::LevelRef shared = Ref(file);

    lt::RunSpec spec;
    spec.events = sol.events;
    spec.confirm = true;
    const lt::RunResult a = lt::RunLevel(kContent, original, spec);
    // Only the events change between the runs, from the stored ones to those read out of the link;
    // the other settings in spec are shared.
    spec.events = back.proof;
    const lt::RunResult b = lt::RunLevel(kContent, shared, spec);
    // Without this, two runs that lost in the same way would pass the comparisons below.
    EXPECT_EQ(a.outcome, lt::Outcome::Won);
    EXPECT_EQ(b.outcome, a.outcome);
    EXPECT_EQ(b.score, a.score);
    // Compared exactly: a wall, a press or an enemy shifted slightly by rounding in the link could
    // move the moment of the win.
    EXPECT_EQ(b.time, a.time);
    EXPECT_EQ(b.killed, a.killed);
    EXPECT_EQ(b.banksPerShot, a.banksPerShot);
    EXPECT_EQ(b.thresholds, a.thresholds);
    EXPECT_TRUE(b.logErrors.empty());
  }
}

TEST(LevelLink, LevelsALinkCannotHoldAreRefusedByName) {
  const struct {
    const char* level;
    const char* says;
  } cases[] = {{"Level80", "turning bar"},
               {"Level55", "the gunman walks"},
               {"Level43", "Wall1 is a wall that vanishes"},
               {"Level60", "changes a template (@BalaEnemy#Proyectil)"}};
  for (const auto& c : cases) {
    links::Level l;
    std::string err;
    // Passing nullptr for the notes is allowed; the reason for the refusal comes through err.
    EXPECT_FALSE(links::LevelFromScene(kContent, Ref(c.level).file, &l, nullptr, &err));
    EXPECT_NE(err.find(c.says), std::string::npos) << c.level << ": " << err;
  }
}

TEST(LevelLink, TheToolsGoBetweenFilesAndLinks) {
  const std::string bin = BANKSHOT_BINARY, dir = Scratch();
  auto enc = bs::test::RunCommand(bin + " link encode Level33", dir + "/enc");
  ASSERT_EQ(enc.code, 0) << enc.err;
  // The link is the first line of standard output and is cut at the newline to be passed on; the
  // count of characters goes to standard error.
  const std::string link = enc.out.substr(0, enc.out.find('\n'));
  EXPECT_NE(enc.err.find("characters"), std::string::npos);

  auto check = bs::test::RunCommand(bin + " check '" + link + "' --jobs 2", dir + "/check");
  EXPECT_EQ(check.code, 0) << check.out << check.err;

  auto dec = bs::test::RunCommand(bin + " link decode '" + link + "' --out " + dir + "/out", dir + "/dec");
  ASSERT_EQ(dec.code, 0) << dec.err;
  // Decoding writes the level and its proof as two files, so the check has to be pointed at the
  // second with --solution.
  auto again = bs::test::RunCommand(bin + " check " + dir + "/out/level.json --solution " + dir +
                                        "/out/solution.json --jobs 2",
                                    dir + "/again");
  EXPECT_EQ(again.code, 0) << again.out << again.err;
  // The file goes back to the same link.
  auto re = bs::test::RunCommand(bin + " link encode " + dir + "/out/level.json --solution " + dir +
                                     "/out/solution.json",
                                 dir + "/re");
  // An equal text shows that nothing was lost or rounded on the way through the files.
  EXPECT_EQ(re.out.substr(0, re.out.find('\n')), link) << re.err;

  // A proof that does not win is a failed check, not a crash or a pass.
  lt::Solution sol;
  std::string err;
  links::LevelLink l;
  ASSERT_TRUE(links::DecodeLevelLink(link, &l, &err)) << err;
  // Keeps the first two events and moves the press to another place. The link is encoded anew, so
  // it is sound in form and fails only when it is played.
  l.proof.resize(2);
  l.proof[0].position = {9, -5};
  auto lose = bs::test::RunCommand(bin + " check '" + links::EncodeLevelLink(l) + "' --jobs 2", dir + "/lose");
  EXPECT_EQ(lose.code, 1);
  EXPECT_NE(lose.out.find("shared"), std::string::npos) << lose.out;

  // "AAAA" is valid Base64 for three zero bytes, which are no zlib stream, so the refusal comes
  // after the Base64 step.
  auto refused = bs::test::RunCommand(bin + " check 'L1.AAAA'", dir + "/refused");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("the link is refused: the link is cut short or damaged"), std::string::npos)
      << refused.err;
  auto bad = bs::test::RunCommand(bin + " link decode L9.AAAA", dir + "/bad");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("newer version"), std::string::npos) << bad.err;
}

}  // namespace

namespace {

TEST(LevelLink, AReplaysLinkPlaysTheRecordedGameBackExactly) {
  const std::string bin = BANKSHOT_BINARY, dir = Scratch(), content = BANKSHOT_CONTENT_DIR;
  // A game as the window records it: screen points, moves while aiming.
  const std::string rec = dir + "/rec.json";
  std::ofstream(rec) << R"({"events": [
    {"t": 0.5, "type": "down", "screen": [700.25, 300.5]},
    {"t": 0.6, "type": "move", "screen": [1050.37, 260.01]},
    {"t": 0.9, "type": "up", "screen": [1050.37, 260.01]}]})";
  // The two ways a replay names its level: 7 travels as a number, while the patrol level is given
  // as a path and comes back as a scene file in the decoded folder.
  for (const std::string& level : {std::string("7"), content + "/levels/test_patrol.json"}) {
    SCOPED_TRACE(level);
    auto link = bs::test::RunCommand(bin + " link replay " + level + " --input " + rec + " --seed 5", dir + "/l");
    ASSERT_EQ(link.code, 0) << link.err;
    const std::string text = link.out.substr(0, link.out.find('\n'));
    auto dec = bs::test::RunCommand(bin + " link decode '" + text + "' --out " + dir + "/r", dir + "/d");
    ASSERT_EQ(dec.code, 0) << dec.err;
    // The first line printed by the decoder is a command that plays the replay, starting with the
    // word "bankshot".
    const std::string sim = dec.out.substr(0, dec.out.find('\n'));
    EXPECT_NE(sim.find("--seed 5"), std::string::npos) << sim;
    // Drops the eight letters of "bankshot" and puts the path of the binary under test in their
    // place, so the printed command is run as it stands, with just the length added.
    auto replayed = bs::test::RunCommand(bin + sim.substr(std::string("bankshot").size()) + " --seconds 4",
                                         dir + "/a");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    // Both runs must play the same scene, so for the patrol level the direct one also takes the
    // decoded file. That leaves the events and the seed as what the link could have changed.
    const std::string scene = level == "7" ? "7" : dir + "/r/level.json";
    auto direct = bs::test::RunCommand(bin + " sim " + scene + " --input " + rec +
                                           " --seed 5 --seconds 4",
                                       dir + "/b");
    ASSERT_EQ(direct.code, 0) << direct.err;
    // The complete dumps must match to the byte, so a screen point such as 1050.37 has to come
    // back from the link as the same number the recording gives.
    EXPECT_EQ(replayed.out, direct.out);
  }
}

}  // namespace
