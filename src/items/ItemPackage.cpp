#include "items/ItemPackage.h"

namespace Quillet::Scripts::Items {

GD_REGISTER_COMPONENT(ItemPackage);

ItemPackage::ItemPackage() : ItemKind(ItemsTypes::PACKAGE) {}

void ItemPackage::Configure(platform::Settings& s) {
  ItemKind::Configure(s);
  s.Read("priority", priority);
  s.Read("canBeStarted", canBeStarted);
}

}  // namespace Quillet::Scripts::Items
