// The bankshot page: the game in the browser host, its content, atlas and glyphs preloaded.
#include "app/game_art.h"
#include "app/register_game.h"
#include "platform/data/register_platform.h"
#include "platform/host/demo_behaviours.h"
#include "platform/host/web/web_host.h"

namespace {

void RegisterForThePage(bs::Registry& registry) {
  bs::RegisterPlatformComponents(registry);
  RegisterGameComponents(registry);
  // The scene list's Demo plays here as it does in `bankshot play`.
  bs::RegisterDemoComponents(registry);
}

}  // namespace

int main(int argc, char** argv) {
  return bs::RunWeb(argc - 1, argv + 1, "/content", RegisterForThePage,
                    bs::GameArtMakers("/baked"));
}
