/*
 * Builds the platform engine, runs one frame and returns 0.
 */
#include "platform/Engine.h"
#include "platform/Log.h"

int main() {
  platform::Engine engine;
  engine.RunFrames(1);
  return 0;
}
