#pragma once
// The content checker behind `glimmerdale levels check`: validates every content file
// it knows in the current content folder (platform::Resources::Root()):
//  - every level asset Levels/Level_<N>.json and the level list Levels/LevelScriptable;
//  - the target catalogue Levels/TargetEditorScriptable: the eleven target kinds, each
//    once, and no other name;
//  - every template (every .json outside the data folders Levels, Scriptable,
//    Localization and those added with RegisterDataFolder), with
//    platform::Template::Validate, and the layer paths of layered blocks;
//  - then every check registered with RegisterContentCheck (debug settings, pool
//    settings, language files, ...), in name order.
#include "platform/Content.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Quillet::Scripts::Level {

using ContentCheckFn = std::function<void(platform::ContentErrors&)>;

// Adds a named check (a later registration under the same name replaces it).
bool RegisterContentCheck(std::string name, ContentCheckFn check);
std::vector<std::string> ContentCheckNames();
// Marks a top-level content folder as holding data, not templates.
bool RegisterDataFolder(std::string folder);
// The check of the engine's debug settings record (only a file that is there).
void CheckDebugSettings(platform::ContentErrors& errs);

// Runs every check; prints each problem as "file: field: reason" on its own line, then
// "N problems" or "content ok (N files)". Returns the number of problems.
int CheckContent(std::ostream& out);

// The same, collecting the problems (quietly) instead of printing; returns the number of
// files the built-in checks read.
size_t CheckContent(platform::ContentErrors& errs);

}  // namespace Quillet::Scripts::Level

