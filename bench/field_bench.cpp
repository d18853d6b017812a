// The field board: building and filling a 9 x 9 field, the grid reads the match search
// is made of, and the whole-field search itself.
#include "board/FieldBoard.h"
#include "game/World.h"
#include "board/Square.h"
#include "items/Item.h"
#include "level/LevelData.h"
#include "turn/LevelManager.h"
#include "matching/CombineManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"

#include "BenchFields.h"

#include <spdlog/spdlog.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Quillet::Scripts::GameState;
using Quillet::Scripts::Core::LevelManager;
using Quillet::Scripts::Level::FieldBoard;
using Quillet::Scripts::Level::LevelData;

// A bare world (level controller, pool, camera) and a field object ready to be built.
struct World {
  glimmerdale::game::World world;
  platform::Engine& engine = world.engine();
  LevelManager* lm = world.levelManager();
  FieldBoard* field = nullptr;

  static glimmerdale::game::WorldOptions Options(uint64_t seed) {
    auto o = glimmerdale::game::WorldOptions::Bare();
    o.seed = seed;
    return o;
  }

  explicit World(uint64_t seed) : world(Options(seed)) {
    lm->levelData = std::make_shared<LevelData>();
    lm->levelData->colorLimit = 5;
    lm->gameStatus(GameState::PrepareGame);
    field = engine.scene().CreateObject("Field")->AddComponent<FieldBoard>();
    field->fieldData = bench::NineByNine();
    field->squaresArray.assign(81, nullptr);
    lm->fieldBoards.push_back(field);
  }
};

void Setup() {
  platform::Resources::SetRoot(GD_CONTENT_DIR);
  spdlog::set_level(spdlog::level::warn);
}

// CreateField: 81 cells from the template, walls, teleports, sequences, the fill, and
// the first pass of the clean-up (which runs at once when it starts).
void BM_CreateField9x9(benchmark::State& state) {
  Setup();
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(seed++);
    state.ResumeTiming();
    world->field->CreateField();
    benchmark::DoNotOptimize(world->field->squaresArray.data());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateField9x9)->Unit(benchmark::kMicrosecond);

// The build and the whole clean-up, frame by frame, until the field is ready to play.
void BM_CreateFieldAndSettle9x9(benchmark::State& state) {
  Setup();
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(seed++);
    state.ResumeTiming();
    world->field->CreateField();
    world->engine.RunUntil([&] { return world->lm->gameStatus() == GameState::WaitForPopup; }, 10.f);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateFieldAndSettle9x9)->Unit(benchmark::kMicrosecond);

// What the match search reads per cell: the cell, its item's colour and flags, and its
// four neighbours (walls honoured).
void BM_GridReads9x9(benchmark::State& state) {
  Setup();
  World world(7);
  world.field->CreateField();
  const FieldBoard& f = *world.field;
  for (auto _ : state) {
    int sum = 0;
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 9; ++col) {
        const auto* s = f.GetSquare(col, row);
        const auto* it = s->item.get();
        if (it && it->Combinable && !it->falling && !it->destroying) sum += it->color();
        if (const auto* l = s->GetNeighborLeft(); l && l->item) sum += l->item->color();
        if (const auto* t = s->GetNeighborTop(); t && t->item) sum += t->item->color();
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GridReads9x9);

// The whole-field match search on a settled 9 x 9 field (nothing to find: every cell is
// visited twice and every run is counted), and on one painted with lines to merge.
void BM_WholeFieldSearch9x9(benchmark::State& state) {
  Setup();
  World world(7);
  world.field->CreateField();
  world.engine.RunUntil([&] { return world.lm->gameStatus() == GameState::WaitForPopup; }, 10.f);
  if (state.range(0) == 1) {
    // Stripes of three of one colour in every row: many combinations, no merges.
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 9; ++col)
        if (auto* s = world.field->GetSquare(col, row); s && s->item) s->item->color((col / 3 + row) % 5);
  }
  Quillet::Scripts::System::Combiner::CombineManager manager;
  size_t found = 0;
  for (auto _ : state) {
    auto combines = manager.GetCombines(*world.field);
    found = combines.size();
    benchmark::DoNotOptimize(combines.data());
  }
  state.counters["combinations"] = double(found);
}
BENCHMARK(BM_WholeFieldSearch9x9)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
