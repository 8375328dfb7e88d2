/*
 * Checks UI bindings, which are calls kept as data (target path, component, operation, argument)
 * and run when a Button is clicked or a Slider changes. The fixture builds a small world with a
 * Level object and a menu holding one button. Tests give a control a list of bindings, fire it,
 * then read the outcome from Level's counters, the objects' state and the error log. Bindings name
 * types and operations by the strings registered in the fixture, so the two must be changed
 * together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/register_ui.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/test_services.h"

namespace bs {
namespace {

using ::testing::HasSubstr;

// Stands in for game code at the receiving end of a binding: its operations leave counts behind,
// so a test can tell how often a call arrived.
class Level : public Component {
 public:
  int reloads = 0;
  int volumeChanges = 0;
  // Starts at -1, which is outside the slider's 0 to 1 range, so a call that never came cannot
  // pass for a real volume.
  float lastVolume = -1.f;
  Slider* slider = nullptr;
  int bonus = 0;
  void DelayToReloadLevel() { ++reloads; }
  void ChangeVolume() {
    ++volumeChanges;
    // Reads the slider during the call, so lastVolume shows what a binding sees at that moment and
    // not what the slider holds afterwards.
    lastVolume = slider ? slider->value : -1.f;
  }
};

class BindingTest : public ::testing::Test {
 protected:
  BindingTest() {
    RegisterUiComponents(reg);
    reg.Add<Level>("Level")
        .Field("bonus", &Level::bonus)
        .Op("DelayToReloadLevel", &Level::DelayToReloadLevel)
        .Op("ChangeVolume", &Level::ChangeVolume);
    world = std::make_unique<World>(reg, svc.Bundle());
    root = world->NewObject("Level");
    level = root->AddComponent<Level>();
    // Level and Canvas are separate roots, so switching the menu off leaves Level active. The
    // names set here make up the paths the tests use, such as "Canvas/Menu/Retry".
    Object* canvas = world->NewObject("Canvas");
    menu = world->NewObject("Menu", canvas);
    Object* b = world->NewObject("Retry", menu);
    button = b->AddComponent<Button>();
    Object* label = world->NewObject("Caption", b);
    caption = label->AddComponent<Text>();
    world->Bring(root);
    world->Bring(canvas);
  }
  // A null argument stands for "none given". That is how the cases below get both "takes no
  // argument" (1 passed to an operation) and "needs an argument" (nothing passed to a field).
  static Binding Bind(const std::string& target, const std::string& component,
                      const std::string& op, Json arg = nullptr) {
    Binding b;
    b.target = target;
    b.component = component;
    b.operation = op;
    b.argument = arg;
    return b;
  }
  // Copies the texts out, so the result does not depend on the log being left alone. Lines of
  // other levels are skipped and do not upset the counts.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& l : svc.log.Lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }

  // The services and the registry are declared before the world, so they are destroyed after it
  // and outlive anything in it that still refers to them.
  test::TestServices svc;
  Registry reg;
  std::unique_ptr<World> world;
  Object* root = nullptr;
  Object* menu = nullptr;
  Level* level = nullptr;
  Button* button = nullptr;
  Text* caption = nullptr;
};

TEST_F(BindingTest, ClickRunsBuiltInsOperationsAndFieldSetsInOrder) {
  button->onClick = {Bind("Level", "Level", "DelayToReloadLevel"),
                     Bind("Canvas/Menu/Retry/Caption", "Text", "text", "Loading"),
                     Bind("Level", "Level", "bonus", 60),
                     Bind("Canvas/Menu", "GameObject", "SetActive", false)};
  // The last binding switches off Menu, the parent of this very button, while its click is still
  // being handled.
  button->Click();
  EXPECT_EQ(level->reloads, 1);
  EXPECT_EQ(caption->text, "Loading");
  EXPECT_EQ(level->bonus, 60);
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(Errors().empty());

  // The menu is now inactive; a binding can still bring it back, found by path.
  Button* other = root->AddComponent<Button>();
  // This button sits on Level's object, outside the menu, so it can be clicked while the menu is
  // off.
  other->onClick = {Bind("Canvas/Menu", "GameObject", "SetActive", true),
                    Bind("Canvas/Menu/Retry", "Button", "SetEnabled", false)};
  other->Click();
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(button->enabled);
}

TEST_F(BindingTest, ButtonThatCannotBeUsedDoesNothing) {
  button->onClick = {Bind("Level", "Level", "DelayToReloadLevel")};
  button->interactable = false;
  button->Click();
  // Made usable again before the menu goes off, so the second click is stopped by the inactive
  // parent alone.
  button->interactable = true;
  menu->SetActive(false);
  button->Click();
  EXPECT_EQ(level->reloads, 0);
  menu->SetActive(true);
  button->Click();
  EXPECT_EQ(level->reloads, 1);
}

TEST_F(BindingTest, BrokenBindingsAreReportedAtValidationAndWhenUsed) {
  struct Case {
    Binding b;
    const char* why;
  };
  // Each row gets one thing wrong: the path, the type name, the component on that object, the
  // operation, or the argument's presence or type.
  const Case cases[] = {
      {Bind("Canvas/Nope", "GameObject", "SetActive", true), "no object \"Canvas/Nope\""},
      {Bind("Level", "Lvl", "DelayToReloadLevel"), "unknown component type \"Lvl\""},
      {Bind("Canvas/Menu", "Level", "DelayToReloadLevel"), "\"Canvas/Menu\" has no Level"},
      {Bind("Level", "Level", "Reload"), "Level has no operation or field \"Reload\""},
      {Bind("Level", "Level", "DelayToReloadLevel", 1), "takes no argument"},
      {Bind("Level", "Level", "bonus", "sixty"), "Level.bonus is of type int, not \"sixty\""},
      {Bind("Level", "Level", "bonus"), "needs an argument"},
      {Bind("Canvas/Menu", "GameObject", "SetActive"), "SetActive needs true or false"},
      {Bind("Canvas/Menu", "GameObject", "Destroy", true), "GameObject has no operation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    svc.log.Clear();
    // The broken binding comes second, so the messages must say onClick[1]. An index that was
    // always 0 would be caught.
    button->onClick = {Bind("Level", "Level", "DelayToReloadLevel"), c.b};
    std::string err;
    EXPECT_FALSE(ValidateBindings(*world, &err));
    EXPECT_THAT(err, HasSubstr("object \"Canvas/Menu/Retry\", Button.onClick[1]"));
    EXPECT_THAT(err, HasSubstr(c.why));
    // Used anyway: the good call still runs and the bad one is logged, naming its place.
    const int before = level->reloads;
    button->Click();
    EXPECT_EQ(level->reloads, before + 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("Button.onClick[1]"));
  }
  // The good binding passes by itself, so the failures above came from the broken one beside it.
  button->onClick = {Bind("Level", "Level", "DelayToReloadLevel")};
  std::string err;
  EXPECT_TRUE(ValidateBindings(*world, &err)) << err;
}

TEST_F(BindingTest, SceneDataReadsAndWritesBindings) {
  LoadContext ctx;
  Binding b;
  std::string e;
  ASSERT_TRUE(FieldCodec<Binding>::Set(
      b, Json::parse(R"({"target": "Canvas/Menu", "component": "GameObject",
                         "operation": "SetActive", "argument": false})"),
      ctx, e))
      << e;
  EXPECT_EQ(FieldCodec<Binding>::Get(b)["argument"], Json(false));
  EXPECT_EQ(b.Describe(), "Canvas/Menu GameObject.SetActive(false)");
  const std::pair<const char*, const char*> bad[] = {
      {R"("Canvas/Menu")", "a binding must be"},
      {R"({"target": "A", "component": "B"})", "needs \"operation\""},
      {R"({"target": "A", "component": "B", "operation": "C", "arg": 1})", "unknown key \"arg\""},
      {R"({"target": "A", "component": "B", "operation": "C", "argument": [1]})",
       "argument must be"},
  };
  for (const auto& [json, why] : bad) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(FieldCodec<Binding>::Set(b, Json::parse(json), ctx, e));
    EXPECT_THAT(e, HasSubstr(why));
  }
}

TEST_F(BindingTest, CopiesOfATemplateBindTheirOwnParts) {
  Object* popup = world->NewTemplate("Popup");
  Object* close = world->NewObject("Close", popup);
  Object* body = world->NewObject("Body", popup);
  Button* b = close->AddComponent<Button>();
  Binding hide = Bind("@Popup/Body", "GameObject", "SetActive", false);
  // The path is what error messages show, while templateTarget points at the template's own Body,
  // which each copy must swap for its own.
  hide.templateTarget = body;
  b->onClick = {hide};
  Object* first = world->Spawn(popup, {}, {});
  Object* second = world->Spawn(popup, {}, {});
  first->FindChild("Close")->GetComponent<Button>()->Click();
  EXPECT_FALSE(first->FindChild("Body")->activeSelf());
  EXPECT_TRUE(second->FindChild("Body")->activeSelf());
  EXPECT_TRUE(body->activeSelf()) << "the template itself is untouched";

  // A copy whose own part is gone binds nothing, rather than the template's part.
  world->Destroy(first->FindChild("Body"));
  world->Frame(0.02f);
  first->FindChild("Close")->GetComponent<Button>()->Click();
  EXPECT_TRUE(body->activeSelf());
  // One error in all: the first click, when Body was still there, logged nothing.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_THAT(Errors()[0], HasSubstr("@Popup/Body"));
}

TEST_F(BindingTest, SliderClampsAndNotifiesOnlyOnChange) {
  Object* o = world->NewObject("MusicSlider");
  Slider* s = o->AddComponent<Slider>();
  world->Bring(o);
  level->slider = s;
  s->onValueChanged = {Bind("Level", "Level", "ChangeVolume")};
  s->SetValue(1.7f);
  EXPECT_EQ(s->value, 1.f);
  EXPECT_EQ(level->volumeChanges, 1);
  EXPECT_EQ(level->lastVolume, 1.f) << "bindings see the new value";
  s->SetValue(3.f);  // clamps to the same value: no change, no call
  EXPECT_EQ(level->volumeChanges, 1);
  s->SetValueWithoutNotify(0.3f);
  EXPECT_EQ(level->volumeChanges, 1);
  EXPECT_FLOAT_EQ(s->value, 0.3f);

  // What the sim does: write the field, then ask for the notification.
  s->value = -2.f;
  // A direct write to the field skips the clamping, so the operation has to do it: -2 becomes 0,
  // and the count goes from 1 to 2.
  ASSERT_TRUE(s->CallOperation("SetValueAndNotify"));
  EXPECT_EQ(s->value, 0.f);
  EXPECT_EQ(level->volumeChanges, 2);

  s->minValue = 0.f;
  s->maxValue = 10.f;
  s->wholeNumbers = true;
  // With the range now 0 to 10 and whole numbers on, 3.6 rounds to 4, which is 4 / 10 = 0.4 of the
  // way along.
  s->SetValue(3.6f);
  EXPECT_EQ(s->value, 4.f);
  EXPECT_FLOAT_EQ(s->NormalizedValue(), 0.4f);
}

}  // namespace
}  // namespace bs
