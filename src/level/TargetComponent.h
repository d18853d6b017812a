#pragma once
// Marker on a scene object that counts for the level's target. When such an object is
// destroyed the targets hear of it through the class-wide OnDestroyEvent, except while
// the application quits.
#include "platform/Events.h"
#include "platform/GameObject.h"

#include <functional>

namespace Quillet::Scripts::TargetScripts::TargetSystem {

class TargetComponent : public platform::Component {
 public:
  using DestroyDelegate = std::function<void(platform::GameObject*)>;
  using DestroyEventType = platform::Event<platform::GameObject*>;

  // Set when the application is quitting: no notification is raised from then on.
  bool quit = false;

  TargetComponent();
  ~TargetComponent() override;

  // Raised with the destroyed scene object. Class-wide; it lives for the whole run (it
  // is never torn down, so a target released late at exit can still unsubscribe).
  static DestroyEventType& OnDestroyEvent();

  // Marks application quit (or its end): sets `quit` on every TargetComponent, and on
  // every one made while quitting, so shutdown raises no notifications.
  static void SetQuitting(bool quitting);
  static bool Quitting();

  void OnDestroy() override;
};

}  // namespace Quillet::Scripts::TargetScripts::TargetSystem
