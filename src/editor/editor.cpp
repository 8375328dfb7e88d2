/*
 * Runs the level editor: touches and buttons change one level in memory, level_, and Redraw
 * rebuilds the shown pieces from it. A button edit calls Change first, which records the old level
 * for Undo, and Changed last, which saves the draft and redraws; a drag takes its own snapshot in
 * OnFrame. Prove gives the installed prover a copy of the level, and OnFrame polls the job until
 * FinishProof takes the answer. Try writes the level to a scene file and loads it. Two small
 * components lead into the editor and back to it after a level ends.
 */
#include "editor/editor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "level/level_control.h"
#include "links/level_scene.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/additions_store.h"
#include "platform/storage/file_write.h"
#include "platform/ui/text.h"
#include "state/pref_keys.h"
#include "platform/storage/pref_store.h"

namespace {

using links::kUnit;

constexpr int kSnap = kUnit / 20;  // 0.05: a finger's drag lands on a grid
constexpr int kTurn = 5 * kUnit;   // degrees a turn
constexpr int kDrafts = 10;
// The arena's bounds in world units; the level itself stores whole numbers, kUnit to the unit.
constexpr float kMinX = -9.5f, kMaxX = 9.5f, kMinY = -5.125f, kMaxY = 5.125f;
// Step needs its lists in ascending order, and Size passes their lengths as plain numbers, so a
// new entry here means a new count there.
const int kLengths[] = {5000, 10000, 20000, 30000, 40000, 60000, 80000};
const int kThicknesses[] = {2500, 5000, 7500, 10000};
// Speed and Reaction cycle through these with a fixed count of 3.
const int kSpeeds[] = {10000, 20000, 35000};
const int kReactions[] = {5000, 10000, 20000};

// U and F convert between world units and the level's whole numbers; U rounds to the nearest
// rather than cutting off.
int32_t U(float v) { return static_cast<int32_t>(std::lround(v * kUnit)); }
float F(int32_t v) { return static_cast<float>(v) / kUnit; }
// Rounds to the nearest multiple of kSnap: 1.23 is 24.6 steps, becomes 25 and gives 1.25.
int32_t Snap(float v) { return static_cast<int32_t>(std::lround(v * kUnit / kSnap)) * kSnap; }
// The value is in the level's whole numbers but the limits are in world units.
int32_t Clamp(int32_t v, float lo, float hi) { return std::max(U(lo), std::min(U(hi), v)); }
// Brings an angle into the range above -180 up to and including 180: 190 becomes -170, and -180
// becomes 180.
int32_t Wrap(int32_t a) {
  while (a > 180 * kUnit) a -= 360 * kUnit;
  while (a <= -180 * kUnit) a += 360 * kUnit;
  return a;
}

// The next value of a list after `v`, up or down, staying at its ends.
int Step(const int* list, int n, int v, int dir) {
  // Finds the first entry not below v, or n when v is above them all.
  int i = 0;
  while (i < n && list[i] < v) ++i;
  // From a listed value one step goes to its neighbour. From a value between entries, i already is
  // the next one up, so only a step down moves it: with the lengths, 25000 goes up to 30000 or
  // down to 20000.
  if (i < n && list[i] == v) i += dir;
  else if (dir < 0) i -= 1;
  return list[std::max(0, std::min(n - 1, i))];
}

// Distance in world units from a point to the wall's rectangle, zero inside it. The point is
// turned into the wall's own axes, then the half sizes are taken off: for an unturned wall 3 wide
// at the origin, the point (2, 0) is 2 - 1.5 = 0.5 away.
float DistToWall(bs::Vec2 p, const links::Wall& w) {
  const double a = F(w.angle) * M_PI / 180.0;
  const double dx = p.x - F(w.x), dy = p.y - F(w.y);
  const double lx = dx * std::cos(a) + dy * std::sin(a), ly = -dx * std::sin(a) + dy * std::cos(a);
  const double ex = std::max(std::fabs(lx) - F(w.w) / 2, 0.0), ey = std::max(std::fabs(ly) - F(w.h) / 2, 0.0);
  return static_cast<float>(std::hypot(ex, ey));
}

// Thresholds before a proof sets them: one shot an enemy, as the designed levels guess.
std::array<int, 3> GuessThresholds(const links::Level& l) {
  // Adds 20 for each round left over after one shot an enemy, then rounds down to tens. Two
  // enemies worth 30 together with 3 rounds give 30 + 20 = 50, and so the thresholds 10, 30 and
  // 50.
  int base = 0;
  for (const links::Enemy& e : l.enemies) base += e.points;
  const int best = base + 20 * std::max(0, l.ammo - static_cast<int>(l.enemies.size()));
  // The floor of 30 keeps the second threshold at 10 or more; the first never passes the second.
  int third = std::max(30, best / 10 * 10);
  return {std::max(10, std::min(base / 10 * 10, third - 40)), third - 20, third};
}

links::Level Fresh() {
  links::Level l;
  l.chapter = 1;
  l.ammo = 3;
  l.bounces = 3;
  return l;
}

// The prover, content directory and sharer belong to the process, not to one Editor, so they
// outlast scene changes. As function statics they are built on first use, whatever the order of
// start-up.
Editor::Prover& TheProver() {
  static Editor::Prover p;
  return p;
}
bool gProveBeside = false;
std::string& TheContentDir() {
  static std::string d;
  return d;
}
std::function<void(const std::string&)>& TheSharer() {
  static std::function<void(const std::string&)> s;
  return s;
}

}  // namespace

