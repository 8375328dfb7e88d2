/*
 * Brings stored values into the menu as it opens: a request to skip the home screen, and the count
 * of hints used.
 */
#include "additions/menu_extras.h"

#include <string>

#include "additions/additions_keys.h"
#include "platform/core/object.h"
#include "platform/services/services.h"
#include "platform/storage/additions_store.h"
#include "platform/ui/text.h"

void MenuArrival::OnFirstFrame() {
  bs::AdditionsStore* store = services().additions;
  if (!store || !store->Has(additions_keys::kMenuOpen)) return;
  const bool levels = store->GetString(additions_keys::kMenuOpen) == "levels";
  // Erased whatever its value, so a request serves one arrival and the next leaves home alone.
  store->Erase(additions_keys::kMenuOpen);
  if (levels && home) home->SetActive(false);
}

void HintsUsedText::OnFirstFrame() {
  const bs::AdditionsStore* store = services().additions;
  if (label) label->text = std::to_string(store ? store->GetInt(additions_keys::kHintsUsed) : 0);
}
