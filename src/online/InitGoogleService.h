#pragma once
// The start-up component of the online services. When it is made: the sign-in and
// analytics controller, the cloud save controller and the tracking-post sender, in this
// order, and the economy's analytics hooks. When it starts (before its first frame): with
// no network nothing more; else a silent sign-in when the player is not signed in, and
// the tracking post — a login when "Lauched" is set, a registration when it is not yet
// (read when this is made, so make it before the economy controller, which marks the
// first launch) — which does not wait for the sign-in.
//
// One per run: it keeps itself across scene loads, and a second one removes its own
// object. The three controllers live as long as it does.
#include "platform/GameObject.h"
#include "platform/Object.h"

#include <memory>

namespace Quillet::Scripts::Online {

class FirebaseEventManager;
class CloudPrefsManager;
class TarnwickPost;

class InitGoogleService : public platform::Component {
 public:
  static platform::Ref<InitGoogleService> THIS;
  TarnwickPost* tarnwick = nullptr;

  InitGoogleService();
  ~InitGoogleService() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // "Lauched" as it was when this was made (the post's kind).
  int lauchedAtStart() const { return lauchedAtStart_; }

 private:
  std::unique_ptr<FirebaseEventManager> firebase_;
  std::unique_ptr<CloudPrefsManager> cloud_;
  std::unique_ptr<TarnwickPost> tarnwick_;
  int lauchedAtStart_ = -1;
  bool duplicate_ = false;
};

}  // namespace Quillet::Scripts::Online