// A proof under way: on a thread of its own, or done at once.
struct Editor::Proving {
  // The search writes these from its thread while OnFrame reads them, hence the atomics.
  std::atomic<int> tried{0};
  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // Not atomic: it may be read only after done is seen true.
  Proof result;
  std::thread thread;
  ~Proving() {
    // Destroying a std::thread that is still joinable ends the program, so a job dropped before it
    // was joined must detach.
    if (thread.joinable()) thread.detach();  // a cancelled search ends at its budget
  }
};

// With `beside` the search gets its own thread; otherwise Prove blocks until it has finished.
void Editor::SetProver(Prover prover, bool beside) {
  TheProver() = std::move(prover);
  gProveBeside = beside;
}

void Editor::SetContentDir(std::string dir) { TheContentDir() = std::move(dir); }

void Editor::Copy() {
  // The next level after the last copied that the player has opened and a link can hold.
  if (TheContentDir().empty()) return;
  const bs::PrefStore& prefs = *services().prefs;
  for (int step = 1; step <= 80; ++step) {
    // Counts on from copyOf and wraps from 80 to 1. After level 5 the first try is 6, and the
    // eightieth comes round to 5 itself.
    const int n = (copyOf + step - 1) % 80 + 1;
    // A level counts as opened once the one before it has a stored value of at least 1; level 1
    // needs nothing.
    if (n > 1 && prefs.GetInt(LevelKey(n - 1), 0) < 1) continue;  // not opened yet
    const bs::SceneEntry* e = world().sceneList().ByIndex(n);
    if (!e) continue;
    links::Level l;
    std::string why;
    // A scene that does not convert is passed over, and the search goes on to the next number.
    if (!links::LevelFromScene(TheContentDir(), TheContentDir() + "/" + e->file, &l, nullptr, &why)) continue;
    // Called only when a level is in hand, so a search that finds nothing leaves the undo history
    // alone.
    Change();
    level_ = l;
    copyOf = n;
    kind_ = Kind::None, index_ = -1;
    Changed();
    // Set after Changed, whose redraw ends in Tell and writes its own status text.
    if (statusText) statusText->text = "A copy of level " + std::to_string(n);
    return;
  }
  if (statusText) statusText->text = "No level opened yet can be copied";
}

void Editor::SetSharer(std::function<void(const std::string&)> sharer) { TheSharer() = std::move(sharer); }

// One button starts and cancels. proofState is 0 when idle, 1 while searching, 2 when proven and 3
// when refused or not proven.
void Editor::Prove() {
  if (proving_) {
    // Cancel: the answer, when it comes, is left unread.
    proving_->cancelled = true;
    // The running search holds its own share of the job, so dropping this one does not pull the
    // memory from under it.
    proving_.reset();
    proofState = 0;
    if (statusText) statusText->text = "Proof cancelled";
    if (proveLabel) proveLabel->text = "Prove";
    if (progressBar) progressBar->SetLocalScale({0.f, 1.f, 1.f});
    return;
  }
  if (!TheProver()) {
    if (statusText) statusText->text = "Proving is not in this build";
    return;
  }
  // A level with a known problem is turned away here, before any search is started.
  if (std::string p = links::LevelProblem(level_); !p.empty()) {
    proofState = 3;
    if (statusText) statusText->text = "Cannot prove: " + p;
    return;
  }
  SaveDraft();
  auto job = std::make_shared<Proving>();
  proving_ = job;
  proofState = 1;
  candidatesTried = 0;
  if (proveLabel) proveLabel->text = "Cancel";
  if (statusText) statusText->text = "Proving...";
  // The search reads this copy, so the thread never touches level_ while the player edits it.
  const links::Level level = level_;
  auto run = [job, level] {
    job->result = TheProver()(level, [job](long n) { job->tried = static_cast<int>(n); });
    // Must stay after the result is stored: the atomic write is what makes the result visible to
    // the frame that reads it.
    job->done = true;
  };
  // Run at once, the job is already done when Prove returns, and the next OnFrame collects it just
  // as it would a thread's.
  if (gProveBeside) job->thread = std::thread(run);
  else run();
}

