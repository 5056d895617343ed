#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

/// Text from a TrueType file. The text's texture is made again only when the text, font,
/// size, alignment or width changes. With no renderer (headless tests) the content size is an
/// estimate (0.55 x size per character, size tall).
class Label : public Node {
public:
    /// lineWidth 0: one line, no fixed dimensions.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                float lineWidth = 0, TextAlign align = TextAlign::Left);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextAlign a);
    void setTextColor(const Color4B& c) { textColor_ = c; }
    /// How many times the text's texture was made, or (with no renderer) its size estimated:
    /// for tests.
    unsigned renderCount() const { return renders_; }
    void draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    Label();
    void refresh();

private:
    std::string text_, font_;
    float size_ = 12, lineWidth_ = 0;
    TextAlign align_ = TextAlign::Left;
    Color4B textColor_;
    Ptr<Texture> texture_;
    Renderer* madeBy_ = nullptr;  ///< the renderer that made texture_ (null: none was set)
    unsigned renders_ = 0;
};

}  // namespace engine
