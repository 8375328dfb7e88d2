#pragma once
#include <string>
#include <vector>

namespace bs {
class HeadlessHost;
}

// `bankshot link encode|decode ...` (docs/editor.md).
int RunLinkCommand(int argc, char** argv, const std::string& contentDir);

// A level's link written out as a level file and its solution in a new temporary folder, for
// the tools that take files. False with the reason for a person.
struct LinkFiles {
  std::string dir, level, solution;
  std::string sharedId;  // a level's link: its entry among the shared levels
  std::string link;      // the link as given
  ~LinkFiles();
};
bool WriteLinkFiles(const std::string& link, LinkFiles* out, std::string* error);

// `bankshot play --link LINK ...`: the arguments for the window with the link's level in place
// of `--link` (its proof replayed first, and `verdict` saying whether it is proven), or a
// replay's level, seed and input. `files` keeps the level's files while the window plays.
// Shared levels' medals kept as they are won; with `files.sharedId` set, that level joins them.
void KeepSharedLevel(bs::HeadlessHost& host, const LinkFiles& files);
bool PlayArgsForLink(const std::vector<std::string>& args, const std::string& contentDir,
                     std::vector<std::string>* out, LinkFiles* files, std::string* verdict,
                     std::string* error);