// Drops the job first, so the proof passed in must not live inside it.
void Editor::FinishProof(const Proof& p) {
  proving_.reset();
  if (proveLabel) proveLabel->text = "Prove";
  candidatesTried = p.candidates;
  if (progressBar) progressBar->SetLocalScale({p.proven ? 1.f : 0.f, 1.f, 1.f});
  if (!p.proven) {
    proofState = 3;
    proven_ = false;
    if (statusText) statusText->text = "Not proven: " + p.why;
    return;
  }
  // The thresholds come from the win found, as the designed levels' do.
  level_.thresholds = p.thresholds;
  // Share puts these events in the link; SaveDraft leaves them out.
  proof_ = p.events;
  proven_ = true;
  proofState = 2;
  SaveDraft();
  if (statusText)
    statusText->text = "Proven: " + std::to_string(p.thresholds[2]) + " points, " +
                       std::to_string(p.candidates) + " tried";
}

void Editor::Share() {
  if (!proven_) {
    if (statusText) statusText->text = "Prove the level before sharing it";
    return;
  }
  // The link carries the proof's events beside the level, unlike a draft's.
  shareLink = links::EncodeLevelLink({level_, proof_});
  // Without a sharer the link is still made and kept in shareLink.
  if (TheSharer()) TheSharer()(shareLink);
  if (statusText) statusText->text = "Link made: " + std::to_string(shareLink.size()) + " characters";
}

void Editor::OnFirstFrame() {
  if (bs::Object* c = world().FindWithTag("MainCamera")) cam = c->GetComponent<bs::Camera>();
  LoadDraft();
  Redraw();
}

// With no camera the screen position is returned unconverted.
bs::Vec2 Editor::PointerWorld() const {
  const bs::PointerState& p = world().pointer();
  if (!cam) return p.screenPosition;
  const bs::Vec3 w = cam->ScreenToWorldPoint(p.screenPosition, p.screenWidth, p.screenHeight);
  return {w.x, w.y};
}

void Editor::OnFrame() {
  if (proving_) {
    candidatesTried = proving_->tried;
    const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - proving_->start).count();
    // The bar shows time spent out of kProveBudget, held at full, not a share of the candidates.
    if (progressBar)
      progressBar->SetLocalScale({static_cast<float>(std::min(1.0, used / kProveBudget)), 1.f, 1.f});
    if (statusText && !proving_->done)
      statusText->text = "Proving... " + std::to_string(candidatesTried) + " tried";
    if (proving_->done) {
      // Joined before FinishProof drops the job, so its destructor finds nothing to detach.
      if (proving_->thread.joinable()) proving_->thread.join();
      const Proof result = proving_->result;  // FinishProof lets the job go
      FinishProof(result);
    }
  }
  const bs::PointerState& p = world().pointer();
  const bs::Vec2 at = PointerWorld();
  // A press more than 0.3 outside the arena is ignored here, so it leaves the selection as it was.
  const bool inArena = at.x > kMinX - 0.3f && at.x < kMaxX + 0.3f && at.y > kMinY - 0.3f &&
                       at.y < kMaxY + 0.3f;
  if (p.pressedThisFrame && inArena) {
    // Kept aside, as a press may turn out to be only a selection; it joins the undo list once the
    // piece has moved.
    before_ = level_;
    moved_ = false;
    dragging_ = Pick(at);
    // Needed even when nothing was hit, to take the highlight off the piece selected before.
    Redraw();
  } else if (dragging_ && p.held) {
    MoveTo(at);
  }
  // Not held also ends the drag, so it cannot stick if the frame of the release was missed.
  if (dragging_ && (p.releasedThisFrame || !p.held)) {
    dragging_ = false;
    if (moved_) {
      undo_.push_back(before_);
      redo_.clear();
      Changed();
    }
  }
}

