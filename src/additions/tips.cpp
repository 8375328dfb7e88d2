#include "additions/tips.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "actors/desactivar_game_object.h"
#include "actors/enemy.h"
#include "actors/mover_player.h"
#include "actors/rotar_objecto.h"
#include "additions/additions_keys.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "weapon/ammo_box.h"

namespace {

struct Idea {
  const char* name;
  const char* text;  // "%d" is the level's bounce limit
};

// In the order they are checked: the rarer idea wins a level that has several.
const Idea kIdeas[] = {
    {"walk", "Tap a pad to walk there, then shoot from there."},
    {"moving", "Parts move: watch them, then time your shot."},
    {"ammo", "Shoot the crate for more bullets."},
    {"shootBack", "They shoot back, and see you while you aim."},
    {"multi", "One bullet through two: +1 bounce, more points."},
    {"limit", "BOUNCES %d: the bullet stops at wall %d."},
    {"bank", "No clear shot? Bullets bounce off walls."},
};

bool Seen(const bs::AdditionsStore* store, const std::string& name) {
  return store && store->GetInt(additions_keys::kTipPrefix + name) != 0;
}

// A straight line from the gunman to some enemy, nothing solid between.
bool ClearShot(bs::World& w, bs::Object& player, const std::vector<Enemy*>& enemies) {
  const bs::Vec2 from = player.Position().XY();
  for (Enemy* e : enemies) {
    const bs::Vec2 d = e->object().Position().XY() - from;
    if (d.SqrLength() < 1e-6f) continue;
    auto hit = w.physics().Raycast(from, d * (1.f / d.Length()));
    if (hit && hit->collider->object().tag == "Enemy") return true;
  }
  return false;
}

// An enemy that walks, or stands facing the gunman with nothing between them: he will be seen.
bool WillBeSeen(bs::World& w, bs::Object& player, const std::vector<Enemy*>& enemies) {
  for (Enemy* e : enemies) {
    if (e->speed > 0.f) return true;
    const bs::Vec2 at = e->object().Position().XY();
    const bs::Vec2 d = player.Position().XY() - at;
    const float dist = d.Length();
    if (dist < 1e-3f || dist > e->rangoVision) continue;
    const bs::Vec2 up = e->object().Up().XY();
    if ((up.x * d.x + up.y * d.y) / dist < 0.64f) continue;  // looking away, beyond 50°
    auto hit = w.physics().Raycast(at, d * (1.f / dist), dist);
    if (!hit || hit->collider->object().tag == "Player") return true;
  }
  return false;
}

}  // namespace

std::string Tips::Choose() const {
  bs::World& w = world();
  const bs::AdditionsStore* store = services().additions;
  bs::Object* player = FindWithTag("Player");
  if (!player) return "";
  const int index = w.ActiveScene().buildIndex;
  // One tip a level: one already seen here is not followed by another on a restart.
  if (store)
    for (const std::string& key : store->KeysStartingWith(additions_keys::kTipPrefix))
      if (store->GetInt(key) == index) return "";
  if (index == 1 && !Seen(store, "aim")) return "aim";
  const std::vector<Enemy*> enemies = w.FindAllOfType<Enemy>();
  const bool clear = ClearShot(w, *player, enemies);
  for (const Idea& idea : kIdeas) {
    const std::string name = idea.name;
    if (Seen(store, name)) continue;
    bool has = false;
    if (name == "walk") has = player->GetComponent<MoverPlayer>() != nullptr;
    if (name == "moving")
      has = !w.FindAllOfType<RotarObjecto>().empty() ||
            !w.FindAllOfType<DesactivarGameObject>().empty();
    if (name == "ammo") has = !w.FindAllOfType<AmmoBox>().empty();
    if (name == "shootBack") has = WillBeSeen(w, *player, enemies);
    if (name == "multi") has = enemies.size() >= 2;
    if (name == "limit") has = !clear && Seen(store, "bank");
    if (name == "bank") has = !clear && !enemies.empty();
    if (has) return name;
  }
  return "";
}

