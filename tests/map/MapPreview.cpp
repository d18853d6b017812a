// A picture of the map through the window's renderer, for looking at by eye:
//   GD_MAP_PREVIEW=/tmp/map.png SDL_VIDEODRIVER=offscreen map_tests --gtest_filter=MapPreview.*
// Skipped unless GD_MAP_PREVIEW names the file to write.
#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace Quillet::Scripts::Map;

TEST(MapPreview, WritesAPictureOfTheMap) {
  const char* file = std::getenv("GD_MAP_PREVIEW");
  if (!file) GTEST_SKIP() << "set GD_MAP_PREVIEW to the picture to write";
  // Optional: the height on the map to scroll to, as a number that std::stof can read. Without it
  // the view stays where the map puts it.
  const char* scroll = std::getenv("GD_MAP_PREVIEW_Y");
  // Software drawing, so that no system graphics driver is loaded into the run.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  platform::sdl::SdlVideo video;
  ASSERT_TRUE(video.ok()) << video.error();
  std::string error;
  auto window = platform::sdl::Window::Open({.software = true}, error);
  ASSERT_TRUE(window) << error;
  platform::Engine engine;
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  platform::PlayerPrefs::DeleteAll();
  // Levels 1 to 4 get 2, 3, 1 and 2 stars, so the picture shows each star count, with level 5 open
  // and the later ones locked.
  for (int n = 1; n <= 4; ++n) platform::PlayerPrefs::SetInt(PrefsMapProgressManager::GetLevelKey(n), n % 3 + 1);
  auto* go = engine.scene().CreateObject("Main Camera");
  go->tag = "MainCamera";
  go->transform().SetPosition({0, 0, -10});
  auto* camera = go->AddComponent<platform::Camera>();
  camera->orthographicSize = 5.3f;
  camera->backgroundColor = {0.13f, 0.09f, 0.25f, 1};
  LevelsMap* map = BuildLevelsMap(engine.scene(), {.levels = 15});
  platform::sdl::LoopOptions options;
  // A fixed frame time makes each frame advance the map by the same step, and without pacing the
  // 20 frames need not wait for real time.
  options.frameLimit = 20;
  options.fixedFrameTime = true;
  options.pace = false;
  options.beforeFrame = [&](platform::sdl::LoopFrame& f) {
    if (scroll && f.index == 2) map->MapCamera->SetPosition({0, std::stof(scroll)});
  };
  options.afterDraw = [&](platform::sdl::LoopFrame& f) {
    // The picture is taken once, after drawing the last frame: index 19 for a limit of 20, since
    // indices start at 0.
    if (f.index + 1 == options.frameLimit) platform::sdl::SaveScreenshot(window->renderer(), file);
  };
  platform::sdl::SdlApp app(engine, *window, options);
  app.Run();
}

}  // namespace