// Selects the piece with the lowest score under 0.8. Point pieces score 0.8 times their distance,
// so they are reached from up to 1 unit away; walls score the distance to their edge plus 0.05, so
// up to 0.75. On a tie the piece considered first stays.
bool Editor::Pick(bs::Vec2 at) {
  struct Hit {
    Kind kind;
    int index;
    float dist;
    bs::Vec2 centre;
  } best{Kind::None, -1, 0.8f, {}};
  auto consider = [&](Kind k, int i, bs::Vec2 c, float d) {
    if (d < best.dist) best = {k, i, d, c};
  };
  auto near = [&](bs::Vec2 c) { return std::hypot(at.x - c.x, at.y - c.y); };
  // Small pieces first: a wall under an enemy must not take his finger.
  const bs::Vec2 g{F(level_.playerX), F(level_.playerY)};
  consider(Kind::Gunman, 0, g, near(g) * 0.8f);
  for (size_t i = 0; i < level_.enemies.size(); ++i) {
    const links::Enemy& e = level_.enemies[i];
    consider(Kind::Enemy, static_cast<int>(i), {F(e.x), F(e.y)}, near({F(e.x), F(e.y)}) * 0.8f);
    // Only a moving enemy has an end to grab, the same condition under which Redraw shows one.
    if (e.speed > 0)
      consider(Kind::PatrolEnd, static_cast<int>(i), {F(e.bx), F(e.by)}, near({F(e.bx), F(e.by)}) * 0.8f);
  }
  for (size_t i = 0; i < level_.boxes.size(); ++i) {
    const bs::Vec2 c{F(level_.boxes[i].x), F(level_.boxes[i].y)};
    consider(Kind::Box, static_cast<int>(i), c, near(c) * 0.8f);
  }
  for (size_t i = 0; i < level_.walls.size(); ++i) {
    const links::Wall& w = level_.walls[i];
    consider(Kind::Wall, static_cast<int>(i), {F(w.x), F(w.y)}, DistToWall(at, w) + 0.05f);
  }
  kind_ = best.kind;
  index_ = best.index;
  // The offset from finger to centre keeps the piece from jumping when touched off-centre: grabbed
  // 0.2 right of its centre, it goes to 2.8 when the finger is at 3.
  grab_ = {best.centre.x - at.x, best.centre.y - at.y};
  Tell();
  return kind_ != Kind::None;
}

void Editor::MoveTo(bs::Vec2 at) {
  const int32_t x = Snap(at.x + grab_.x), y = Snap(at.y + grab_.y);
  int32_t* px = nullptr;
  int32_t* py = nullptr;
  // Keeps the centre of a piece 0.4 inside the arena; a wall's centre may go right to the edge.
  float margin = 0.4f;
  switch (kind_) {
    case Kind::Gunman: px = &level_.playerX, py = &level_.playerY; break;
    case Kind::Enemy: {
      links::Enemy& e = level_.enemies[index_];
      if (e.speed == 0) e.bx = x, e.by = y;
      px = &e.x, py = &e.y;
      break;
    }
    case Kind::PatrolEnd: px = &level_.enemies[index_].bx, py = &level_.enemies[index_].by; break;
    case Kind::Box: px = &level_.boxes[index_].x, py = &level_.boxes[index_].y; break;
    case Kind::Wall: px = &level_.walls[index_].x, py = &level_.walls[index_].y, margin = 0; break;
    case Kind::None: return;
  }
  // Clamping comes after snapping, so a piece pushed to a limit takes the limit itself, even off
  // the grid: 5.125 - 0.4 = 4.725 lies between 4.70 and 4.75.
  const int32_t nx = Clamp(x, kMinX + margin, kMaxX - margin), ny = Clamp(y, kMinY + margin, kMaxY - margin);
  // A finger held still, or moving within one grid step, does not destroy and respawn every piece
  // each frame.
  if (nx == *px && ny == *py) return;
  *px = nx, *py = ny;
  if (kind_ == Kind::Enemy && level_.enemies[index_].speed == 0)
    level_.enemies[index_].bx = nx, level_.enemies[index_].by = ny;
  moved_ = true;
  Redraw();
}

