#pragma once
// The info overlay: a board picture on a dimmed screen. While it is open the menu is paused;
// there is never more than one in a scene (a new one replaces the old). addEvent() adds its
// yes button, which closes it and resumes the menu, as Escape does; without addEvent() it has
// no button and takes no touches.

#include <string>

#include <engine/Action.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

class InfoScene : public engine::Layer {
public:
    static constexpr const char* kName = "INFOScene";

    /// Replaces any info overlay in scene with a new one showing the board image, at z-order
    /// 20, with the menu paused. Null on failure.
    static InfoScene* create(engine::Scene* scene, const std::string& board);

    void initOptions(const std::string& board);
    /// Adds the yes button and the touch and key handling.
    void addEvent();
    /// Removes the overlay and resumes the menu.
    void close();

    engine::Sprite* getBoard() const { return boardSprite; }
    engine::Sprite* getYesButton() const { return yesButton; }

private:
    friend InfoScene* engine::make<InfoScene>();
    InfoScene() = default;

    engine::Sprite* boardSprite = nullptr;
    engine::Sprite* yesButton = nullptr;
};
