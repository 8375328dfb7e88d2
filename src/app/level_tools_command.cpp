/*
 * Runs the three level tools from the command line: the search for a level's best win, the check
 * of levels against their solutions, and the drawing of levels to image files. Each command reads
 * its arguments first, then resolves level names to files, and leaves the real work to the lt
 * library. Wrong usage returns 2, a failed job 1 and success 0. Results go to standard output or a
 * file, while progress, summaries and usage errors go to standard error, so output can be piped.
 */
#include "app/level_tools_command.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/link_command.h"
#include "leveltools/check.h"
#include "links/level_link.h"
#include "leveltools/parallel.h"
#include "leveltools/picture.h"
#include "leveltools/solve.h"
#include "platform/host/command_args.h"
#include "platform/storage/file_write.h"

namespace {

const char* kSolveUsage =
    "usage: bankshot solve LEVEL [--shots N] [--jobs J] [--budget SECONDS] [--out FILE]\n";
const char* kCheckUsage =
    "usage: bankshot check [LEVEL|LINK...] [--jobs J] [--table] [--solution FILE]\n"
    "                      [--every-seed] [--owed FILE] [--needs FILE] [--rewrite]\n";

// Formats in two passes: the first only measures the text, the second writes it into a string of
// that size. The first pass uses up `args`, so the second needs the copy in `again`. A format that
// fails or yields nothing gives an empty string.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The size passed counts the terminating null, which std::string already has room for after its
  // last character.
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
  va_end(again);
  va_end(args);
  return line;
}

// Accepts only whole numbers from `lo` to `hi`, both included: 2.5 is refused because it differs
// from its truncation, 2. `*out` is written only on success, so a refused argument leaves the
// default in place.
bool IntArg(const std::string& s, int lo, int hi, int* out) {
  double d;
  if (!bs::ParseNumberArg(s, &d) || d != static_cast<int>(d) || d < lo || d > hi) return false;
  *out = static_cast<int>(d);
  return true;
}

}  // namespace

// Exit code 1 covers both an error and a search that ends without a win, so a script must read the
// message to tell them apart. The solution itself is written only after a win is found.
int RunSolveCommand(int argc, char** argv, const std::string& contentDir) {
  std::string levelArg, outPath;
  lt::SolveOptions o;
  o.jobs = lt::DefaultJobs();
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    double d;
    if (a == "--shots" && hasValue) {
      if (!IntArg(argv[++i], 1, 6, &o.maxShots))
        return std::cerr << "bankshot solve: --shots needs 1 to 6\n", 2;
    } else if (a == "--jobs" && hasValue) {
      if (!IntArg(argv[++i], 1, 1024, &o.jobs))
        return std::cerr << "bankshot solve: --jobs needs 1 to 1024\n", 2;
    } else if (a == "--budget" && hasValue) {
      // The test is `!(d > 0)` rather than `d <= 0` so that a NaN, for which both comparisons are
      // false, is refused as well.
      if (!bs::ParseNumberArg(argv[++i], &d) || !(d > 0) || d > 1e6)
        return std::cerr << "bankshot solve: --budget needs seconds above 0\n", 2;
      o.budget = d;
    } else if (a == "--out" && hasValue) {
      outPath = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::cout << kSolveUsage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      // An option that needs a value but stands last also ends here, because `hasValue` is false
      // and its own branch is passed over.
      std::cerr << "bankshot solve: unknown option or missing value: " << a << "\n" << kSolveUsage;
      return 2;
    } else if (levelArg.empty()) {
      levelArg = a;
    } else {
      std::cerr << "bankshot solve: one level only\n" << kSolveUsage;
      return 2;
    }
  }
  if (levelArg.empty()) return std::cerr << kSolveUsage, 2;
  lt::LevelRef level;
  std::string err;
  if (!lt::ResolveLevel(levelArg, contentDir, &level, &err))
    return std::cerr << "bankshot solve: " << err << "\n", 1;
  // Progress goes to standard error because standard output may be carrying the solution text.
  o.progress = [](const std::string& line) { std::cerr << "solve " << line << "\n"; };
  const lt::SolveResult r = lt::Solve(contentDir, level, o);
  if (!r.error.empty())
    return std::cerr << "bankshot solve: " << level.label << ": " << r.error << "\n", 1;
  if (!r.found) {
    std::cerr << "bankshot solve: " << level.label << ": no win found in " << r.candidates
              << " candidates and " << r.seconds << " s\n";
    return 1;
  }
  std::fprintf(stderr,
               "solve %s: best %d points, %d medal(s), %zu shot(s); %ld candidates in %.1f s\n",
               level.label.c_str(), r.solution.score, r.solution.medals, r.solution.shots.size(),
               r.candidates, r.seconds);
  // `--out -` means standard output, the same as leaving the option out.
  if (outPath.empty() || outPath == "-") {
    if (!bs::WriteStandardOutput(lt::SolutionText(r.solution), &err))
      return std::cerr << "bankshot solve: " << err << "\n", 1;
    return 0;
  }
  if (!lt::SaveSolution(outPath, r.solution, &err))
    return std::cerr << "bankshot solve: " << err << "\n", 1;
  return 0;
}

