#pragma once
// interface stable
// On a block template with several layers: the layer templates, bottom first.
//   { "type": "LayeredBlock", "layers": ["Blocks/SugarSquare1", "Blocks/SugarSquare2"] }
// A block template without it is a single layer.
#include "platform/GameObject.h"
#include "platform/Template.h"

#include <string>
#include <vector>

namespace Quillet::Scripts::Blocks {

class LayeredBlock : public platform::Component {
 public:
  // Template paths of the layers, bottom first.
  std::vector<std::string> layerPaths;

  void Configure(platform::Settings& s) override;
  // The layer templates, loaded; a missing one is logged and left out.
  std::vector<platform::TemplatePtr> layers() const;
};

}  // namespace Quillet::Scripts::Blocks
