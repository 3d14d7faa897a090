/*
 * Draws the UI over the whole viewport, back to front, with one shader and one vertex buffer. Each
 * Draw has Collect walk the active roots into a sorted list of widgets with their clip areas;
 * DrawItem turns each widget into quads, and Quad converts them to clip space and gathers them in
 * a batch. Flush sends the batch whenever the texture or clip area changes and once at the end.
 * Only neighbours in the list are merged, so batching never alters what covers what. The quads
 * rely on the GL state and the viewport size that Draw sets first.
 */
#include "engine/desktop/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/desktop/text_renderer.h"
#include "engine/ui/ui_camera.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_hierarchy.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_sprites.h"
#include "engine/ui/ui_texture.h"

namespace engine {
namespace {

// Positions arrive in clip space already, computed in Quad, so there is no matrix to set.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The texture is tinted by the vertex colour; text is white, so it takes the label's colour.
// uTexture is not set anywhere here and keeps its initial 0, the texture unit Draw makes active.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform bool uTextured;
out vec4 fragColor;
void main() {
    fragColor = uTextured ? vColor * texture(uTexture, vUv) : vColor;
}
)";

// Screen pixels, divided by the widget's scale when drawn, so the caret keeps its width at any
// window size.
constexpr float kCaretPixels = 2.0f;
// A missing sprite shows as a magenta and black checkerboard of this many squares a side:
// unmistakable on any background, and never white.
constexpr int kPlaceholderSquares = 4;
// A multiple of the squares a side, so that each square is a whole 16 / 4 = 4 pixels.
constexpr int kPlaceholderPixels = 16;

// The three spans of a stretched picture along one side: the two borders keep their width
// (shrunk alike when the widget is narrower than both), the middle takes the rest.
struct Spans {
    float at[4];  // local units
    float uv[4];  // texture coordinate, 0 at the picture's low edge
};
// From 0 to 100 with borders 10 and 20 of a 40-pixel picture, `at` is 0, 10, 80, 100 and `uv` 0,
// 0.25, 0.5, 1. Over a length of 15 the borders halve to 5 and 10 and the middle vanishes; `uv` is
// not scaled, so the borders are squeezed, not cropped. The second test keeps a zero border sum
// from being divided by.
Spans Slice(float lo, float hi, float borderLo, float borderHi, float pixels) {
    const float length = hi - lo;
    float scale = 1.0f;
    if (borderLo + borderHi > length && borderLo + borderHi > 0.0f)
        scale = length / (borderLo + borderHi);
    const float a = borderLo * scale, b = borderHi * scale;
    return {{lo, lo + a, hi - b, hi}, {0.0f, borderLo / pixels, 1.0f - borderHi / pixels, 1.0f}};
}
// Half a period: the caret shows this long, then hides as long.
constexpr double kCaretBlinkSeconds = 0.5;

}  // namespace

// Needs a current GL context. `text` may be null, in which case labels are not drawn; otherwise it
// is used by later Draw calls and must outlive the pass.
std::unique_ptr<UIPass> UIPass::Create(TextRenderer* text, std::string* error) {
    auto program = gl::BuildProgram(kVertexShader, kFragmentShader, error);
    if (!program) return nullptr;
    std::unique_ptr<UIPass> pass(new UIPass());
    pass->text_ = text;
    pass->program_ = std::move(*program);
    pass->textured_ = glGetUniformLocation(pass->program_.id(), "uTextured");
    std::vector<unsigned char> checker(kPlaceholderPixels * kPlaceholderPixels * 4);
    for (int y = 0; y < kPlaceholderPixels; ++y)
        for (int x = 0; x < kPlaceholderPixels; ++x) {
            const int square = kPlaceholderPixels / kPlaceholderSquares;
            const bool magenta = ((x / square) + (y / square)) % 2 == 0;
            unsigned char* p = &checker[(y * kPlaceholderPixels + x) * 4];
            p[0] = magenta ? 255 : 20;
            p[1] = magenta ? 0 : 0;
            p[2] = magenta ? 255 : 20;
            p[3] = 255;
        }
    pass->placeholder_ = gl::UploadRgba(kPlaceholderPixels, kPlaceholderPixels, checker.data());
    pass->vao_ = gl::MakeVertexArray();
    pass->vbo_ = gl::MakeBuffer();
    glBindVertexArray(pass->vao_.id());
    // Bound before the attributes are described, because a vertex array records the buffer bound
    // at that moment. Locations 0, 1 and 2 match the vertex shader's inputs.
    glBindBuffer(GL_ARRAY_BUFFER, pass->vbo_.id());
    gl::FloatAttribute(0, 2, sizeof(Vertex), offsetof(Vertex, x));
    gl::FloatAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, u));
    gl::FloatAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, color));
    glBindVertexArray(0);
    return pass;
}