// Collects the levels, checks them in parallel, then judges what needs all the results together:
// chapter medians, the players' curve and the owed list. The run fails if a level has a problem,
// if a shortfall is not owed, or if an owed median or curve is found to be paid.
int RunCheckCommand(int argc, char** argv, const std::string& contentDir) {
  std::vector<std::string> args;
  std::string owedPath, needsPath;
  bool rewrite = false;
  lt::CheckOptions o;
  o.jobs = lt::DefaultJobs();
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--jobs" && i + 1 < argc) {
      if (!IntArg(argv[++i], 1, 1024, &o.jobs))
        return std::cerr << "bankshot check: --jobs needs 1 to 1024\n", 2;
    } else if (a == "--table") {
      o.table = true;
    } else if (a == "--every-seed") {
      o.everySeed = true;
    } else if (a == "--solution" && i + 1 < argc) {
      o.solutionPath = argv[++i];
    } else if (a == "--owed" && i + 1 < argc) {
      owedPath = argv[++i];
    } else if (a == "--needs" && i + 1 < argc) {
      needsPath = argv[++i];
    } else if (a == "--rewrite") {
      rewrite = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kCheckUsage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "bankshot check: unknown option or missing value: " << a << "\n" << kCheckUsage;
      return 2;
    } else {
      args.push_back(a);
    }
  }
  std::vector<lt::LevelRef> levels;
  // With no arguments, the levels that have stored solutions are checked. `solutions` then stays
  // empty, which is why the parallel loop tests its size before reading it.
  if (args.empty()) {
    std::vector<lt::LevelRef> without;
    levels = lt::LevelsWithSolutions(contentDir, &without);
    if (levels.empty()) return std::cerr << "bankshot check: no level has a stored solution\n", 1;
    if (!without.empty()) {
      std::cerr << "check: " << without.size() << " level file(s) without a stored solution, not checked:";
      for (const lt::LevelRef& r : without) std::cerr << " " << r.label;
      std::cerr << "\n";
    }
  }
  // A level's link is checked with the proof it carries.
  std::vector<std::unique_ptr<LinkFiles>> linkFiles;
  std::vector<std::string> solutions;
  for (const std::string& a : args) {
    lt::LevelRef r;
    std::string err;
    std::string arg = a, solution = o.solutionPath;
    if (links::LinkKind(a)) {
      // The folder behind a LinkFiles is deleted by its destructor, so the objects are kept until
      // the function returns. Holding them by pointer lets the vector grow without copying one,
      // since a destroyed copy would delete files still in use.
      linkFiles.push_back(std::make_unique<LinkFiles>());
      if (!WriteLinkFiles(a, linkFiles.back().get(), &err))
        return std::cerr << "bankshot check: " << err << "\n", 1;
      arg = linkFiles.back()->level;
      solution = linkFiles.back()->solution;
    }
    if (!lt::ResolveLevel(arg, contentDir, &r, &err))
      return std::cerr << "bankshot check: " << err << "\n", 1;
    levels.push_back(r);
    solutions.push_back(solution);
  }
  if (!o.solutionPath.empty() && levels.size() != 1)
    return std::cerr << "bankshot check: --solution goes with one level\n", 2;
  std::map<std::string, std::vector<std::string>> owed;
  if (!owedPath.empty()) {
    std::string err;
    if (!lt::LoadOwed(owedPath, &owed, &err)) return std::cerr << "bankshot check: " << err << "\n", 1;
  }
  std::map<std::string, std::vector<std::string>> needs;
  if (!needsPath.empty()) {
    std::string err;
    if (!lt::LoadLabelLists(needsPath, &needs, &err))
      return std::cerr << "bankshot check: " << err << "\n", 1;
  }

  // Many levels: one per thread. One level: its runs spread over the threads.
  std::vector<lt::LevelCheck> results(levels.size());
  // Only one layer gets the threads, so the two never multiply. With 8 jobs, five levels give
  // outer 8 and inner 1, while a single level gives outer 1 and inner 8.
  const int outer = levels.size() > 1 ? o.jobs : 1;
  lt::CheckOptions inner = o;
  inner.jobs = levels.size() > 1 ? 1 : o.jobs;
  // Problems show as each level ends; the first write that fails is the run's failure.
  std::mutex printing;
  std::string lost;
  // Takes no lock itself: calls inside the parallel loop must hold `printing`, and the later ones
  // run after the loop. Once `lost` is set, further text is dropped and the first error is kept
  // for the end.
  auto print = [&](const std::string& text) {
    if (lost.empty() && !bs::WriteStandardOutput(text, &lost) && lost.empty())
      lost = "write failed";
  };
  // The levels with the most claims to prove first, so no long one is left to run alone at the end.
  std::vector<size_t> order(levels.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A level without an entry in `needs` counts as 0. The stable sort keeps equal levels in their
  // given order: counts of 0, 3 and 1 give the order 1, 2, 0.
  auto claims = [&](size_t i) {
    auto it = needs.find(levels[i].label);
    return it == needs.end() ? 0 : it->second.size();
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return claims(a) > claims(b); });
  lt::ParallelFor(levels.size(), outer, [&](size_t k) {
    // `k` is the place in the sorted order and `i` the level's own index. Each task writes only
    // `results[i]`, so that needs no lock, and the table keeps the order of `levels` whatever
    // finishes first.
    const size_t i = order[k];
    lt::CheckOptions mine = inner;
    if (i < solutions.size() && !solutions[i].empty()) mine.solutionPath = solutions[i];
    if (auto it = owed.find(levels[i].label); it != owed.end()) mine.owed = it->second;
    if (auto it = needs.find(levels[i].label); it != needs.end()) mine.needs = it->second;
    results[i] = lt::CheckLevel(contentDir, levels[i], mine);
    // A stale record is replaced only when the solution still earns three medals, so a solution
    // that has become worse is not recorded as good. A failed save becomes a problem of the level
    // and so fails the run.
    if (rewrite && results[i].staleRecord && results[i].medals == 3) {
      // Only the record changes: the events that play stay as they are.
      const std::string path =
          o.solutionPath.empty() ? lt::SolutionPath(contentDir, levels[i]) : o.solutionPath;
      std::string err;
      if (!lt::SaveSolution(path, results[i].measured, &err)) results[i].problems.push_back(err);
    }
    // The level's problems are joined before the lock is taken and printed in one call, so lines
    // from different levels do not mix.
    std::string text;
    for (const std::string& p : results[i].problems) text += p + "\n";
    std::lock_guard<std::mutex> lock(printing);
    // Owed lines are shown for information only: they go to standard error and do not count as
    // failures.
    for (const std::string& p : results[i].owedLines) std::cerr << p << "\n";
    if (!text.empty()) print(text);
  });
  int failed = 0;
  long runs = 0;
  for (const lt::LevelCheck& c : results) {
    // A level counts once, however many problems it has.
    failed += c.problems.empty() ? 0 : 1;
    runs += c.runs;
  }
  // Whole chapters' medians, and with the table the players' curve: owed or not, like a
  // level's shortfalls.
  std::vector<std::pair<std::string, std::string>> judged;  // kind, line
  for (const std::string& p : lt::ChapterProblems(results)) judged.push_back({"median", p});
  if (o.table)
    for (const std::string& p : lt::CurveProblems(results)) judged.push_back({"curve", p});
  std::map<std::string, std::set<std::string>> shortOf;  // label: kinds
  for (const auto& [kind, p] : judged) {
    // The label is the text before the first colon, so a line starting "Chapter3:" is looked up as
    // "Chapter3". The lines from the library must keep that form to match the owed list.
    const std::string label = p.substr(0, p.find(':'));
    // Indexing adds an empty entry for a label that owes nothing. The loop over `owed` below
    // passes over it, because neither kind is in its list.
    const auto& kinds = owed[label];
    shortOf[label].insert(kind);
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
      std::cerr << p << " (owed: " << kind << ")\n";
    } else {
      print(p + "\n");
      ++failed;
    }
  }
  // An owed median or curve that is paid: judged only where its chapter, or its level's
  // table, was measured.
  for (const auto& [label, kinds] : owed)
    for (const std::string kind : {"median", "curve"}) {
      // Goes on only with a kind that is owed and was not found short in this run.
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end() || shortOf[label].count(kind))
        continue;
      // Curve problems are gathered only with --table, so without it their absence proves nothing.
      if (kind == "curve" && !o.table) continue;
      // A chapter's entry is judged only when exactly ten results belong to it. With nine checked,
      // the entry passes without a message, since a median over part of a chapter does not settle
      // it.
      int n = 0;
      bool level = false;
      for (const lt::LevelCheck& c : results) {
        n += ("Chapter" + std::to_string(lt::ChapterOf(c.level))) == label ? 1 : 0;
        level = level || c.level.label == label;
      }
      if (n == 10 || level) {
        print(label + ": owed: " + kind + " is no longer short; take it off the owed list\n");
        // A paid entry counts as a failure, so the owed list cannot silently go out of date.
        ++failed;
      }
    }
  if (o.table) {
    // The column widths here and in the row format below must change together.
    std::string table = Fmt("%-12s %7s %5s %-14s %5s %-14s %7s %7s %7s %7s %7s %7s %6s\n", "level",
                            "enemies", "shots", "banks", "score", "thresholds", "window", "random",
                            "novice", "3-medal", "shot", "r.games", "time");
    for (const lt::LevelCheck& c : results) {
      std::string banks, th;
      for (size_t k = 0; k < c.banks.size(); ++k)
        banks += (k ? "," : "") + std::to_string(c.banks[k]);
      for (size_t k = 0; k < c.thresholds.size(); ++k)
        th += (k ? "/" : "") + std::to_string(c.thresholds[k]);
      // The two escaped bytes are the degree sign in UTF-8, one column wide on screen, so six
      // digits and the sign fill the header's seven. Shares are fractions, so 0.25 is shown as
      // 25%.
      table += Fmt("%-12s %7d %5d %-14s %5d %-14s %6.2f\xC2\xB0 %6.0f%% %6.0f%% %6.0f%% %6.0f%% %6.0f%% %5.1fs\n",
                   c.level.label.c_str(), c.enemies, c.shots, banks.c_str(), c.score, th.c_str(),
                   c.narrowest, c.randomKillShare * 100, c.novice.Share(c.novice.wins) * 100,
                   c.novice.Share(c.novice.threeMedals) * 100,
                   c.novice.Share(c.novice.enemyDeaths) * 100,
                   c.randomPlayer.Share(c.randomPlayer.wins) * 100, c.seconds);
    }
    print(table);
  }
  std::fprintf(stderr, "check: %zu level(s), %d failed, %ld runs\n", results.size(), failed, runs);
  // A failed write gives exit code 1 even when the levels passed, since the reader did not get the
  // full report.
  if (!lost.empty()) return std::cerr << "bankshot check: " << lost << "\n", 1;
  // Returns 1 rather than the count, because an exit status is commonly cut to one byte and 256
  // failures would read as success.
  return failed ? 1 : 0;
}

