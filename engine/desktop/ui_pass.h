#pragma once
// Draws every widget tree over the world. Widgets are placed in their root's reference
// space (1920 x 1080 unless the root says otherwise) fitted to the window exactly as the
// hit test maps pointers, and drawn in the hit test's order, bottom first: panel depth,
// then widget depth, then tree order (roots in creation order). What shows:
//   UISprite    its PNG (engine/ui/ui_sprites.h) tinted by the widget colour, its border
//               kept at its width and the middle stretched; only `fillAmount` of it from
//               the left (stretched whole); an empty sprite name draws nothing, and a name
//               without a picture a magenta and black checkerboard
//   UITexture   assets/ui/textures/NAME.png tinted, else a flat colour
//   UILabel     its rendered text in the widget colour, placed in the rectangle by the
//               pivot (0 left/bottom, 0.5 centre, 1 right/top), with its spacing, over
//               its outline or shadow when it has one
//   UIInput     the caret after its label's text while it is selected (blinking)
// Colours carry each widget's final alpha (its own times every widget and panel above);
// a clipping panel cuts what it holds to its clip rectangle. Bars, sliders and buttons
// show through the widgets they drive.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/desktop/gl_objects.h"
#include "engine/desktop/image_library.h"

namespace engine {

class Engine;
class TextRenderer;
class UIRoot;
class UIWidget;

class UIPass {
public:
    // `text` may be null (no font): labels are then not drawn.
    static std::unique_ptr<UIPass> Create(TextRenderer* text, std::string* error);

    // Draws into the bound target of that size; returns the widgets drawn.
    int Draw(Engine& engine, int width, int height);

private:
    struct Vertex {
        float x, y, u, v;
        Color color;
    };
    struct Scissor {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Scissor&) const = default;
    };
    struct Item {
        const UIWidget* widget;
        const UIRoot* root;
        int panelDepth;
        int depth;
        int order;  // tree order, counted as the hit test counts it
        Scissor scissor;
    };

    UIPass() = default;
    void Collect(Engine& engine);
    void DrawItem(Engine& engine, const Item& item, double realTime);
    // Adds a quad of four screen points (bottom-left, top-left, top-right, bottom-right).
    void Quad(const Vector2 (&screen)[4], const Color& color, GLuint texture,
              const Scissor& scissor, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    void Flush();

    TextRenderer* text_ = nullptr;
    ImageLibrary images_;
    gl::Texture placeholder_;
    gl::Program program_;
    GLint textured_ = -1;
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    int width_ = 0, height_ = 0;

    std::vector<Item> items_;
    std::vector<Vertex> batch_;
    GLuint batchTexture_ = 0;
    Scissor batchScissor_;
};

}  // namespace engine
