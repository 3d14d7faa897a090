#pragma once
// A static mesh: a renderer with the name of its mesh (scene field "mesh").

#include <string>

#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    std::string mesh;

    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace engine
