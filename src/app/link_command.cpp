/*
 * Turns levels and recorded games into link text and back, and prepares a link for the tools that
 * work on files. Encoding reads a level with its solution or input script, checks both and prints
 * the link. Decoding writes the contents out as level and script files, in a folder the user names
 * or a temporary one owned by LinkFiles. To play a level's link, its proof is first run without a
 * window, and the outcome decides both the verdict shown and whether the level may join the shared
 * ones.
 */
#include "app/link_command.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "leveltools/level_run.h"
#include "leveltools/solution.h"
#include "links/level_link.h"
#include "links/level_scene.h"
#include "links/shared_levels.h"
#include "platform/host/command_args.h"
#include "platform/host/headless_host.h"
#include "platform/input/scripted_pointer.h"
#include "platform/storage/file_write.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: bankshot link encode LEVEL [--solution FILE] [--site URL]\n"
    "       bankshot link replay LEVEL --input FILE [--seed N] [--site URL]\n"
    "       bankshot link decode LINK [--out DIR]\n";

// Prints only the link on standard output; notes and the size summary go to standard error, so the
// link can be piped.
int Encode(int argc, char** argv, const std::string& contentDir) {
  std::string levelArg, solutionPath, site;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--solution" && i + 1 < argc) solutionPath = argv[++i];
    else if (a == "--site" && i + 1 < argc) site = argv[++i];
    else if (!a.empty() && a[0] == '-')
      return std::cerr << "bankshot link: unknown option or missing value: " << a << "\n" << kUsage, 2;
    else if (levelArg.empty()) levelArg = a;
    else return std::cerr << "bankshot link: one level only\n" << kUsage, 2;
  }
  if (levelArg.empty()) return std::cerr << kUsage, 2;
  lt::LevelRef ref;
  std::string err;
  if (!lt::ResolveLevel(levelArg, contentDir, &ref, &err))
    return std::cerr << "bankshot link: " << err << "\n", 1;
  links::LevelLink link;
  std::vector<std::string> notes;
  if (!links::LevelFromScene(contentDir, ref.file, &link.level, &notes, &err))
    return std::cerr << "bankshot link: " << ref.label << ": " << err << "\n", 1;
  // Without --solution the level's stored solution is used. One must be readable either way, since
  // the link carries its events as proof.
  if (solutionPath.empty()) solutionPath = lt::SolutionPath(contentDir, ref);
  lt::Solution sol;
  if (!lt::LoadSolution(solutionPath, &sol, &err))
    return std::cerr << "bankshot link: " << ref.label
                     << ": a link carries its proof, and the solution cannot be read: " << err
                     << "\n",
           1;
  link.proof = sol.events;
  for (const std::string& n : notes) std::cerr << "link: " << ref.label << ": " << n << "\n";
  // The level and the proof are both checked before encoding, so if either has a problem the
  // command returns 1 without printing a link.
  if (std::string p = links::LevelProblem(link.level); !p.empty())
    return std::cerr << "bankshot link: " << ref.label << ": " << p << "\n", 1;
  if (std::string p = links::EventsProblem(link.proof, links::Limits::kMaxProofEvents); !p.empty())
    return std::cerr << "bankshot link: " << solutionPath << ": " << p << "\n", 1;
  const std::string text = links::EncodeLevelLink(link);
  // The "#" is added only after a site, putting the link in the URL's fragment. WriteLinkFiles
  // undoes this by keeping what follows the last "#".
  std::cout << site << (site.empty() ? "" : "#") << text << "\n";
  std::cerr << "link: " << ref.label << ": " << link.level.walls.size() << " wall(s), "
            << link.level.enemies.size() << " enemies, " << link.level.boxes.size()
            << " box(es), " << link.proof.size() << " input events: " << text.size()
            << " characters\n";
  return 0;
}

// A recorded game of a level as a replay's link: the level by its number when it is one of
// 1-80, else the level itself.
int Replay(int argc, char** argv, const std::string& contentDir) {
  std::string levelArg, input, site, seed = "1";
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--input" && i + 1 < argc) input = argv[++i];
    else if (a == "--seed" && i + 1 < argc) seed = argv[++i];
    else if (a == "--site" && i + 1 < argc) site = argv[++i];
    else if (a.rfind("--", 0) == 0)
      return std::cerr << "bankshot link: unknown option or missing value: " << a << "\n" << kUsage, 2;
    else if (levelArg.empty()) levelArg = a;
    else return std::cerr << "bankshot link: one level only\n" << kUsage, 2;
  }
  if (levelArg.empty() || input.empty()) return std::cerr << kUsage, 2;
  links::ReplayLink r;
  if (!bs::ParseSeedArg(seed, &r.seed)) return std::cerr << "bankshot link: --seed needs a whole number\n", 2;
  lt::LevelRef ref;
  std::string err;
  if (!lt::ResolveLevel(levelArg, contentDir, &ref, &err))
    return std::cerr << "bankshot link: " << err << "\n", 1;
  // A numbered level travels as its number alone, which keeps the link short. The readers below
  // take a zero `levelNumber` to mean that the link carries the level itself.
  if (ref.buildIndex >= 1 && ref.buildIndex <= 80) {
    r.levelNumber = ref.buildIndex;
  } else if (!links::LevelFromScene(contentDir, ref.file, &r.level, nullptr, &err)) {
    return std::cerr << "bankshot link: " << ref.label << ": " << err << "\n", 1;
  }
  if (!bs::LoadInputScript(input, &r.events, &err)) return std::cerr << "bankshot link: " << err << "\n", 1;
  if (std::string p = links::EventsProblem(r.events, links::Limits::kMaxReplayEvents); !p.empty())
    return std::cerr << "bankshot link: " << input << ": " << p << "\n", 1;
  const std::string text = links::EncodeReplayLink(r);
  std::cout << site << (site.empty() ? "" : "#") << text << "\n";
  std::cerr << "link: replay of " << ref.label << ", " << r.events.size() << " input events: "
            << text.size() << " characters\n";
  return 0;
}

