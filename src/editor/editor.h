#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "links/level_link.h"
#include "platform/core/component.h"

namespace bs {
class Camera;
class Registry;
class Text;
}  // namespace bs

// The level editor (docs/editor.md): the arena on the left of the screen, tools in a column on
// the right and a bar below. A finger on a piece picks it and drags it; the tools add, turn,
// size and remove pieces and set the level's numbers. Every change can be undone, and the
// level is kept at once in its draft's slot of the additions store.
class Editor : public bs::Component {
 public:
  // What proving a level found: the solver's search, then the checker's rules.
  struct Proof {
    bool proven = false;
    std::string why;  // for the player: why it cannot be shared
    std::vector<bs::InputEvent> events;
    std::array<int, 3> thresholds{};
    int candidates = 0;
  };
  using Prover = std::function<Proof(const links::Level&, const std::function<void(long)>& tried)>;
  // Set by the program that links the level tools; `beside` runs it on a thread of its own so
  // frames go on (the window), else in the frame that asks (the page, the sim).
  static void SetProver(Prover prover, bool beside);
  // Given each link that Share makes (the page puts it in its address).
  static void SetSharer(std::function<void(const std::string&)> sharer);
  static constexpr double kProveBudget = 60;
  // Where the content is, for copies of the designed levels.
  static void SetContentDir(std::string dir);

  bs::Object* wallTemplate = nullptr;
  bs::Object* enemyTemplate = nullptr;
  bs::Object* boxTemplate = nullptr;
  bs::Object* markTemplate = nullptr;  // the far end of a patrol
  bs::Object* gunman = nullptr;
  bs::Object* background = nullptr;
  bs::Text* infoText = nullptr;    // ammunition, bounces, draft
  bs::Text* statusText = nullptr;  // the piece picked, or what went wrong
  bs::Text* proveLabel = nullptr;  // "Prove", or "Cancel" while proving
  bs::Object* progressBar = nullptr;  // its width is the share of the search's time used

  void OnFirstFrame() override;
  void OnFrame() override;

  // Tools, bound to the buttons.
  void AddWall();
  void AddEnemy();
  void AddBox();
  void Delete();
  void TurnLeft();
  void TurnRight();
  void Longer();
  void Shorter();
  void Thicker();
  void Thinner();
  void Patrol();
  void Speed();
  void Reaction();
  void AmmoUp();
  void AmmoDown();
  void BouncesUp();
  void BouncesDown();
  void NextLook();
  void NextDraft();
  void Copy();
  void Clear();
  void Undo();
  void Redo();
  void Try();
  void Prove();
  void Share();
  void Back();

  const links::Level& level() const { return level_; }
  int draftSlot() const { return draft; }

 private:
  friend void RegisterEditorComponents(bs::Registry& reg);
  enum class Kind { None, Gunman, Wall, Enemy, Box, PatrolEnd };

  void Change();  // before a change: undo point
  void Changed();  // after: draft saved, pieces redrawn
  void Redraw();
  void Tell();
  bool Pick(bs::Vec2 world);
  void MoveTo(bs::Vec2 world);
  bs::Vec2 PointerWorld() const;
  void LoadDraft();
  void SaveDraft();
  void Turn(int degrees);
  void Size(int dw, int dh);

  void FinishProof(const Proof& p);
  struct Proving;
  std::shared_ptr<Proving> proving_;
  bool proven_ = false;
  std::vector<bs::InputEvent> proof_;

  links::Level level_;
  std::vector<links::Level> undo_, redo_;
  std::vector<bs::Object*> pieces_;
  bs::Camera* cam = nullptr;
  Kind kind_ = Kind::None;
  int index_ = -1;
  bool dragging_ = false;
  bool moved_ = false;
  links::Level before_;  // the level as the drag found it
  bs::Vec2 grab_{};       // the piece's centre less the finger, as the drag began

  // Read in dumps.
  int walls = 0, enemies = 0, boxes = 0;
  int ammo = 0, bounces = 0, chapter = 0;
  int draft = 1;
  std::string selected;
  int undoDepth = 0, redoDepth = 0;
  std::string draftLink;
  std::string shareLink;  // the last link Share made
  int proofState = 0;     // 0 none, 1 proving, 2 proven, 3 refused
  int copyOf = 0;         // the level last copied
  int candidatesTried = 0;
};

// On the main menu's Create button: opens the editor a second later, as the menu's other
// scene loads do.
class CargarEditor : public bs::Component {
 public:
  void Cargar();

 private:
  friend void RegisterEditorComponents(bs::Registry& reg);
  void CargaEditor();
};

// Put in a level tried from the editor: once the level is won or lost, back to the editor.
class VolverEditor : public bs::Component {
 public:
  float tiempo = 2.5f;
  void OnFrame() override;

 private:
  friend void RegisterEditorComponents(bs::Registry& reg);
  void Volver();
  bool done = false;
};

void RegisterEditorComponents(bs::Registry& reg);