// With --sheet the output name is the option's value, so the plain arguments are all levels.
// Without it there must be exactly two: the level, then the output file. --size affects only the
// single picture and --jobs only the sheet.
int RunPictureCommand(int argc, char** argv, const std::string& contentDir) {
  const char* usage =
      "usage: bankshot picture LEVEL OUT.png [--solution FILE] [--size WxH]\n"
      "       bankshot picture --sheet OUT.png LEVEL... [--jobs J]\n";
  std::vector<std::string> pos;
  std::string solutionPath, sheet;
  int w = 1280, h = 720, jobs = lt::DefaultJobs();
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--solution" && i + 1 < argc) {
      solutionPath = argv[++i];
    } else if (a == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (a == "--jobs" && i + 1 < argc) {
      if (!IntArg(argv[++i], 1, 1024, &jobs))
        return std::cerr << "bankshot picture: --jobs needs 1 to 1024\n", 2;
    } else if (a == "--size" && i + 1 < argc) {
      const std::string v = argv[++i];
      // Splits at the first "x": "1280x720" gives 1280 and 720, each checked on its own.
      const size_t x = v.find('x');
      if (x == std::string::npos || !IntArg(v.substr(0, x), 16, 8192, &w) ||
          !IntArg(v.substr(x + 1), 16, 8192, &h))
        return std::cerr << "bankshot picture: --size needs WxH, 16 to 8192 each\n", 2;
    } else if (a == "--help" || a == "-h") {
      std::cout << usage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "bankshot picture: unknown option or missing value: " << a << "\n" << usage;
      return 2;
    } else {
      pos.push_back(a);
    }
  }
  std::string err;
  if (!sheet.empty()) {
    if (pos.empty()) return std::cerr << "bankshot picture: --sheet needs levels\n" << usage, 2;
    std::vector<lt::LevelRef> levels;
    for (const std::string& a : pos) {
      lt::LevelRef r;
      if (!lt::ResolveLevel(a, contentDir, &r, &err))
        return std::cerr << "bankshot picture: " << err << "\n", 1;
      levels.push_back(r);
    }
    const lt::Picture p = lt::DrawSheet(contentDir, levels, jobs, &err);
    // A message in `err` is the only sign that the sheet failed, so `err` must still be empty when
    // DrawSheet is called.
    if (!err.empty()) return std::cerr << "bankshot picture: " << err << "\n", 1;
    if (!lt::SavePicture(p, sheet, &err))
      return std::cerr << "bankshot picture: " << err << "\n", 1;
    return 0;
  }
  if (pos.size() != 2) return std::cerr << usage, 2;
  lt::LevelRef level;
  if (!lt::ResolveLevel(pos[0], contentDir, &level, &err))
    return std::cerr << "bankshot picture: " << err << "\n", 1;
  lt::Solution sol;
  bool have = false;
  if (!solutionPath.empty()) {
    if (!lt::LoadSolution(solutionPath, &sol, &err))
      return std::cerr << "bankshot picture: " << err << "\n", 1;
    have = true;
  } else {
    // A missing stored solution is not an error here: the level is drawn without one. A file named
    // with --solution was asked for, so failing to read that one ends the command.
    have = lt::LoadSolution(lt::SolutionPath(contentDir, level), &sol, &err);
  }
  const lt::PictureResult r = lt::DrawLevel(contentDir, level, have ? &sol : nullptr, w, h);
  if (!r.error.empty())
    return std::cerr << "bankshot picture: " << level.label << ": " << r.error << "\n", 1;
  if (!lt::SavePicture(r.picture, pos[1], &err))
    return std::cerr << "bankshot picture: " << err << "\n", 1;
  return 0;
}