// A replay's link is always written out as files, in the current folder unless --out names one. A
// level's link without --out only prints the level.
int Decode(int argc, char** argv) {
  std::string text, outDir;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) outDir = argv[++i];
    else if (a.rfind("--", 0) == 0)
      return std::cerr << "bankshot link: unknown option or missing value: " << a << "\n" << kUsage, 2;
    else if (text.empty()) text = a;
    else return std::cerr << "bankshot link: one link only\n" << kUsage, 2;
  }
  if (text.empty()) return std::cerr << kUsage, 2;
  std::string err;
  // Anything that is not a replay goes on to DecodeLevelLink, whose refusal is also the message
  // for text that is no link at all.
  if (links::LinkKind(text) == 'R') {
    // A replay: its input script (and its level, when it is not one of 1-80) and the sim's
    // command that plays it.
    links::ReplayLink r;
    if (!links::DecodeReplayLink(text, &r, &err))
      return std::cerr << "bankshot link: the link is refused: " << err << "\n", 1;
    const std::string dir = outDir.empty() ? "." : outDir;
    std::error_code ec;
    // The error code is not read: an existing folder is fine, and one that could not be made shows
    // up when the first file is written.
    fs::create_directories(dir, ec);
    const std::string script = (fs::path(dir) / "replay.json").string();
    // Holds either a level number or the path of a written level file; the printed command takes
    // both in the same place.
    std::string scene = std::to_string(r.levelNumber);
    if (!r.levelNumber) {
      scene = (fs::path(dir) / "level.json").string();
      if (!bs::WriteWholeFile(scene, links::LevelSceneText(r.level, "A shared level, from a replay's link."), &err))
        return std::cerr << "bankshot link: " << err << "\n", 1;
    }
    if (!bs::WriteWholeFile(script, links::EventsScriptText(r.events, "A replay, from its link."), &err))
      return std::cerr << "bankshot link: " << err << "\n", 1;
    std::cout << "bankshot sim " << scene << " --input " << script << " --seed " << r.seed
              << "\n";
    return 0;
  }
  links::LevelLink link;
  if (!links::DecodeLevelLink(text, &link, &err))
    return std::cerr << "bankshot link: the link is refused: " << err << "\n", 1;
  const std::string scene = links::LevelSceneText(link.level, "A shared level, from its link.");
  // The proof is left out here; it is written only when --out gives a folder for both files.
  if (outDir.empty()) {
    std::cout << scene;
    return 0;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  const std::string levelPath = (fs::path(outDir) / "level.json").string();
  const std::string solutionPath = (fs::path(outDir) / "solution.json").string();
  if (!bs::WriteWholeFile(levelPath, scene, &err) ||
      !bs::WriteWholeFile(solutionPath,
                          links::EventsScriptText(link.proof, "The shots that prove level.json, from its link."),
                          &err))
    return std::cerr << "bankshot link: " << err << "\n", 1;
  std::cout << levelPath << "\n" << solutionPath << "\n";
  return 0;
}

}  // namespace