void Tips::OnFirstFrame() {
  if (bs::Object* cam = FindWithTag("MainCamera")) gCon = cam->GetComponent<GameControl>();
  showing = Choose();
  since = 0.f;
  shown = false;
  std::string text;
  if (showing == "aim") text = "Hold your finger down, drag to aim, lift to fire.";
  for (const Idea& idea : kIdeas)
    if (showing == idea.name) {
      char line[160];
      const int n = gCon ? gCon->maximosRebotes : 0;
      std::snprintf(line, sizeof line, idea.text, n, n);
      text = line;
    }
  if (cardText) cardText->text = text;
  if (card) card->SetActive(false);
  if (hand) hand->SetActive(false);
}

void Tips::Show() {
  shown = true;
  if (hand) hand->SetActive(showing == "aim");
  if (!card || !cardText) return;
  // As wide as its line and little wider, so it fills no more of the screen than it must (the
  // bold face averages about half its size a letter, measured on these lines).
  if (auto* rect = card->GetComponent<bs::RectElement>())
    rect->size.x = std::min(1800.f, 80.f + 0.53f * static_cast<float>(cardText->fontSize) *
                                               static_cast<float>(cardText->text.size()));
  card->SetActive(true);
}

void Tips::MarkSeen() {
  if (bs::AdditionsStore* store = services().additions)
    store->SetInt(additions_keys::kTipPrefix + showing,  // where it was seen
                  std::max(1, world().ActiveScene().buildIndex));
  showing.clear();
  if (card) card->SetActive(false);
  if (hand) hand->SetActive(false);
}

void Tips::OnFrame() {
  if (refs.Changed(world())) {
    StaleRefs::Drop(world(), card);
    StaleRefs::Drop(world(), hand);
    StaleRefs::Drop(world(), cardText);
    StaleRefs::Drop(world(), gCon);
  }
  if (showing.empty()) return;
  if (!shown) {
    // A touch before the tip is up neither sees it nor takes it away.
    since += DeltaTime();
    if (since < showAfter) return;
    Show();
  }
  if (showing == "aim") {
    // The hand stays until the first shot has left the gun.
    if (gCon && gCon->disparos > 0) {
      MarkSeen();
      return;
    }
    AnimateHand();
    return;
  }
  if (world().pointer().pressedThisFrame) MarkSeen();
}

void Tips::AnimateHand() {
  if (!hand) return;
  bs::Object* player = FindWithTag("Player");
  const std::vector<Enemy*> enemies = world().FindAllOfType<Enemy>();
  if (!player) return;
  const bs::Vec2 from = player->Position().XY();
  bs::Vec2 to = from + bs::Vec2{3.f, 0.f};
  for (Enemy* e : enemies)
    if (!e->dead) {
      to = e->object().Position().XY();
      break;
    }
  handTime = std::fmod(handTime + DeltaTime(), handCycle);
  const float t = handTime / handCycle;
  // Press beside the gunman, drag a third of the way toward the enemy, lift, pause.
  const bs::Vec2 start = from + (to - from) * 0.25f;
  const bs::Vec2 end = from + (to - from) * 0.6f;
  bs::Vec2 at = start;
  float scale = 1.f, alpha = 1.f;
  if (t < 0.2f) {
    scale = 1.15f - 0.75f * t;  // coming down on the glass
  } else if (t < 0.7f) {
    const float u = (t - 0.2f) / 0.5f;
    at = start + (end - start) * (u * u * (3.f - 2.f * u));
  } else if (t < 0.85f) {
    at = end;
    scale = 1.f + (t - 0.7f);  // lifting off
    alpha = 1.f - (t - 0.7f) / 0.15f;
  } else {
    alpha = 0.f;
  }
  hand->SetPosition(bs::Vec3(at));
  hand->SetLocalScale({scale, scale, 1.f});
  if (auto* sr = hand->GetComponent<bs::SpriteRenderer>()) sr->color.a = alpha;
}