// Must be called before the edit, as it stores level_ as it stands. It also empties the redo list,
// whose levels followed from the state now left.
void Editor::Change() {
  // A changed level is a level not proven.
  proven_ = false;
  if (proofState == 2) proofState = 0;
  undo_.push_back(level_);
  // Past 200 steps the oldest is dropped.
  if (undo_.size() > 200) undo_.erase(undo_.begin());
  redo_.clear();
}

void Editor::Changed() {
  SaveDraft();
  Redraw();
}

void Editor::AddWall() {
  if (level_.walls.size() >= static_cast<size_t>(links::Limits::kMaxWalls)) return;
  Change();
  // Placed in the middle with a length and thickness taken from the lists, so the size buttons
  // step on from there.
  level_.walls.push_back({0, 0, 30000, 5000, 0});
  // The new piece is selected, ready for the turn and size buttons.
  kind_ = Kind::Wall, index_ = static_cast<int>(level_.walls.size()) - 1;
  Changed();
}

void Editor::AddEnemy() {
  if (level_.enemies.size() >= static_cast<size_t>(links::Limits::kMaxEnemies)) return;
  Change();
  links::Enemy e;
  // The patrol end starts on the enemy itself.
  e.x = e.bx = 50000;
  e.y = e.by = 0;
  e.face = 180 * kUnit;
  level_.enemies.push_back(e);
  kind_ = Kind::Enemy, index_ = static_cast<int>(level_.enemies.size()) - 1;
  Changed();
}

void Editor::AddBox() {
  if (level_.boxes.size() >= static_cast<size_t>(links::Limits::kMaxBoxes)) return;
  Change();
  level_.boxes.push_back({0, -30000, 5});
  kind_ = Kind::Box, index_ = static_cast<int>(level_.boxes.size()) - 1;
  Changed();
}

void Editor::Delete() {
  // The gunman stays, since a level has exactly one.
  if (kind_ == Kind::None || kind_ == Kind::Gunman) return;
  Change();
  if (kind_ == Kind::Wall) level_.walls.erase(level_.walls.begin() + index_);
  if (kind_ == Kind::Enemy) level_.enemies.erase(level_.enemies.begin() + index_);
  if (kind_ == Kind::Box) level_.boxes.erase(level_.boxes.begin() + index_);
  // Deleting a patrol end keeps the enemy and makes it stand still.
  if (kind_ == Kind::PatrolEnd) {
    links::Enemy& e = level_.enemies[index_];
    e.speed = 0, e.bx = e.x, e.by = e.y;
  }
  // Erasing shifts the later pieces down by one, so the old index would name another piece or
  // none.
  kind_ = Kind::None, index_ = -1;
  Changed();
}

void Editor::Turn(int degrees) {
  // Only walls and enemies have an angle; anything else selected makes the buttons do nothing.
  int32_t* a = kind_ == Kind::Wall    ? &level_.walls[index_].angle
               : kind_ == Kind::Enemy ? &level_.enemies[index_].face
                                      : nullptr;
  if (!a) return;
  // The pointer stays good, because Change copies level_ and does not replace it. An angle of 12
  // turned by 5 then goes to 10 and on to 15.
  Change();
  // Onto the 5 degree grid, then a step.
  *a = Wrap(static_cast<int32_t>(std::lround(static_cast<double>(*a) / kTurn)) * kTurn + degrees * kUnit);
  Changed();
}
void Editor::TurnLeft() { Turn(5); }
void Editor::TurnRight() { Turn(-5); }

// Takes a direction for each side, with 0 leaving that side alone. A size not in the lists, as a
// copied level may have, goes to the nearest entry in that direction.
void Editor::Size(int dw, int dh) {
  if (kind_ != Kind::Wall) return;
  Change();
  links::Wall& w = level_.walls[index_];
  if (dw) w.w = Step(kLengths, 7, w.w, dw);
  if (dh) w.h = Step(kThicknesses, 4, w.h, dh);
  Changed();
}
void Editor::Longer() { Size(1, 0); }
void Editor::Shorter() { Size(-1, 0); }
void Editor::Thicker() { Size(0, 1); }
void Editor::Thinner() { Size(0, -1); }