// Rebuilds the draw list from scratch. Items hold plain pointers to widgets and roots, so they are
// good only as long as the scene objects stay alive, which Draw respects by collecting anew each
// time.
void UIPass::Collect(Engine& engine) {
    items_.clear();
    int order = 0;
    auto screenOf = [](const UIRoot& root, const Vector3& world) {
        return root.WorldToScreen(world);
    };
    // Mirrors the hit test's walk (ui_raycast.cpp): the same order numbers, nested roots
    // left to their own pass.
    std::function<void(const SceneObject&, const UIRoot&, Scissor)> walk = [&](const SceneObject&
                                                                                   object,
                                                                               const UIRoot& root,
                                                                               Scissor scissor) {
        if (!object.activeInHierarchy()) return;
        if (const UIRoot* other = object.GetComponent<UIRoot>(); other && other != &root) return;
        // Counted per object, not per widget, and on across roots. Inactive objects and nested
        // roots return before this and take no number, so moving the line would shift the order
        // away from the hit test's.
        ++order;
        if (const UIPanel* panel = object.GetComponent<UIPanel>();
            panel && panel->isActiveAndEnabled() && panel->clipping()) {
            const UIRect r = panel->clipRect();
            const Transform& t = object.transform();
            // All four corners are measured because a rotated panel may have any of them
            // outermost. The scissor is upright, so such a panel clips to the box around it.
            Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
            for (const Vector2 c :
                 {r.min, Vector2(r.min.x, r.max.y), r.max, Vector2(r.max.x, r.min.y)}) {
                const Vector2 s = screenOf(root, t.TransformPoint(Vector3(c)));
                lo = Vector2::Min(lo, s);
                hi = Vector2::Max(hi, s);
            }
            // Rounded outwards so that partly covered pixels stay visible: 10.3 to 20.2 gives x 10
            // and width 11.
            Scissor clip{true, static_cast<int>(std::floor(lo.x)),
                         static_cast<int>(std::floor(lo.y)), 0, 0};
            clip.w = static_cast<int>(std::ceil(hi.x)) - clip.x;
            clip.h = static_cast<int>(std::ceil(hi.y)) - clip.y;
            // Nested clips intersect: 0 to 100 with 50 to 150 leaves x 50, width 50. Areas that
            // don't meet get size 0, which draws nothing; a negative size would be a GL error.
            if (scissor.on) {
                const int x1 = std::min(scissor.x + scissor.w, clip.x + clip.w);
                const int y1 = std::min(scissor.y + scissor.h, clip.y + clip.h);
                clip.x = std::max(scissor.x, clip.x);
                clip.y = std::max(scissor.y, clip.y);
                clip.w = std::max(0, x1 - clip.x);
                clip.h = std::max(0, y1 - clip.y);
            }
            // Set before the widgets are listed, so the panel's clip also holds for widgets on its
            // own object. The scissor is passed by value, so siblings keep the outer one.
            scissor = clip;
        }
        for (const UIWidget* w : object.GetComponents<UIWidget>()) {
            if (!w->isVisible()) continue;
            const UIPanel* panel = NearestPanel(object);
            // A widget under no panel counts as panel depth 0.
            items_.push_back({w, &root, panel ? panel->depth() : 0, w->depth(), order, scissor});
        }
        for (const Transform* child : object.transform().children())
            walk(child->gameObject(), root, scissor);
    };
    for (const UIRoot* root : engine.FindAll<UIRoot>())
        if (root->isActiveAndEnabled()) walk(root->gameObject(), *root, Scissor{});
    // Panel depth outranks widget depth: depth 0 in panel 1 covers depth 50 in panel 0. Later
    // items lie on top. Widgets of one object tie on all three keys, and the stable sort keeps
    // them in component order. Items of all roots are sorted together.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return std::tie(a.panelDepth, a.depth, a.order) < std::tie(b.panelDepth, b.depth, b.order);
    });
}

int UIPass::Draw(Engine& engine, int width, int height) {
    width_ = width;
    height_ = height;
    Collect(engine);
    glViewport(0, 0, width, height);
    // The sorted order alone decides what covers what, so depth is off; culling is off so that
    // mirrored widgets still show.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors: the target's alpha builds up as coverage instead of being
    // multiplied by the source alpha twice.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id());
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    glActiveTexture(GL_TEXTURE0);
    // Read once, so the blink is judged at one time for the whole frame.
    const double realTime = engine.time().realtimeSinceStartup;
    for (const Item& item : items_) DrawItem(engine, item, realTime);
    // The last batch is still waiting here. It must go out before EndFrame, which may free text
    // textures.
    Flush();
    // Left on, the scissor would also limit later clears.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (text_) text_->EndFrame();
    // Counts the widgets listed, including those that drew nothing, such as a sprite without a
    // name.
    return static_cast<int>(items_.size());
}

