#include "app/editor_prover.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "leveltools/check.h"
#include "leveltools/solve.h"
#include "links/level_scene.h"
#include "platform/storage/file_write.h"

namespace fs = std::filesystem;

Editor::Proof ProveEditedLevel(const std::string& contentDir, const links::Level& level,
                               const std::function<void(long)>& tried, int jobs) {
  Editor::Proof out;
  std::error_code ec;
  static std::atomic<int> serial{0};
  // In this process's own folder: proofs of two games on one machine must not meet.
  const fs::path dir = fs::path(links::PrivateTempDir()) / ("prove-" + std::to_string(serial++));
  fs::create_directories(dir, ec);
  const std::string file = (dir / "made.json").string(), solution = (dir / "made.solution.json").string();
  struct Cleanup {
    fs::path d;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(d, e);
    }
  } cleanup{dir};
  std::string err;
  if (!bs::WriteWholeFile(file, links::LevelSceneText(level, "Made in the editor."), &err))
    return out.why = err, out;
  lt::LevelRef ref;
  if (!lt::ResolveLevel(file, contentDir, &ref, &err)) return out.why = err, out;

  // The scene's own faults first (an enemy in a wall, a patrol through one): they say more than
  // a search that finds nothing. The check of an empty solution tells them; its lines about the
  // solution and the thresholds wait for the search.
  const std::string empty = (dir / "empty.json").string();
  if (!bs::WriteWholeFile(empty, "{\"events\": []}\n", &err)) return out.why = err, out;
  lt::CheckOptions scene;
  scene.solutionPath = empty;
  for (std::string p : lt::CheckLevel(contentDir, ref, scene).problems) {
    if (p.rfind(ref.label + ": ", 0) == 0) p = p.substr(ref.label.size() + 2);
    if (p.rfind("solution:", 0) == 0 || p.find("pointsToMedalla") != std::string::npos) continue;
    return out.why = p, out;
  }

  lt::SolveOptions so;
  so.jobs = jobs;
  so.budget = Editor::kProveBudget;
  long lastTried = 0;
  // The search tells its progress in lines; the count of candidates is what a player sees.
  so.progress = [&](const std::string& line) {
    const size_t at = line.find(" tried in all");
    const size_t cands = line.find(" candidates,");
    const size_t end = at != std::string::npos ? at : cands;
    if (end == std::string::npos) return;
    size_t start = line.rfind(' ', end - 1);
    if (start == std::string::npos) return;
    lastTried = std::atol(line.c_str() + start + 1);
    if (tried) tried(lastTried);
  };
  const lt::SolveResult r = lt::Solve(contentDir, ref, so);
  out.candidates = static_cast<int>(r.candidates);
  if (!r.error.empty()) return out.why = r.error, out;
  if (!r.found) {
    char b[96];
    if (r.seconds >= Editor::kProveBudget * 0.95)
      std::snprintf(b, sizeof b, "no win found in %.0f s", Editor::kProveBudget);
    else
      std::snprintf(b, sizeof b, "no win found: all %ld shots it tried lose", r.candidates);
    return out.why = b, out;
  }
  // Third medal: the best score found; second: a shot fewer left; first: any win.
  int base = 0;
  for (const links::Enemy& e : level.enemies) base += e.points;
  const int third = r.solution.score / 10 * 10;
  out.thresholds = {std::max(10, std::min(base / 10 * 10, third - 40)), third - 20, third};
  links::Level withThresholds = level;
  withThresholds.thresholds = out.thresholds;
  if (!bs::WriteWholeFile(file, links::LevelSceneText(withThresholds, "Made in the editor."), &err) ||
      !lt::SaveSolution(solution, r.solution, &err))
    return out.why = err, out;
  lt::CheckOptions co;
  co.jobs = jobs;
  co.solutionPath = solution;
  lt::LevelCheck c = lt::CheckLevel(contentDir, ref, co);
  out.candidates += c.runs;
  if (c.staleRecord && c.medals == 3) {
    // The record beside the events is the check's to write, as `check --rewrite` does: the
    // events that play stay as the search found them.
    if (!lt::SaveSolution(solution, c.measured, &err)) return out.why = err, out;
    c = lt::CheckLevel(contentDir, ref, co);
    out.candidates += c.runs;
  }
  if (!c.problems.empty()) {
    // "made: Enemy1: overlaps Wall1 at the start": the level's own name says nothing here.
    std::string p = c.problems.front();
    if (p.rfind(ref.label + ": ", 0) == 0) p = p.substr(ref.label.size() + 2);
    return out.why = p, out;
  }
  out.proven = true;
  out.events = r.solution.events;
  return out;
}