void Editor::Patrol() {
  if (kind_ != Kind::Enemy) return;
  Change();
  links::Enemy& e = level_.enemies[index_];
  if (e.speed > 0) {
    e.speed = 0, e.bx = e.x, e.by = e.y;
  } else {
    e.speed = kSpeeds[1];
    // The first route runs level and towards the middle: an enemy right of centre gets its end to
    // the left, any other to the right, held inside the arena.
    e.bx = Clamp(e.x + (e.x > 0 ? -30000 : 30000), kMinX + 0.4f, kMaxX - 0.4f);
    e.by = e.y;
  }
  Changed();
}

// A standing enemy has no speed to cycle; Patrol sets it going first.
void Editor::Speed() {
  if (kind_ != Kind::Enemy || level_.enemies[index_].speed == 0) return;
  Change();
  links::Enemy& e = level_.enemies[index_];
  int i = 0;
  while (i < 3 && kSpeeds[i] != e.speed) ++i;
  // Wraps from 35000 to 10000. A speed not in the list leaves i at 3, and (3 + 1) % 3 picks 20000.
  e.speed = kSpeeds[(i + 1) % 3];
  Changed();
}

void Editor::Reaction() {
  if (kind_ != Kind::Enemy) return;
  Change();
  links::Enemy& e = level_.enemies[index_];
  int i = 0;
  while (i < 3 && kReactions[i] != e.react) ++i;
  // Cycles as Speed does, an unlisted value going to 10000.
  e.react = kReactions[(i + 1) % 3];
  Changed();
}

// The commas put the whole edit under the if, so a press at the limit records no undo step. Ammo
// stays within 1 to 6 and bounces within 1 to 9.
void Editor::AmmoUp() { if (level_.ammo < 6) Change(), ++level_.ammo, Changed(); }
void Editor::AmmoDown() { if (level_.ammo > 1) Change(), --level_.ammo, Changed(); }
void Editor::BouncesUp() { if (level_.bounces < 9) Change(), ++level_.bounces, Changed(); }
void Editor::BouncesDown() { if (level_.bounces > 1) Change(), --level_.bounces, Changed(); }

void Editor::NextLook() {
  Change();
  // Chapters count from 1, and the last wraps to the first.
  level_.chapter = level_.chapter % links::Limits::kChapters + 1;
  Changed();
}

void Editor::NextDraft() {
  // Saved before the number changes, because SaveDraft writes under the current draft; after 10
  // comes 1.
  SaveDraft();
  draft = draft % kDrafts + 1;
  proven_ = false;
  // The history belongs to the draft being left; undoing into it would overwrite the next draft
  // with the old one's level.
  undo_.clear();
  redo_.clear();
  kind_ = Kind::None, index_ = -1;
  LoadDraft();
  Redraw();
}

void Editor::Clear() {
  Change();
  // Clearing keeps the chosen look, and Undo brings the old level back.
  const int look = level_.chapter;
  level_ = Fresh();
  level_.chapter = look;
  kind_ = Kind::None, index_ = -1;
  Changed();
}

void Editor::Undo() {
  if (undo_.empty()) return;
  proven_ = false;
  // Moves the level to the other list by hand: Change would empty the redo list.
  redo_.push_back(level_);
  level_ = undo_.back();
  undo_.pop_back();
  // The restored level may have fewer pieces, so an old index could point past its end.
  kind_ = Kind::None, index_ = -1;
  Changed();
}

void Editor::Redo() {
  if (redo_.empty()) return;
  proven_ = false;
  undo_.push_back(level_);
  level_ = redo_.back();
  redo_.pop_back();
  kind_ = Kind::None, index_ = -1;
  Changed();
}

void Editor::Try() {
  SaveDraft();
  links::Level l = level_;
  // Guessed on the copy only, so trying a level leaves the thresholds in level_ alone.
  l.thresholds = GuessThresholds(l);
  const std::string path = links::PrivateTempDir() + "/try.json";
  std::string why;
  if (!bs::WriteWholeFile(path, links::LevelSceneText(l, "Tried from the editor.", true), &why)) {
    if (statusText) statusText->text = "Cannot try: " + why;
    return;
  }
  // Played as a file outside the list: its record and statistics are held apart.
  bs::SceneList list = world().sceneList();
  // Removes the entry of an earlier try, so that 999 names one scene only.
  std::erase_if(list.entries, [](const bs::SceneEntry& e) { return e.buildIndex == 999; });
  list.entries.push_back({999, "Try", path});
  world().SetSceneList(std::move(list));
  world().LoadScene(999);
}

void Editor::Back() {
  SaveDraft();
  world().LoadScene("MainMenu");
}

