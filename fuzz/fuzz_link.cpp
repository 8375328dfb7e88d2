// A level's or a replay's link as a page's address brings it: the text, or (to reach past the
// inflater) any bytes deflated and wrapped as a link. A link that decodes must encode back to
// one that decodes to the same, and must make a scene file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "links/level_link.h"
#include "links/level_scene.h"
#include "platform/render/zlib_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string text;
  switch (data[0] % 3) {
    case 0: text = rest; break;
    case 1: text = "L1." + links::Base64UrlEncode(bs::ZlibCompress(rest)); break;
    default: text = "R1." + links::Base64UrlEncode(bs::ZlibCompress(rest)); break;
  }
  std::string why;
  links::LevelLink level;
  if (links::DecodeLevelLink(text, &level, &why)) {
    links::LevelLink again;
    if (!links::DecodeLevelLink(links::EncodeLevelLink(level), &again, &why) ||
        !(again.level == level.level) || again.proof.size() != level.proof.size())
      std::abort();
    if (links::LevelSceneText(level.level, "fuzz").empty()) std::abort();
  } else if (why.empty()) {
    std::abort();  // a refusal always says why
  }
  links::ReplayLink replay;
  if (links::DecodeReplayLink(text, &replay, &why)) {
    links::ReplayLink again;
    if (!links::DecodeReplayLink(links::EncodeReplayLink(replay), &again, &why) ||
        again.events.size() != replay.events.size() || again.seed != replay.seed)
      std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
