#pragma once
// Finding a widget by its object path, as scripts and tests name them: "LoginWindow/Panel/
// PlayButton" is looked up from the scene's root objects first, then under every UI root,
// so the root's own name may be given or left out. Inactive objects are found too.

#include <string>
#include <string_view>

namespace engine {

class Engine;
class SceneObject;

SceneObject* FindUIObject(const Engine& engine, std::string_view path);

}  // namespace engine