void Editor::LoadDraft() {
  // Set first, so a missing store, an empty draft or text that does not decode all end in a fresh
  // level.
  level_ = Fresh();
  bs::AdditionsStore* store = services().additions;
  if (!store) return;
  const std::string text = store->GetString("draft." + std::to_string(draft));
  links::LevelLink l;
  std::string why;
  if (!text.empty() && links::DecodeLevelLink(text, &l, &why)) level_ = l.level;
  draftLink = text;
}

void Editor::SaveDraft() {
  // Stored without proof events, so a draft loaded again has to be proven again before it can be
  // shared.
  draftLink = links::EncodeLevelLink({level_, {}});
  if (bs::AdditionsStore* store = services().additions)
    store->SetString("draft." + std::to_string(draft), draftLink);
}

void Editor::Tell() {
  // Indexed by Kind, so the order must follow that enum.
  static const char* names[] = {"", "the gunman", "wall", "enemy", "box", "patrol end"};
  selected = kind_ == Kind::None ? "" : names[static_cast<int>(kind_)];
  // Shown counting from 1, while index_ counts from 0.
  if (kind_ != Kind::None && kind_ != Kind::Gunman) selected += " " + std::to_string(index_ + 1);
  // Copies the level's figures into the fields registered below, which are current only as of the
  // last Tell.
  walls = static_cast<int>(level_.walls.size());
  enemies = static_cast<int>(level_.enemies.size());
  boxes = static_cast<int>(level_.boxes.size());
  ammo = level_.ammo, bounces = level_.bounces, chapter = level_.chapter;
  undoDepth = static_cast<int>(undo_.size()), redoDepth = static_cast<int>(redo_.size());
  if (infoText)
    infoText->text = "Ammo " + std::to_string(ammo) + " Bounce " + std::to_string(bounces) +
                     " Draft " + std::to_string(draft);
  // Overwrites the status each time, so a caller with its own message must set it after the
  // redraw.
  if (statusText) statusText->text = selected.empty() ? "Touch a piece to move it" : "Moving " + selected;
}

// Destroys all spawned pieces and builds them anew from level_, so a change made to a piece's
// object alone is lost. The gunman and the background are lasting objects and are only adjusted.
void Editor::Redraw() {
  for (bs::Object* o : pieces_) Destroy(o);
  pieces_.clear();
  const char* wallSprite = links::WallSprite(level_.chapter);
  const bs::Color picked{1.f, 0.9f, 0.4f, 1.f};
  auto spawn = [&](bs::Object* t, float x, float y, float deg, bool isPicked) -> bs::Object* {
    // A template that is not set leaves its kind of piece undrawn.
    if (!t) return nullptr;
    bs::Object* o = Spawn(t, {x, y, 0.f}, bs::Quat::FromZ(deg));
    if (o && isPicked)
      if (auto* s = o->GetComponent<bs::SpriteRenderer>()) s->color = picked;
    if (o) pieces_.push_back(o);
    return o;
  };
  for (size_t i = 0; i < level_.walls.size(); ++i) {
    const links::Wall& w = level_.walls[i];
    if (bs::Object* o = spawn(wallTemplate, F(w.x), F(w.y), F(w.angle), kind_ == Kind::Wall && index_ == int(i)))
      if (auto* s = o->GetComponent<bs::SpriteRenderer>()) s->size = {F(w.w), F(w.h)}, s->sprite = wallSprite;
  }
  for (size_t i = 0; i < level_.enemies.size(); ++i) {
    const links::Enemy& e = level_.enemies[i];
    // A face of 90 degrees shows the sprite unturned.
    spawn(enemyTemplate, F(e.x), F(e.y), F(e.face) - 90, kind_ == Kind::Enemy && index_ == int(i));
    if (e.speed > 0) spawn(markTemplate, F(e.bx), F(e.by), 0, kind_ == Kind::PatrolEnd && index_ == int(i));
  }
  for (size_t i = 0; i < level_.boxes.size(); ++i)
    spawn(boxTemplate, F(level_.boxes[i].x), F(level_.boxes[i].y), 0, kind_ == Kind::Box && index_ == int(i));
  if (gunman) {
    gunman->SetPosition({F(level_.playerX), F(level_.playerY), 0.f});
    if (auto* s = gunman->GetComponent<bs::SpriteRenderer>())
      s->color = kind_ == Kind::Gunman ? picked : bs::Color{1.f, 1.f, 1.f, 1.f};
  }
  if (background)
    if (auto* s = background->GetComponent<bs::SpriteRenderer>()) s->sprite = links::FloorSprite(level_.chapter);
  Tell();
}

