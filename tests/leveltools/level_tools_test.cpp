// The level tools on the real test levels and on small faulty copies of them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "leveltools/check.h"
#include "leveltools/parallel.h"
#include "leveltools/picture.h"
#include "leveltools/solve.h"
#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/headless_dump.h"
#include "platform/host/headless_host.h"
#include "platform/sdk/sdk_hub.h"
#include "support/scratch.h"

namespace {

using bs::test::Scratch;

const std::string kContent = BANKSHOT_CONTENT_DIR;

lt::LevelRef Level(const std::string& arg) {
  lt::LevelRef r;
  std::string err;
  EXPECT_TRUE(lt::ResolveLevel(arg, kContent, &r, &err)) << err;
  return r;
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = Scratch() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

bool HasProblem(const lt::LevelCheck& c, const std::string& part) {
  for (const std::string& p : c.problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

std::string Problems(const lt::LevelCheck& c) {
  std::string s;
  for (const std::string& p : c.problems) s += p + "\n";
  return s;
}

// The direct-shot level with its own objects and thresholds: the player at (-6, -3), one
// standing enemy at (6, -3) unless `objects` places others.
std::string DirectLevel(const std::string& thresholds, const std::string& objects,
                        const std::string& enemy = R"({"speed": 0, "puntoA": "Enemy1", "puntoB": "Enemy1"})") {
  return R"({"frame": "frames/level.json", "templates": ["templates/enemy.json"],
    "overrides": {"Level#LevelControl": )" + thresholds + R"(, "Enemy1#Enemy": )" + enemy + R"(},
    "objects": [)" + objects + R"(]})";
}

const char* kGoodThresholds = R"({"pointsToMedalla1": 50, "pointsToMedalla2": 100, "pointsToMedalla3": 150})";
const char* kEnemyAhead = R"({"name": "Enemy1", "template": "Enemy", "position": [6, -3], "rotation": 90})";
const char* kStraightShot = R"({"events": [{"t": 0.1, "type": "down", "world": [6, -3]}, {"t": 0.2, "type": "up"}]})";

lt::LevelCheck CheckFile(const std::string& levelPath, const std::string& solutionPath) {
  lt::CheckOptions o;
  o.jobs = lt::DefaultJobs();
  o.solutionPath = solutionPath;
  return lt::CheckLevel(kContent, Level(levelPath), o);
}

TEST(LevelCheck, TheStoredSolutionsOfTheTestLevelsPass) {
  lt::CheckOptions o;
  o.jobs = lt::DefaultJobs();
  std::map<std::string, std::vector<std::string>> owed;
  std::string err;
  ASSERT_TRUE(lt::LoadOwed(BANKSHOT_SOURCE_DIR "/tools/levels/owed.json", &owed, &err)) << err;
  const auto levels = lt::LevelsWithSolutions(kContent);
  std::vector<std::string> names;
  for (const auto& l : levels) names.push_back(l.label);
  for (const char* n : {"TestDirect", "TestBank", "TestMulti", "TestAmmo", "TestPatrol", "TestWalk", "TestRotor"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  for (const auto& l : levels) {
    if (l.buildIndex < 90) continue;
    o.owed = owed[l.label];
    const lt::LevelCheck c = lt::CheckLevel(kContent, l, o);
    EXPECT_TRUE(c.problems.empty()) << Problems(c);
    EXPECT_EQ(c.medals, 3) << l.label;
    if (o.owed.empty()) {
      EXPECT_GE(c.narrowest, lt::kMinWindow) << l.label;
    }
  }
  o.owed.clear();
  // Where no enemy fires, the other seeds replay the same game: asked for, they agree.
  o.everySeed = true;
  const lt::LevelCheck every = lt::CheckLevel(kContent, Level("TestDirect"), o);
  o.everySeed = false;
  const lt::LevelCheck some = lt::CheckLevel(kContent, Level("TestDirect"), o);
  EXPECT_TRUE(every.problems.empty()) << Problems(every);
  EXPECT_GE(every.runs, some.runs + 9 * (lt::kSeeds - 1));
}

TEST(LevelCheck, FaultsOfTheSceneAreNamedWithTheirObject) {
  const std::string straight = Write("straight.json", kStraightShot);
  struct Case {
    const char* what;
    std::string level;
    const char* expected;
  } cases[] = {
      {"threshold not a multiple of 10",
       DirectLevel(R"({"pointsToMedalla1": 55, "pointsToMedalla2": 100, "pointsToMedalla3": 150})", kEnemyAhead),
       "LevelControl: pointsToMedalla1 is 55, not a positive multiple of 10"},
      {"thresholds out of order",
       DirectLevel(R"({"pointsToMedalla1": 50, "pointsToMedalla2": 50, "pointsToMedalla3": 150})", kEnemyAhead),
       "LevelControl: pointsToMedalla2 is 50, not above 50"},
      {"first medal out of reach of a win with no shot left",
       DirectLevel(R"({"pointsToMedalla1": 60, "pointsToMedalla2": 100, "pointsToMedalla3": 150})", kEnemyAhead),
       "LevelControl: pointsToMedalla1 is 60, above the 50 points"},
      {"third medal above the solution's score",
       DirectLevel(R"({"pointsToMedalla1": 50, "pointsToMedalla2": 100, "pointsToMedalla3": 160})", kEnemyAhead),
       "LevelControl: pointsToMedalla3 is 160, above the solution's score of 150"},
      {"enemy inside a wall",
       DirectLevel(kGoodThresholds, std::string(R"({"name": "Block", "position": [6, -3.2],
          "components": [{"type": "BoxCollider", "size": [1, 1]}]}, )") + kEnemyAhead),
       "Enemy1: overlaps Block at the start"},
      {"enemy outside the walls",
       DirectLevel(kGoodThresholds, R"({"name": "Enemy1", "template": "Enemy", "position": [9.4, -3], "rotation": 90})"),
       "Enemy1: outside the walls"},
      {"enemy on the player",
       DirectLevel(kGoodThresholds, std::string(kEnemyAhead) +
                                        R"(, {"name": "Enemy2", "template": "Enemy", "position": [-5.6, -3]})",
                   R"({"speed": 0, "puntoA": "Enemy1", "puntoB": "Enemy1"}, "Enemy2#Enemy": {"speed": 0, "puntoA": "Enemy2", "puntoB": "Enemy2"})"),
       "Enemy2: overlaps the player at the start"},
      {"controller gone before the win, so it never stores its record",
       DirectLevel(kGoodThresholds, kEnemyAhead,
                   R"({"speed": 0, "puntoA": "Enemy1", "puntoB": "Enemy1"}, "Level": {"components": [{"type": "DestruirObjeto", "tiempo": 0.05}]})"),
       "level: solution: won with 150 points, 3 medal(s), medal record 0, not three medals"},
      {"patrol through a wall",
       DirectLevel(kGoodThresholds, std::string(R"({"name": "Cover", "position": [6, 0],
          "components": [{"type": "BoxCollider", "size": [3, 0.5]}]},
          {"name": "Up", "position": [6, 3]}, )") + kEnemyAhead,
                   R"({"speed": 3, "puntoA": "Enemy1", "puntoB": "Up"})"),
       "Enemy1: patrol from Enemy1 to Up crosses Cover"},
  };
  for (const Case& c : cases) {
    const lt::LevelCheck r = CheckFile(Write("level.json", c.level), straight);
    EXPECT_TRUE(HasProblem(r, c.expected)) << c.what << "\n" << Problems(r);
    for (const std::string& p : r.problems) EXPECT_EQ(p.rfind("level: ", 0), 0u) << p;
  }
  // The sound copy passes, so the faults above are what the check saw.
  const lt::LevelCheck ok = CheckFile(Write("level.json", DirectLevel(kGoodThresholds, kEnemyAhead)), straight);
  EXPECT_TRUE(ok.problems.empty()) << Problems(ok);
}

TEST(LevelCheck, ASolutionThatWinsAtOneFrameTimeOnlyFails) {
  // Released 5 ms after the press: at 1/50 s a physics step turns the player in between, at
  // 1/60 and 1/120 none does, and he fires the way he faced before (at the origin).
  const std::string level = Write("level.json", DirectLevel(kGoodThresholds, kEnemyAhead));
  const std::string quick = Write("quick.json",
      R"({"events": [{"t": 0.1, "type": "down", "world": [6, -3]}, {"t": 0.105, "type": "up"}]})");
  const lt::LevelCheck c = CheckFile(level, quick);
  EXPECT_TRUE(HasProblem(c, "level: solution: lost")) << Problems(c);
  EXPECT_TRUE(HasProblem(c, "frame time 1/60")) << Problems(c);
  EXPECT_FALSE(HasProblem(c, "frame time 1/50\n")) << Problems(c);
}

TEST(LevelCheck, AShotThroughASlitNarrowerThanTheRuleFails) {
  // Two walls leave a gap 0.26 high at x = 5, 11 units from the player: the 0.2 bullet gets
  // through only within about 0.1 deg either way.
  const std::string slit = DirectLevel(kGoodThresholds, std::string(R"(
      {"name": "Low", "position": [5, -4.13], "components": [{"type": "BoxCollider", "size": [0.5, 2]}]},
      {"name": "High", "position": [5, 1.13], "components": [{"type": "BoxCollider", "size": [0.5, 8]}]}, )") +
                                       kEnemyAhead);
  const lt::LevelCheck c = CheckFile(Write("level.json", slit), Write("straight.json", kStraightShot));
  EXPECT_TRUE(HasProblem(c, "level: shot 1: aim window")) << Problems(c);
  EXPECT_TRUE(HasProblem(c, "under 0.6")) << Problems(c);
  EXPECT_LT(c.narrowest, lt::kMinWindow);
  EXPECT_GT(c.narrowest, 0.0);
}

TEST(LevelCheck, AnAimNearTheEdgeOfAWideWindowFailsAndAnOwedShortfallOnlyReports) {
  // A 0.7 enemy 12 units off, a 0.2 bullet: a window of about 4.3 deg. Aimed 2 deg above his
  // centre, the aim lies within 0.3 deg of the window's top.
  const std::string level = Write("level.json", DirectLevel(kGoodThresholds, kEnemyAhead));
  const double a = 2.0 * M_PI / 180;
  const std::string high = Write("high.json",
      R"({"events": [{"t": 0.1, "type": "down", "world": [)" + std::to_string(-6 + 12 * std::cos(a)) +
          ", " + std::to_string(-3 + 12 * std::sin(a)) + R"(]}, {"t": 0.2, "type": "up"}]})");
  lt::CheckOptions o;
  o.jobs = lt::DefaultJobs();
  o.solutionPath = high;
  const lt::LevelCheck c = lt::CheckLevel(kContent, Level(level), o);
  EXPECT_TRUE(HasProblem(c, "level: shot 1: aim 0.")) << Problems(c);
  EXPECT_TRUE(HasProblem(c, "from the edge of its window")) << Problems(c);
  EXPECT_GE(c.narrowest, lt::kMinWindow);
  // Owed, the same shortfall is reported apart and fails nothing; owing what is not short fails.
  o.owed = {"window", "replay"};
  const lt::LevelCheck owed = lt::CheckLevel(kContent, Level(level), o);
  EXPECT_FALSE(HasProblem(owed, "from the edge")) << Problems(owed);
  ASSERT_EQ(owed.owedLines.size(), 1u);
  EXPECT_NE(owed.owedLines[0].find("(owed: window)"), std::string::npos) << owed.owedLines[0];
  EXPECT_TRUE(HasProblem(owed, "owed: replay is no longer short")) << Problems(owed);
}

TEST(LevelCheck, ARecordThatNoLongerMatchesTheLevelIsStale) {
  const std::string level = Write("level.json", DirectLevel(kGoodThresholds, kEnemyAhead));
  struct Case {
    const char* what;
    const char* record;
    bool stale;
  } cases[] = {
      {"only events", "", false},
      {"old thresholds", R"(, "score": 150, "thresholds": [50, 100, 140])", true},
      {"old score", R"(, "score": 130, "thresholds": [50, 100, 150])", true},
      {"old window", R"(, "score": 150, "thresholds": [50, 100, 150],
         "shots": [{"window": [-2.0, 2.0]}])", true},
  };
  for (const Case& k : cases) {
    const std::string sol = Write("sol.json", std::string(R"({"events": [{"t": 0.1, "type": "down", "world": [6, -3]},
        {"t": 0.2, "type": "up"}])") + k.record + "}");
    const lt::LevelCheck c = CheckFile(level, sol);
    EXPECT_EQ(c.staleRecord, k.stale) << k.what << "\n" << Problems(c);
    EXPECT_EQ(HasProblem(c, "rewrite them with check --rewrite"), k.stale) << k.what;
    if (!k.stale) continue;
    // Rewritten from the measure, the record is no longer stale.
    std::string err;
    ASSERT_TRUE(lt::SaveSolution(sol, c.measured, &err)) << err;
    EXPECT_FALSE(CheckFile(level, sol).staleRecord) << k.what;
  }
}

TEST(LevelCheck, AClaimHoldsOnlyWhereNoThreeMedalWinIsFoundWithoutIt) {
  struct Case {
    const char* level;
    const char* claim;
    const char* problem;  // empty: the claim holds
  } cases[] = {
      {"TestBank", "bank:1", ""},    // behind a wall: a bullet that stops at its first wall fails
      {"TestMulti", "multi", ""},    // three in a row: one bullet each cannot reach 300
      {"TestAmmo", "box", ""},       // three shots buy nothing without the box's five
      {"TestDirect", "bank:1", "needs bank:1: a three-medal win without it: 150 points"},
      {"TestDirect", "multi", "needs multi: the stored win does not use it"},
      {"TestDirect", "wait:x", "needs: unknown claim \"wait:x\""},
  };
  for (const Case& k : cases) {
    lt::CheckOptions o;
    o.jobs = lt::DefaultJobs();
    o.needs = {k.claim};
    const lt::LevelCheck c = lt::CheckLevel(kContent, Level(k.level), o);
    if (*k.problem) {
      EXPECT_TRUE(HasProblem(c, k.problem)) << k.level << " " << k.claim << "\n" << Problems(c);
    } else {
      EXPECT_TRUE(c.problems.empty()) << k.level << " " << k.claim << "\n" << Problems(c);
      ASSERT_EQ(c.claims.size(), 1u) << k.level;
      EXPECT_NE(c.claims[0].find("no three-medal win without it"), std::string::npos) << c.claims[0];
    }
  }
}

TEST(ScriptedPlayers, TheNoviceWinsWhatHeSeesAndNotWhatOnlyABankReaches) {
  // One enemy in plain sight; one behind a wall, reached only off the ceiling.
  const lt::PlayerFigures direct =
      lt::PlayGames(kContent, Level("TestDirect"), lt::PlayerStyle::Novice, 6, lt::DefaultJobs());
  const lt::PlayerFigures bank =
      lt::PlayGames(kContent, Level("TestBank"), lt::PlayerStyle::Novice, 6, lt::DefaultJobs());
  EXPECT_EQ(direct.games, 6);
  EXPECT_EQ(direct.wins, 6);
  EXPECT_EQ(bank.wins, 0);
  // The same seeds play the same games.
  const lt::PlayerFigures again =
      lt::PlayGames(kContent, Level("TestDirect"), lt::PlayerStyle::Random, 6, lt::DefaultJobs());
  const lt::PlayerFigures once =
      lt::PlayGames(kContent, Level("TestDirect"), lt::PlayerStyle::Random, 6, 1);
  EXPECT_EQ(again.wins, once.wins);
  EXPECT_EQ(again.runs, once.runs);
}

TEST(ScriptedPlayers, TheCurveNamesTheLevelsAndChaptersThatMissItsTargets) {
  // Two whole chapters of made-up figures: 20 games a level.
  auto check = [](int index, int wins, int three, int shot) {
    lt::LevelCheck c;
    c.level.buildIndex = index;
    c.level.label = "Level" + std::to_string(index);
    c.novice.games = 20;
    c.novice.wins = wins;
    c.novice.threeMedals = three;
    c.novice.enemyDeaths = shot;
    return c;
  };
  std::vector<lt::LevelCheck> checks;
  for (int i = 61; i <= 70; ++i) checks.push_back(check(i, i == 62 ? 6 : 4, i == 63 ? 1 : 0, 1));
  for (int i = 71; i <= 80; ++i) checks.push_back(check(i, i == 80 ? 1 : 5, 0, 0));
  const std::vector<std::string> p = lt::CurveProblems(checks);
  auto has = [&](const std::string& part) {
    return std::any_of(p.begin(), p.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("Level62: novice: wins 30 % of games, over 25 %"));
  EXPECT_TRUE(has("Level63: novice: three medals in 1 of 20"));
  EXPECT_TRUE(has("Level80: novice: wins 1 of 20 games of the finale"));
  EXPECT_TRUE(has("Chapter8: novice: wins 23 % of games, not less than chapter 7's 21 %"));
  EXPECT_TRUE(has("Chapter8: novice: never killed by an enemy"));
  EXPECT_FALSE(has("Chapter7: novice: never killed"));
  EXPECT_FALSE(has("Level61"));
  EXPECT_EQ(p.size(), 5u);
}

TEST(LevelCheck, TheCommandExitsOneWithALinePerProblem) {
  const std::string level = Write("level.json",
      DirectLevel(R"({"pointsToMedalla1": 45, "pointsToMedalla2": 100, "pointsToMedalla3": 150})", kEnemyAhead));
  const std::string out = Scratch() + "/out.txt";
  const std::string cmd = std::string(BANKSHOT_BINARY) + " check " + level + " --solution " +
                          Write("s.json", kStraightShot) + " --jobs 2 >" + out + " 2>/dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "level: LevelControl: pointsToMedalla1 is 45, not a positive multiple of 10\n");
}

// What a person was told to do in each test level's notes scores at least this much.
struct Known {
  const char* level;
  int score;
};

TEST(LevelSolve, FindsAWinAtLeastAsGoodAsTheKnownOneOnEveryTestLevel) {
  const Known known[] = {{"TestDirect", 150}, {"TestBank", 150}, {"TestMulti", 400},
                         {"TestAmmo", 170},   {"TestPatrol", 300}, {"TestWalk", 130},
                         {"TestRotor", 230}};
  std::map<std::string, std::vector<std::string>> owed;
  std::string err;
  ASSERT_TRUE(lt::LoadOwed(BANKSHOT_SOURCE_DIR "/tools/levels/owed.json", &owed, &err)) << err;
  for (const Known& k : known) {
    lt::SolveOptions o;
    o.jobs = lt::DefaultJobs();
    o.budget = 120;  // a ceiling for slow machines; the search ends well before it here
    const lt::SolveResult r = lt::Solve(kContent, Level(k.level), o);
    ASSERT_TRUE(r.found) << k.level << ": " << r.error;
    EXPECT_GE(r.solution.score, k.score) << k.level;
    EXPECT_EQ(r.solution.medals, 3) << k.level;
    // What it writes is a solution that check passes, but for what the level is known to owe.
    const std::string path = Write(std::string(k.level) + ".json", lt::SolutionText(r.solution));
    lt::CheckOptions co;
    co.jobs = lt::DefaultJobs();
    co.solutionPath = path;
    co.owed = owed[k.level];
    const lt::LevelCheck c = lt::CheckLevel(kContent, Level(Level(k.level).file), co);
    for (const std::string& p : c.problems)
      EXPECT_NE(p.find("is no longer short"), std::string::npos) << p;
  }
}

// Run side by side, a window's probes must give the window, and the count of runs, that one
// probe at a time gives, whatever the shape of the wins around the shot.
TEST(LevelWindow, ProbesSideBySideFindWhatOneAtATimeFinds) {
  struct Pattern {
    const char* name;
    int lo, hi;            // wins for whole steps in [lo, hi]...
    int holeLo, holeHi;    // ...except in [holeLo, holeHi]
  };
  const Pattern patterns[] = {{"wide", -137, 211, 1, 0},   {"hole near the shot", -50, 50, 7, 7},
                              {"centre fails", -9, 9, 0, 0}, {"narrow", -3, 2, 1, 0},
                              {"one side", 0, 400, 1, 0},    {"hole past the need", -200, 200, 40, 45},
                              {"everywhere", -9999, 9999, 1, 0}};
  struct Search {
    double step, need, cap;
  };
  const Search searches[] = {{lt::kWindowStep, lt::kMinWindow, 3.0}, {0.05, 0.0, 4.0},
                             {lt::kWindowStep, lt::kMinWindow, 0.0}};
  std::atomic<int> inFlight{0}, mostInFlight{0};
  for (const Pattern& p : patterns)
    for (const Search& se : searches) {
      bool sideBySide = false;
      auto wins = [&](double off) {
        if (sideBySide) {  // long enough for the probes of a round to overlap
          const int now = ++inFlight;
          for (int m = mostInFlight; now > m && !mostInFlight.compare_exchange_weak(m, now);) {}
          std::this_thread::sleep_for(std::chrono::microseconds(300));
          --inFlight;
        }
        const long k = std::lround(off / se.step);
        return k >= p.lo && k <= p.hi && !(k >= p.holeLo && k <= p.holeHi);
      };
      const lt::Window one = lt::FindWindow(wins, se.step, se.need, se.cap);
      sideBySide = true;
      for (int jobs : {2, 3, 8}) {
        const lt::Window many = lt::FindWindow(wins, se.step, se.need, se.cap, jobs);
        const std::string what = std::string(p.name) + ", step " + std::to_string(se.step) +
                                 ", cap " + std::to_string(se.cap) + ", jobs " + std::to_string(jobs);
        EXPECT_EQ(many.lo, one.lo) << what;
        EXPECT_EQ(many.hi, one.hi) << what;
        EXPECT_EQ(many.runs, one.runs) << what;
        EXPECT_EQ(many.centreWins, one.centreWins) << what;
      }
    }
  EXPECT_GT(mostInFlight.load(), 1) << "the probes never ran side by side";
  // Where every offset wins, the search ends at the cap.
  const lt::Window capped = lt::FindWindow([](double) { return true; }, 0.05, 0.0, 4.0);
  EXPECT_NEAR(capped.lo, -4.0, 1e-9);
  EXPECT_NEAR(capped.hi, 4.0, 1e-9);
}

// The whole search on one thread and on four: the same solution, windows and all.
TEST(LevelSolve, FindsTheSameSolutionOnOneThreadAsOnFour) {
  std::string texts[2];
  for (int jobs : {1, 4}) {
    lt::SolveOptions o;
    o.jobs = jobs;
    o.budget = 120;
    lt::SolveResult r = lt::Solve(kContent, Level("TestBank"), o);
    ASSERT_TRUE(r.found) << r.error;
    r.solution.search = lt::Json::object();  // threads, time and runs are the search's own
    texts[jobs > 1] = lt::SolutionText(r.solution);
  }
  EXPECT_EQ(texts[0], texts[1]);
}

// The tools run their hosts with the advert and consent services answering on the main loop
// (no thread per run); the game must play exactly as it does with the services' own thread.
TEST(LevelRun, HostsWithoutAnSdkThreadPlayAsThreadedOnes) {
  for (const char* scene : {"Loader", "TestPatrol"}) {
    std::string dumps[2];
    for (bool threads : {true, false}) {
      bs::HeadlessOptions o;
      o.contentDir = kContent;
      o.network = "local";
      o.sdkThreads = threads;
      bs::HeadlessHost host(o, [](bs::Registry& r) {
        bs::RegisterPlatformComponents(r);
        RegisterGameComponents(r);
      });
      std::string err;
      ASSERT_TRUE(host.LoadContent(&err) && host.LoadScene(scene, &err)) << scene << ": " << err;
      bs::SdkHub* hub = bs::FindSdks(host.world());
      ASSERT_NE(hub, nullptr);
      EXPECT_EQ(hub->worker().threaded(), threads) << scene;
      host.Run(4);
      dumps[threads] = bs::DumpHost(host).dump();
    }
    EXPECT_EQ(dumps[0], dumps[1]) << scene;
  }
}

// Level 55 is won only after the walk, and its pad press kills nothing: the press ties with
// every wasted shot and must still be carried on to the shot from the walk.
TEST(LevelSolve, CarriesAPadPressThatKillsNothing) {
  lt::SolveOptions o;
  o.jobs = lt::DefaultJobs();
  o.budget = 120;
  const lt::SolveResult r = lt::Solve(kContent, Level("Level55"), o);
  ASSERT_TRUE(r.found) << r.error;
  ASSERT_FALSE(r.solution.shots.empty());
  EXPECT_FALSE(r.solution.shots.front().zone.empty());
  EXPECT_EQ(r.solution.medals, 3);
}

}  // namespace

namespace {

lt::Solution Stored(const lt::LevelRef& level) {
  lt::Solution s;
  std::string err;
  EXPECT_TRUE(lt::LoadSolution(lt::SolutionPath(kContent, level), &s, &err)) << err;
  return s;
}

TEST(LevelPicture, ShowsTheLevelWithItsSolutionsPathsFromTheFirePoint) {
  const lt::LevelRef bank = Level("TestBank"), direct = Level("TestDirect");
  const lt::Solution bankShot = Stored(bank), directShot = Stored(direct);
  const lt::PictureResult a = lt::DrawLevel(kContent, bank, &bankShot, 320, 180);
  const lt::PictureResult b = lt::DrawLevel(kContent, direct, &directShot, 320, 180);
  ASSERT_TRUE(a.error.empty()) << a.error;
  ASSERT_TRUE(b.error.empty()) << b.error;
  ASSERT_EQ(a.picture.rgba.size(), 320u * 180 * 4);
  ASSERT_EQ(b.picture.rgba.size(), a.picture.rgba.size());

  // Not blank: many colours. Not the other level: the cover wall and the paths differ.
  std::set<uint32_t> colours;
  size_t differ = 0;
  for (size_t i = 0; i < a.picture.rgba.size(); i += 4) {
    const uint8_t* p = &a.picture.rgba[i];
    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    differ += std::memcmp(p, &b.picture.rgba[i], 3) != 0;
  }
  EXPECT_GT(colours.size(), 50u);
  EXPECT_GT(differ, a.picture.rgba.size() / 4 / 100);

  // The player's bullet starts at the muzzle, 0.67 ahead of him along the aim.
  ASSERT_FALSE(a.paths.empty());
  const lt::BulletPath& path = a.paths.front();
  EXPECT_EQ(path.shot, 0);
  ASSERT_FALSE(path.points.empty());
  const bs::Vec2 from{-6, -3}, aim = bankShot.shots[0].aim;
  const double len = std::hypot(aim.x - from.x, aim.y - from.y);
  const bs::Vec2 muzzle{static_cast<float>(from.x + (aim.x - from.x) / len * 0.67),
                        static_cast<float>(from.y + (aim.y - from.y) / len * 0.67)};
  EXPECT_NEAR(path.points[0].x, muzzle.x, 0.02);
  EXPECT_NEAR(path.points[0].y, muzzle.y, 0.02);
  EXPECT_FALSE(path.bounces.empty());
  EXPECT_EQ(path.kills.size(), 1u);
  // And the mark of that start is drawn there: a pixel of the first shot's yellow.
  const bs::Vec2 px = a.toPixel(path.points[0]);
  const uint8_t* at = &a.picture.rgba[(static_cast<size_t>(px.y) * 320 + static_cast<size_t>(px.x)) * 4];
  EXPECT_GT(at[0], 200);
  EXPECT_GT(at[1], 180);
  EXPECT_LT(at[2], 120);
}

TEST(LevelPicture, TheCommandWritesALevelAndASheet) {
  const std::string one = Scratch() + "/one.png", sheet = Scratch() + "/sheet.png";
  const std::string bin = BANKSHOT_BINARY;
  ASSERT_EQ(std::system((bin + " picture TestRotor " + one + " --size 480x270").c_str()), 0);
  ASSERT_EQ(std::system((bin + " picture --sheet " + sheet + " 90 91 96 --jobs 2").c_str()), 0);
  for (const std::string& f : {one, sheet}) {
    std::ifstream in(f, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << f;
  }
  EXPECT_NE(std::system((bin + " picture NoSuchLevel " + one + " 2>/dev/null").c_str()), 0);
}

}  // namespace