void UIPass::DrawItem(Engine& engine, const Item& item, double realTime) {
    const UIWidget& w = *item.widget;
    const UIRoot& root = *item.root;
    const Transform& t = w.transform();
    Color color = w.color();
    color.a = w.finalAlpha();
    const UIRect rect = w.localRect();
    // Corners come out bottom-left, top-left, top-right, bottom-right, the order Quad expects.
    // Going through the transform point by point carries rotation and scale along.
    auto screenQuad = [&](const UIRect& r, Vector2(&out)[4]) {
        const Vector2 corners[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
        for (int i = 0; i < 4; ++i)
            out[i] = root.WorldToScreen(t.TransformPoint(Vector3(corners[i])));
    };

    if (const auto* sprite = dynamic_cast<const UISprite*>(&w)) {
        if (sprite->spriteName().empty() || sprite->fillAmount() <= 0.0f) return;
        const UISpriteInfo* info =
            engine.System<UISprites>().Find(sprite->atlas(), sprite->spriteName());
        const ImageTexture* image = info ? images_.Get(engine.assets(), info->file) : nullptr;
        if (!image) {
            // Missing (or unreadable): the placeholder, in its own colours.
            Vector2 quad[4];
            screenQuad(rect, quad);
            // Covers the whole rect whatever the fill amount, and takes only the alpha from the
            // widget so that its tint can't disguise the pattern.
            Quad(quad, {1, 1, 1, color.a}, placeholder_.id(), item.scissor, 0, 1, 1, 0);
            return;
        }
        const auto& border = info->border;
        // A partly filled sprite is drawn as one plain quad even when it has borders.
        const bool sliced = sprite->fillAmount() >= 1.0f &&
                            (border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0);
        if (!sliced) {
            UIRect filled = rect;
            // Rect and texture are cut alike: a fill of 0.25 on a width of 200 draws 50 units
            // showing the left quarter of the picture, unsqueezed.
            filled.max.x = rect.min.x + rect.width() * sprite->fillAmount();
            Vector2 quad[4];
            screenQuad(filled, quad);
            Quad(quad, color, image->texture.id(), item.scissor, 0, 1, sprite->fillAmount(), 0);
            return;
        }
        // Borders are left, bottom, right, top, as the pairs used here show. Row 0 is the bottom
        // one: a bottom border of 8 in a 32-pixel picture maps it to v from 1 to 0.75.
        const Spans xs =
            Slice(rect.min.x, rect.max.x, border[0], border[2], static_cast<float>(image->width));
        const Spans ys =
            Slice(rect.min.y, rect.max.y, border[1], border[3], static_cast<float>(image->height));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // Skips spans without size, from a border of 0 or a middle squeezed away.
                if (xs.at[col + 1] <= xs.at[col] || ys.at[row + 1] <= ys.at[row]) continue;
                Vector2 quad[4];
                screenQuad({{xs.at[col], ys.at[row]}, {xs.at[col + 1], ys.at[row + 1]}}, quad);
                // Picture rows run from the top: v is 1 at the bottom edge.
                Quad(quad, color, image->texture.id(), item.scissor, xs.uv[col], 1.0f - ys.uv[row],
                     xs.uv[col + 1], 1.0f - ys.uv[row + 1]);
            }
        return;
    }
    if (const auto* picture = dynamic_cast<const UITexture*>(&w)) {
        if (picture->texture().empty()) return;
        const ImageTexture* image =
            images_.Get(engine.assets(), "ui/textures/" + picture->texture() + ".png");
        Vector2 quad[4];
        screenQuad(rect, quad);
        // A picture that can't be had passes texture 0, which fills the rect with the widget's
        // plain colour.
        Quad(quad, color, image ? image->texture.id() : 0, item.scissor, 0, 1, 1, 0);
        return;
    }
    const auto* label = dynamic_cast<const UILabel*>(&w);
    if (!label || !text_) return;
    // Screen pixels per local unit of the widget, along its x axis.
    const float ppu = Vector2::Distance(root.WorldToScreen(t.TransformPoint(Vector3::zero())),
                                        root.WorldToScreen(t.TransformPoint(Vector3::right())));
    // Written this way round to catch NaN as well as zero; ppu is divided by below.
    if (!(ppu > 0.0f)) return;
    // Spacing of 1.5 at 2 pixels per unit gives 3 pixels with float spacing, and 4 without, where
    // it is rounded to 2 units first.
    auto pixels = [&](float units) {
        return static_cast<int>(
            std::lround(label->useFloatSpacing() ? units * ppu : std::round(units) * ppu));
    };
    // Text is rasterised at its size on screen, not scaled afterwards: font size 20 at 1.5 pixels
    // per unit asks for 30. A change of scale therefore makes a new image.
    const int pixelSize =
        static_cast<int>(std::lround(static_cast<float>(label->fontSize()) * ppu));
    const TextImage* image = text_->Get(label->renderedText(), pixelSize, pixels(label->spacingX()),
                                        pixels(label->spacingY()));
    // Back to local units. Without an image the width is 0 and the height one font size, which
    // still gives the caret of an empty input a place.
    const float tw = image ? static_cast<float>(image->width) / ppu : 0.0f;
    const float th =
        image ? static_cast<float>(image->height) / ppu : static_cast<float>(label->fontSize());
    const Vector2 pivot = w.pivot();
    // The pivot aligns the text inside the rect as well: a width of 100, text of 40 and pivot 0.5
    // leave 30 on each side; pivot 0 puts it left, 1 right.
    const Vector2 at(rect.min.x + (rect.width() - tw) * pivot.x,
                     rect.min.y + (rect.height() - th) * pivot.y);
    if (image) {
        Vector2 quad[4];
        if (label->effect() != UILabelEffect::None) {
            // At least a pixel, so that the outline shows at every window size.
            const float d = std::max(label->effectDistance(), 1.0f / ppu);
            // Drawn before the text so that it lies beneath, and faded along with the label.
            Color under = label->effectColor();
            under.a *= color.a;
            static constexpr Vector2 kOutline[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
            // One copy, right and down, as y points up.
            static constexpr Vector2 kShadow[] = {{1, -1}};
            const std::span<const Vector2> offsets = label->effect() == UILabelEffect::Outline
                                                         ? std::span<const Vector2>(kOutline)
                                                         : std::span<const Vector2>(kShadow);
            for (const Vector2& o : offsets) {
                const Vector2 shifted = at + o * d;
                screenQuad({shifted, shifted + Vector2(tw, th)}, quad);
                Quad(quad, under, image->texture.id(), item.scissor, 0, 1, 1, 0);
            }
        }
        screenQuad({at, at + Vector2(tw, th)}, quad);
        Quad(quad, color, image->texture.id(), item.scissor, 0, 1, 1, 0);
    }
    // The caret belongs to the label of the selected input alone and sits at the right end of its
    // text. At 1.2 seconds the remainder is 0.2 and it shows; at 1.7 it is 0.7 and it doesn't. Its
    // texture is 0, so it is a plain bar in the label's colour.
    const UIEvents* events = engine.FindSystem<UIEvents>();
    const SceneObject* selected = events ? events->selectedObject() : nullptr;
    const UIInput* input = selected ? selected->GetComponent<UIInput>() : nullptr;
    if (input && input->isSelected() && input->label() == label &&
        std::fmod(realTime, 2 * kCaretBlinkSeconds) < kCaretBlinkSeconds) {
        const float x = at.x + tw;
        Vector2 quad[4];
        screenQuad({{x, at.y}, {x + kCaretPixels / ppu, at.y + th}}, quad);
        Quad(quad, color, 0, item.scissor);
    }
}

void UIPass::Quad(const Vector2 (&screen)[4], const Color& color, GLuint texture,
                  const Scissor& scissor, float u0, float v0, float u1, float v1) {
    // The old batch must be flushed before these are overwritten, since Flush reads them. Colour
    // is kept per vertex, so a change of colour alone doesn't split a batch.
    if (texture != batchTexture_ || !(scissor == batchScissor_)) {
        Flush();
        batchTexture_ = texture;
        batchScissor_ = scissor;
    }
    // Pixels to clip space with the origin at the bottom left: in an 800-pixel window x = 400
    // becomes 0 and 800 becomes 1.
    auto ndc = [&](const Vector2& p, float u, float v) {
        return Vertex{p.x * 2.0f / static_cast<float>(width_) - 1.0f,
                      p.y * 2.0f / static_cast<float>(height_) - 1.0f, u, v, color};
    };
    // Corners: bottom-left, top-left, top-right, bottom-right; v0 is the bottom edge (1 for
    // pictures, whose rows run from the top).
    const Vertex bl = ndc(screen[0], u0, v0), tl = ndc(screen[1], u0, v1),
                 tr = ndc(screen[2], u1, v1), br = ndc(screen[3], u1, v0);
    batch_.insert(batch_.end(), {bl, tl, tr, bl, tr, br});
}

// Expects the program, vertex array and buffer that Draw bound. With nothing gathered it does
// nothing, as for the first quad of a frame.
void UIPass::Flush() {
    if (batch_.empty()) return;
    if (batchScissor_.on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(batchScissor_.x, batchScissor_.y, batchScissor_.w, batchScissor_.h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glUniform1i(textured_, batchTexture_ != 0);
    // Bound on each flush because loading an image or text between quads may have changed the
    // binding.
    if (batchTexture_) glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // The storage is specified anew each time, so the driver need not wait for earlier draws still
    // reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)),
                 batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
}

}  // namespace engine