// Waits a second before the load; the scheduled name is the operation registered below.
void CargarEditor::Cargar() { ScheduleCall("CargaEditor", 1.f); }
void CargarEditor::CargaEditor() { world().LoadScene("Editor"); }

// Watches for a level's won or lost menu, then goes back to the editor after `tiempo`. Once that
// is scheduled, `done` makes later frames return at once.
void VolverEditor::OnFrame() {
  if (done) return;
  for (LevelControl* lc : world().FindAllOfType<LevelControl>()) {
    const bool won = lc->menuNivelConseguido && lc->menuNivelConseguido->activeInHierarchy();
    const bool lost = lc->menuNivelFallado && lc->menuNivelFallado->activeInHierarchy();
    if (won || lost) {
      done = true;
      ScheduleCall("Volver", tiempo);
    }
  }
}

void VolverEditor::Volver() { world().LoadScene("Editor"); }

// Makes the three components known by name. The strings are what bindings and scheduled calls
// refer to, so renaming a method does not rename its operation.
void RegisterEditorComponents(bs::Registry& reg) {
  auto b = reg.Add<Editor>("Editor");
  b.Field("wallTemplate", &Editor::wallTemplate)
      .Field("enemyTemplate", &Editor::enemyTemplate)
      .Field("boxTemplate", &Editor::boxTemplate)
      .Field("markTemplate", &Editor::markTemplate)
      .Field("gunman", &Editor::gunman)
      .Field("background", &Editor::background)
      .Field("infoText", &Editor::infoText)
      .Field("statusText", &Editor::statusText)
      .Field("proveLabel", &Editor::proveLabel)
      .Field("progressBar", &Editor::progressBar)
      .Private("proofState", &Editor::proofState)
      .Private("candidatesTried", &Editor::candidatesTried)
      .Private("shareLink", &Editor::shareLink)
      .Private("copyOf", &Editor::copyOf)
      .Private("walls", &Editor::walls)
      .Private("enemies", &Editor::enemies)
      .Private("boxes", &Editor::boxes)
      .Private("ammo", &Editor::ammo)
      .Private("bounces", &Editor::bounces)
      .Private("chapter", &Editor::chapter)
      .Private("draft", &Editor::draft)
      .Private("selected", &Editor::selected)
      .Private("undoDepth", &Editor::undoDepth)
      .Private("redoDepth", &Editor::redoDepth)
      .Private("draftLink", &Editor::draftLink);
  // These operations share one signature, with no arguments and no result, so one loop can
  // register them; a button's method has to fit it, as TurnLeft does by wrapping Turn.
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (Editor::*)()>>{
           {"AddWall", &Editor::AddWall}, {"AddEnemy", &Editor::AddEnemy}, {"AddBox", &Editor::AddBox},
           {"Delete", &Editor::Delete}, {"TurnLeft", &Editor::TurnLeft}, {"TurnRight", &Editor::TurnRight},
           {"Longer", &Editor::Longer}, {"Shorter", &Editor::Shorter}, {"Thicker", &Editor::Thicker},
           {"Thinner", &Editor::Thinner}, {"Patrol", &Editor::Patrol}, {"Speed", &Editor::Speed},
           {"Reaction", &Editor::Reaction}, {"AmmoUp", &Editor::AmmoUp}, {"AmmoDown", &Editor::AmmoDown},
           {"BouncesUp", &Editor::BouncesUp}, {"BouncesDown", &Editor::BouncesDown},
           {"NextLook", &Editor::NextLook}, {"NextDraft", &Editor::NextDraft}, {"Copy", &Editor::Copy}, {"Clear", &Editor::Clear},
           {"Undo", &Editor::Undo}, {"Redo", &Editor::Redo}, {"Try", &Editor::Try},
           {"Prove", &Editor::Prove}, {"Share", &Editor::Share}, {"Back", &Editor::Back}})
    b.Op(name, fn);
  reg.Add<CargarEditor>("CargarEditor").Op("Cargar", &CargarEditor::Cargar).Op("CargaEditor", &CargarEditor::CargaEditor);
  reg.Add<VolverEditor>("VolverEditor").Field("tiempo", &VolverEditor::tiempo).Op("Volver", &VolverEditor::Volver);
}
