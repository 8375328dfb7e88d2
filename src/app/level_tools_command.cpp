#include "app/level_tools_command.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>

#include "app/link_command.h"
#include "leveltools/check.h"
#include "links/level_link.h"
#include "leveltools/parallel.h"
#include "leveltools/picture.h"
#include "leveltools/solve.h"
#include "platform/host/command_args.h"

namespace {

const char* kSolveUsage =
    "usage: bankshot solve LEVEL [--shots N] [--jobs J] [--budget SECONDS] [--out FILE]\n";
const char* kCheckUsage =
    "usage: bankshot check [LEVEL|LINK...] [--jobs J] [--table] [--solution FILE]\n"
    "                      [--every-seed]\n";

bool IntArg(const std::string& s, int lo, int hi, int* out) {
  double d;
  if (!bs::ParseNumberArg(s, &d) || d != static_cast<int>(d) || d < lo || d > hi) return false;
  *out = static_cast<int>(d);
  return true;
}

}  // namespace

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
      if (!bs::ParseNumberArg(argv[++i], &d) || !(d > 0) || d > 1e6)
        return std::cerr << "bankshot solve: --budget needs seconds above 0\n", 2;
      o.budget = d;
    } else if (a == "--out" && hasValue) {
      outPath = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::cout << kSolveUsage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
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
  if (outPath.empty() || outPath == "-") {
    std::cout << lt::SolutionText(r.solution);
    return 0;
  }
  if (!lt::SaveSolution(outPath, r.solution, &err))
    return std::cerr << "bankshot solve: " << err << "\n", 1;
  return 0;
}

int RunCheckCommand(int argc, char** argv, const std::string& contentDir) {
  std::vector<std::string> args;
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

  // Many levels: one per thread. One level: its runs spread over the threads.
  std::vector<lt::LevelCheck> results(levels.size());
  const int outer = levels.size() > 1 ? o.jobs : 1;
  lt::CheckOptions inner = o;
  inner.jobs = levels.size() > 1 ? 1 : o.jobs;
  std::mutex printing;
  lt::ParallelFor(levels.size(), outer, [&](size_t i) {
    lt::CheckOptions mine = inner;
    if (i < solutions.size()) mine.solutionPath = solutions[i];
    results[i] = lt::CheckLevel(contentDir, levels[i], mine);
    std::lock_guard<std::mutex> lock(printing);
    for (const std::string& p : results[i].problems) std::cout << p << "\n";
    std::cout.flush();
  });
  int failed = 0;
  long runs = 0;
  for (const lt::LevelCheck& c : results) {
    failed += c.problems.empty() ? 0 : 1;
    runs += c.runs;
  }
  if (o.table) {
    std::printf("%-12s %7s %5s %-14s %5s %-14s %7s %7s %6s\n", "level", "enemies", "shots", "banks",
                "score", "thresholds", "window", "random", "time");
    for (const lt::LevelCheck& c : results) {
      std::string banks, th;
      for (size_t k = 0; k < c.banks.size(); ++k)
        banks += (k ? "," : "") + std::to_string(c.banks[k]);
      for (size_t k = 0; k < c.thresholds.size(); ++k)
        th += (k ? "/" : "") + std::to_string(c.thresholds[k]);
      std::printf("%-12s %7d %5d %-14s %5d %-14s %6.2f\xC2\xB0 %6.0f%% %5.1fs\n",
                  c.level.label.c_str(), c.enemies, c.shots, banks.c_str(), c.score, th.c_str(),
                  c.narrowest, c.randomKillShare * 100, c.seconds);
    }
  }
  std::cout.flush();
  std::fflush(stdout);
  std::fprintf(stderr, "check: %zu level(s), %d failed, %ld runs\n", results.size(), failed, runs);
  return failed ? 1 : 0;
}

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
    have = lt::LoadSolution(lt::SolutionPath(contentDir, level), &sol, &err);
  }
  const lt::PictureResult r = lt::DrawLevel(contentDir, level, have ? &sol : nullptr, w, h);
  if (!r.error.empty())
    return std::cerr << "bankshot picture: " << level.label << ": " << r.error << "\n", 1;
  if (!lt::SavePicture(r.picture, pos[1], &err))
    return std::cerr << "bankshot picture: " << err << "\n", 1;
  return 0;
}
