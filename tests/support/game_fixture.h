#pragma once
// A world with every engine and game component registered, and builders for a small level in
// code: camera with the controllers, walls, the player with his weapon, bullet templates and
// stand-in enemies. Pointer helpers take world points.
#include <memory>
#include <string>
#include <vector>

#include "actors/enemy.h"
#include "app/register_game.h"
#include "audio/sound_control.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/register_platform.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/reachability.h"
#include "platform/services/settings.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/game_control.h"
#include "support/test_services.h"
#include "weapon/ammo_box.h"
#include "weapon/apuntar.h"
#include "weapon/proyectil.h"
#include "weapon/ui_control.h"

namespace bs::test {

inline constexpr float kStep = 0.02f;

class GameFixture {
 public:
  TestServices svc;
  Settings settings;
  Reachability net{&settings};
  Registry reg;
  std::unique_ptr<World> world;

  GameFixture() {
    RegisterPlatformComponents(reg);
    RegisterGameComponents(reg);
    settings.Set("network", "local");
    Services s = svc.Bundle();
    s.settings = &settings;
    s.net = &net;
    world = std::make_unique<World>(reg, s);
  }

  // A clip by name; the null mixer plays it for `length` seconds of game time.
  const AudioClip* Clip(const std::string& name, float length = 0.3f) {
    AudioClip& c = world->assets().clips[name];
    c.name = name;
    c.length = length;
    return &c;
  }

  // ---- Level pieces. Each is live at once unless it is a template. ----

  // The camera object with Camera, GameControl and SoundControl.
  Object* AddMainCamera() {
    Object* o = world->NewObject("Main Camera");
    o->tag = "MainCamera";
    o->SetLocalPosition({0.f, 0.f, -10.f});
    cam = o->AddComponent<Camera>();
    gCon = o->AddComponent<GameControl>();
    sCon = o->AddComponent<SoundControl>();
    world->Bring(o);
    return o;
  }

  Object* AddWall(const std::string& name, Vec2 pos, Vec2 size) {
    Object* o = world->NewObject(name);
    o->SetLocalPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    world->Bring(o);
    return o;
  }

  // Four walls just inside the 20 x 11.25 view.
  void AddArena() {
    AddWall("Left", {-9.5f, 0.f}, {1.f, 11.f});
    AddWall("Right", {9.5f, 0.f}, {1.f, 11.f});
    AddWall("Top", {0.f, 5.f}, {20.f, 1.f});
    AddWall("Bottom", {0.f, -5.f}, {20.f, 1.f});
  }

  // An effect template: a sprite, plus an audio source and a text label when asked.
  Object* EffectTemplate(const std::string& name, bool withAudio, bool withText = false) {
    Object* t = world->NewTemplate(name);
    t->AddComponent<SpriteRenderer>();
    if (withAudio) t->AddComponent<AudioSource>();
    if (withText) t->AddComponent<Text>();
    return t;
  }

  // A bullet template tagged `tag`, with its four effect templates.
  Object* BulletTemplate(const std::string& tag, int limit = 9) {
    Object* t = world->NewTemplate(tag == "BalaPlayer" ? "BulletPlayer" : "BulletEnemy");
    t->tag = tag;
    auto* body = t->AddComponent<Rigidbody>();
    body->gravityScale = 0.f;
    body->drag = 0.f;
    body->angularDrag = 0.f;
    body->continuous = true;
    body->fixedRotation = true;
    auto* box = t->AddComponent<BoxCollider>();
    box->size = {0.2f, 0.2f};
    box->friction = 0.f;
    t->AddComponent<SpriteRenderer>()->sprite = "bullet";
    auto* p = t->AddComponent<Proyectil>();
    p->maximosRebotes = limit;
    p->hitEffect = Shared("HitEffect", false);
    p->ricochetEffect = Shared("RicochetEffect", true);
    p->bloodParticle = Shared("BloodEffect", false);
    p->extraRicochetText = Shared("ExtraRicochet", true, true);
    return t;
  }