// Deletes the temporary folder with all its files. An empty `dir` means none was made. The error
// code form of remove_all is used because a destructor must not throw. A copy of the object would
// delete the same folder, so pass it by pointer or reference.
LinkFiles::~LinkFiles() {
  if (dir.empty()) return;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// `out->dir` is set as soon as the folder exists, so if a later write fails the caller's LinkFiles
// still removes it. On failure `out` may therefore be partly filled.
bool WriteLinkFiles(const std::string& text, LinkFiles* out, std::string* error) {
  links::LevelLink link;
  std::string why;
  if (!links::DecodeLevelLink(text, &link, &why)) return *error = "the link is refused: " + why, false;
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "bankshot-link-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so afterwards `tmpl` is the real path of a new folder.
  if (!mkdtemp(tmpl.data())) return *error = "cannot make a temporary folder for the link", false;
  out->dir = tmpl;
  // Keeps what follows the last "#", so "site#abc" becomes "abc"; text without a "#" is kept
  // whole.
  out->link = text.substr(text.rfind('#') == std::string::npos ? 0 : text.rfind('#') + 1);
  out->sharedId = links::SharedLevelId(link.level);
  out->level = (fs::path(tmpl) / "shared.json").string();
  out->solution = (fs::path(tmpl) / "shared.solution.json").string();
  // The second file is written only if the first succeeded, so `error` tells of the write that
  // failed.
  return bs::WriteWholeFile(out->level, links::LevelSceneText(link.level, "A shared level."), error) &&
         bs::WriteWholeFile(out->solution, links::EventsScriptText(link.proof, "Its proof."), error);
}

int RunLinkCommand(int argc, char** argv, const std::string& contentDir) {
  if (argc < 1) return std::cerr << kUsage, 2;
  const std::string sub = argv[0];
  if (sub == "--help" || sub == "-h") return std::cout << kUsage, 0;
  if (sub == "encode") return Encode(argc - 1, argv + 1, contentDir);
  if (sub == "decode") return Decode(argc - 1, argv + 1);
  if (sub == "replay") return Replay(argc - 1, argv + 1, contentDir);
  std::cerr << "bankshot link: unknown subcommand \"" << sub << "\"\n" << kUsage;
  return 2;
}

// Medals are watched in either case. An empty `sharedId` means a replay or a level whose proof
// failed, and then nothing is added.
void KeepSharedLevel(bs::HeadlessHost& host, const LinkFiles& files) {
  links::WatchSharedLevels(host);
  if (!files.sharedId.empty()) links::RememberSharedLevel(host.additions(), files.sharedId, files.link);
}

// The other arguments pass through in their order, ahead of those added for the link. A --link
// standing last has no value and is passed on like any other, which leads to the error below
// unless an earlier one gave a link. If --link is repeated, the last one counts.
bool PlayArgsForLink(const std::vector<std::string>& args, const std::string& contentDir,
                     std::vector<std::string>* out, LinkFiles* files, std::string* verdict,
                     std::string* error) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--link" && i + 1 < args.size()) text = args[++i];
    else out->push_back(args[i]);
  }
  if (text.empty()) return *error = "--link needs a link", false;
  const char kind = links::LinkKind(text);
  if (kind == 'R') {
    links::ReplayLink r;
    std::string why;
    if (!links::DecodeReplayLink(text, &r, &why)) return *error = "the link is refused: " + why, false;
    std::error_code ec;
    std::string tmpl = (fs::temp_directory_path(ec) / "bankshot-link-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return *error = "cannot make a temporary folder for the link", false;
    // Set before anything is written, so the folder is removed with `files` even when a write
    // fails. `files->sharedId` is left alone, so a replay's level does not join the shared ones.
    files->dir = tmpl;
    files->solution = (fs::path(tmpl) / "replay.json").string();
    std::string scene = std::to_string(r.levelNumber);
    if (!r.levelNumber) {
      files->level = (fs::path(tmpl) / "shared.json").string();
      if (!bs::WriteWholeFile(files->level, links::LevelSceneText(r.level, "A shared level."), error))
        return false;
      scene = files->level;
    }
    if (!bs::WriteWholeFile(files->solution, links::EventsScriptText(r.events, "A replay."), error))
      return false;
    // The scene is a number or a path, as in Decode. The recorded seed goes with the input,
    // because the same events under another seed could play out differently.
    for (const std::string& a : {std::string("--scene"), scene, std::string("--input"),
                                 files->solution, std::string("--seed"), std::to_string(r.seed)})
      out->push_back(a);
    *verdict = "replay";
    return true;
  }
  if (!WriteLinkFiles(text, files, error)) return false;
  // The proof is run from the files just written, so the verdict is about the same level file that
  // the window will open.
  lt::LevelRef ref;
  if (!lt::ResolveLevel(files->level, contentDir, &ref, error)) return false;
  lt::Solution sol;
  if (!lt::LoadSolution(files->solution, &sol, error)) return false;
  lt::RunSpec spec;
  spec.events = sol.events;
  spec.confirm = true;
  const lt::RunResult run = lt::RunLevel(contentDir, ref, spec);
  // A win alone is not enough: with two medals the level counts as not proven.
  const bool proven = run.outcome == lt::Outcome::Won && run.medals == 3;
  // Only a level shown as proven joins the shared levels.
  if (!proven) files->sharedId.clear();
  // A failed proof changes only the verdict; the function still returns true and the level can be
  // played. A win that reaches the second branch lacks the three medals, and a run error is named
  // before a loss because such a run has no real result.
  if (proven)
    *verdict = "proven: its proof wins with " + std::to_string(run.score) +
               " points and three medals";
  else
    *verdict = "not proven: its proof " +
               (run.outcome == lt::Outcome::Won ? "wins with " + std::to_string(run.medals) + " medal(s)"
                : !run.error.empty()            ? "does not run: " + run.error
                                                : "loses (" + run.loss + ")");
  // Only the level is handed to the window, not its solution, so the player starts without the
  // proof's shots being played.
  out->push_back("--scene");
  out->push_back(files->level);
  return true;
}
