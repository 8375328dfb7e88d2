/*
 * Describes the three level-select components to the registry: their fields, operations and
 * sequences, each under a text name. The components start sequences and schedule calls by such
 * names, as with "Shake", "HideHint" or "CargaL7", so a rename here has to be matched where the
 * string is used. Loops produce the numbered families, with names counting from 1 and array
 * elements from 0.
 */
#include "menus/register_menus.h"

#include <string>

#include "menus/level_locks.h"
#include "menus/level_manager.h"
#include "menus/page_swipe.h"
#include "platform/data/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_element.h"
#include "platform/ui/text.h"

namespace {

// One member of an 80-strong family (level7, medallasNivel7) as a field of its own.
template <class F>
bs::FieldInfo Member(const std::string& name, F (LevelManager::*family)[LevelManager::kLevels],
                     int index) {
  using Codec = bs::FieldCodec<F>;
  // The accessors keep the array's member pointer and the index, not an address, so one
  // description serves whichever LevelManager is passed in. The casts rely on the field being
  // registered on that type alone.
  bs::FieldInfo f;
  f.name = name;
  f.typeName = Codec::TypeName();
  f.isPublic = true;
  f.get = [family, index](const bs::Component& c) {
    return Codec::Get((static_cast<const LevelManager&>(c).*family)[index]);
  };
  f.set = [family, index](bs::Component& c, const bs::Json& j, const bs::LoadContext& ctx,
                          std::string& e) {
    return Codec::Set((static_cast<LevelManager&>(c).*family)[index], j, ctx, e);
  };
  // A plain int refers to no object, so the level fields get no remap; the medal image lists do.
  if constexpr (!std::is_same_v<F, int>) {
    // Copies of a template point at their own images.
    f.remap = [family, index](bs::Component& c, const bs::CloneMap& m) {
      bs::RemapVectorIfRefs((static_cast<LevelManager&>(c).*family)[index], m);
    };
  }
  return f;
}

}  // namespace

// A friend of all three classes, which is what lets it name their private members. Member is not a
// friend and reaches only the public arrays.
void RegisterMenuComponents(bs::Registry& reg) {
  using LM = LevelManager;
  auto b = reg.Add<LM>("LevelManager");
  // Single array elements have no member pointer that Field could take, so their descriptions are
  // pushed straight into the type's list.
  auto& fields = b.type().fields;
  for (int i = 0; i < LM::kLevels; ++i)
    fields.push_back(Member("level" + std::to_string(i + 1), &LM::level, i));
  for (int i = 0; i < LM::kLevels; ++i)
    fields.push_back(Member("medallasNivel" + std::to_string(i + 1), &LM::medallasNivel, i));
  b.Field("levelsButtons", &LM::levelsButtons)
      .Field("botonesTrans", &LM::botonesTrans)
      .Field("nextButton", &LM::nextButton)
      .Field("prevButton", &LM::prevButton)
      .Field("next", &LM::next)
      .Field("prev", &LM::prev)
      .Field("pageText", &LM::pageText)
      .Private("currentPage", &LM::currentPage)
      .Private("levelsButtonsMoving", &LM::levelsButtonsMoving)
      .Op("CallNextPage", &LM::CallNextPage)
      .Op("CallPrevPage", &LM::CallPrevPage)
      .Sequence("NextPage", &LM::NextPage)
      .Sequence("PrevPage", &LM::PrevPage);
  // n is captured by value, so each operation keeps its own level: LoadLevel7 calls LoadLevel(7),
  // which schedules "CargaL7" a second later.
  for (int n = 1; n <= LM::kLevels; ++n)
    b.Op("LoadLevel" + std::to_string(n), [n](LM& m) { m.LoadLevel(n); });
  // These are the names LoadLevel builds as text; each one loads the scene whose number is n.
  for (int n = 1; n <= LM::kLevels; ++n)
    b.Op("CargaL" + std::to_string(n), [n](LM& m) { m.CargaL(n); });
  b.Op("DisableGameObject", &LM::DisableGameObject);

  // HideHint is registered because OnFrame schedules and cancels it by name.
  reg.Add<LevelLocks>("LevelLocks")
      .Field("chapterText", &LevelLocks::chapterText)
      .Field("medalsText", &LevelLocks::medalsText)
      .Field("hintText", &LevelLocks::hintText)
      .Field("chapterNames", &LevelLocks::chapterNames)
      .Field("hintSeconds", &LevelLocks::hintSeconds)
      .Private("pressedLocked", &LevelLocks::pressedLocked)
      .Private("shaking", &LevelLocks::shaking)
      .Op("HideHint", &LevelLocks::HideHint)
      .Sequence("Shake", &LevelLocks::Shake);
  reg.Add<PageSwipe>("PageSwipe")
      .Field("nextButton", &PageSwipe::nextButton)
      .Field("prevButton", &PageSwipe::prevButton)
      .Field("distance", &PageSwipe::distance)
      .Private("tracking", &PageSwipe::tracking)
      .Private("turned", &PageSwipe::turned);
}