  // The player tagged Player at `pos`, facing up, with weapon, hit area, fire point, laser and
  // muzzle flash. `bullet` is the template Apuntar fires.
  Object* AddPlayer(Vec2 pos, Object* bullet) {
    Object* o = world->NewObject("Player");
    o->tag = "Player";
    o->SetLocalPosition(pos);
    auto* body = o->AddComponent<Rigidbody>();
    body->bodyType = BodyType::Kinematic;
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {0.8f, 0.8f};
    o->AddComponent<SpriteRenderer>();
    o->AddComponent<AudioSource>();
    apuntar = o->AddComponent<Apuntar>();
    apuntar->rb = body;
    apuntar->balaPrefab = bullet;
    apuntar->reposoSprite = "player_rest";
    apuntar->apuntarSprite = "player_aim";
    apuntar->dispararSprite = "player_shoot";
    Object* fp = world->NewObject("FirePoint", o);
    fp->SetLocalPosition({0.f, 0.7f, 0.f});
    apuntar->firePoint = fp;
    Object* laser = world->NewObject("Laser", o);
    apuntar->laserLine = laser->AddComponent<LineRenderer>();
    Object* flash = world->NewObject("Fogonazo Particle System", fp);
    apuntar->fogonazo = flash->AddComponent<ParticleEffect>();
    apuntar->fogonazo->playOnAwake = false;
    apuntar->fogonazoAudio = flash->AddComponent<AudioSource>();
    apuntar->fogonazoAudio->clip = Clip("shot");
    world->Bring(o);
    return o;
  }

  // A still enemy tagged Enemy: its trigger box and the Enemy behaviour, blind and standing.
  Enemy* AddEnemy(const std::string& name, Vec2 pos, Vec2 size = {0.8f, 0.8f}) {
    Object* o = world->NewObject(name);
    o->tag = "Enemy";
    o->SetLocalPosition(pos);
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    auto* e = o->AddComponent<Enemy>();
    e->speed = 0.f;
    world->Bring(o);
    return e;
  }

  // A solid ammunition box paying `amount`, with its notice template (text on a child).
  Object* AddAmmoBox(Vec2 pos, int amount = 5) {
    Object* notice = world->FindTemplate("AmmoNotice");
    if (!notice) {
      notice = world->NewTemplate("AmmoNotice");
      world->NewObject("Label", notice)->AddComponent<Text>();
    }
    Object* o = world->NewObject("AmmoBox");
    o->SetLocalPosition(pos);
    o->AddComponent<BoxCollider>()->size = {1.f, 1.f};
    o->AddComponent<SpriteRenderer>()->sprite = "ammo_box";
    o->AddComponent<Animator>();
    o->AddComponent<AudioSource>()->clip = Clip("ammo", 2.f);
    auto* box = o->AddComponent<AmmoBox>();
    box->ammoExtra = amount;
    box->ammoText = notice;
    world->Bring(o);
    return o;
  }

  // A bullet placed by hand, flying at `velocity`.
  Object* Fire(Object* bulletTemplate, Vec2 pos, Vec2 velocity) {
    Object* b = world->Spawn(bulletTemplate, pos, Quat::FromZ(FacingAngle(velocity.x, velocity.y)));
    b->GetComponent<Rigidbody>()->SetVelocity(velocity);
    return b;
  }

  // ---- Time and the pointer. ----

  void Frame() {
    world->Frame(kStep);
    PointerState& p = world->pointer();
    p.pressedThisFrame = false;
    p.releasedThisFrame = false;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void RunFor(float seconds) { Frames(static_cast<int>(seconds / kStep + 0.5f)); }

  // Pointer held over a world point for the next frame.
  void Hold(Vec2 worldPoint) {
    PointerState& p = world->pointer();
    Vec3 s = cam->WorldToScreenPoint(worldPoint, p.screenWidth, p.screenHeight);
    p.pressedThisFrame = !p.held;
    p.held = true;
    p.screenPosition = {s.x, s.y};
  }
  // Released in the next frame.
  void Release() {
    PointerState& p = world->pointer();
    p.held = false;
    p.releasedThisFrame = true;
  }
  // Aim at a point for a few frames, then fire.
  void Shoot(Vec2 worldPoint, int holdFrames = 3) {
    for (int i = 0; i < holdFrames; ++i) {
      Hold(worldPoint);
      Frame();
    }
    Release();
    Frame();
  }

  std::vector<Object*> Tagged(const std::string& tag) const { return world->FindAllWithTag(tag); }
  // Live copies of a template ("Name(Clone)"), destroyed ones excluded.
  int CountClones(const std::string& templateName) const {
    int n = 0;
    for (Object* o : world->objects())
      if (o->name == templateName + "(Clone)" && !o->destroyed()) ++n;
    return n;
  }

  Camera* cam = nullptr;
  GameControl* gCon = nullptr;
  SoundControl* sCon = nullptr;
  Apuntar* apuntar = nullptr;

 private:
  // Effect templates are shared by every bullet template of the fixture.
  Object* Shared(const std::string& name, bool withAudio, bool withText = false) {
    if (Object* t = world->FindTemplate(name)) return t;
    return EffectTemplate(name, withAudio, withText);
  }
};

}  // namespace bs::test
