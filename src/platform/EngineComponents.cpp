/*
 * Ties the engine's own component classes to the names ComponentRegistry knows them by; each
 * Engine constructor calls it.
 */
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics2D.h"
#include "platform/Render.h"
#include "platform/Template.h"

namespace platform {

void RegisterEngineComponents() {
  // The initializer of a function-local static runs once per process, so a second Engine does not
  // register the names again.
  static const bool done = [] {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<TextLabel>("TextLabel");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<SoundBase>("SoundBase");
    return true;
  }();
  (void)done;
}

}  // namespace platform
