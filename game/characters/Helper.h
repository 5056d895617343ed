#pragma once
// The process-wide singleton of small utilities: the rotation that turns a sprite towards a
// point, particle bursts, a two-step scale animation and the recursive pause of a tree;
// numbers drawn as rows of digit sprites; and the rewarded-video operations. From its creation
// it is the rewarded-video library's listener.

#include <string>

#include <engine/Action.h>
#include <engine/Math.h>
#include <engine/Node.h>
#include <engine/ParticleSystem.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>

#include "characters/NumberAlignment.h"
#include "platform/AdEventListener.h"

class Helper : public engine::Node, public AdEventListener {
public:
    /// The one instance, made on first use and kept for the whole run (see forgetInstance).
    static Helper* getInstance();
    /// Drops the instance, as before its first use (the process reset): the next getInstance()
    /// makes a new one, the listener of the rewarded video installed then.
    static void forgetInstance();

    /// Degrees (clockwise) that turn a picture pointing up (+y), standing at from, towards to.
    /// from == to gives -90.
    float getDesiredRotationTowards(engine::Vec2 from, engine::Vec2 to);
    /// The same, from the sprite's current position.
    float getDesiredRotationTowards(engine::Sprite* sprite, engine::Vec2 to);

    /// A particle system from the file, at position, uniformly scaled, moving with its
    /// parent's particles and removing itself when finished. Not added to any parent; if no
    /// one adds it, it is released at the end of the frame.
    engine::ParticleSystem* initParticleEffect(engine::Vec2 position, const std::string& file, float scale);

    /// Scales node to (sx1, sy1) over duration seconds, then to (sx2, sy2) over as long.
    void scaleAniamtion(engine::Node* node, float sx1, float sy1, float sx2, float sy2, float duration);

    /// Pauses (or resumes) node and every node below it, parent before children. Null: nothing.
    void pauseRecursive(engine::Node* node, bool pause);

    /// Initialises the push-notification service (once, at start-up).
    void initOneSignal();

    /// The digits of value (0 or more; a negative value draws as 0) as sprites from the frames
    /// named by pattern with the digit ("score_number_%d.png"), each scaled by scale, least
    /// significant first: 305 gives 5, 0, 3 and 0 gives one zero.
    static engine::RefVector<engine::Sprite> makeDigits(int value, const char* pattern, float scale);
    /// value drawn in parent with the score digits ("score_number_%d.png"), laid out by
    /// alignment at position; an alignment outside the three draws nothing.
    void setNormalNumber(engine::Node* parent, const engine::Vec2& position, const int& value, float scale,
                         const NumberAlignment& alignment);
    /// The same with the second digit set ("number_%d.png").
    void setSpeicalNumber(engine::Node* parent, const engine::Vec2& position, const int& value, float scale,
                          const NumberAlignment& alignment);
    /// The most significant digit at position, the row growing to the right, neighbours 1.1
    /// digit widths apart. Adds each digit to parent at z-order 0.
    void leftAlignment(engine::Node* parent, const engine::Vec2& position,
                       engine::RefVector<engine::Sprite> digits);
    /// The least significant digit at position, the row growing to the left.
    void rightAlignment(engine::Node* parent, const engine::Vec2& position,
                        engine::RefVector<engine::Sprite> digits);
    /// The row centred on position: built around its middle digit with the same spacing, then
    /// shifted so that the row's outer edges are equally far from position.
    void centerAlignment(engine::Node* parent, const engine::Vec2& position,
                         engine::RefVector<engine::Sprite> digits);

    /// Whether a rewarded video is ready; when none is, asks for one to be prepared (and still
    /// answers false).
    bool isAvailableRewardAds();
    /// Shows the ready video and answers true; with none ready, asks for one and answers false.
    bool showRewardAds();

    void didCacheAd(const std::string& location) override;
    bool shouldDisplayAd(const std::string& location) override;
    void didDisplayAd(const std::string& location) override;
    void didDismissAd(const std::string& location) override;
    void didCloseAd(const std::string& location) override;
    void didClickAd(const std::string& location) override;
    void didRewardAd(const std::string& location, int amount) override;
    void didFailToLoadAd(const std::string& location, unsigned error) override;
    void didFailToRecordClick(const std::string& location, unsigned error) override;
    void didConfirmAd(const std::string& location) override;
    void didCompleteStore(const std::string& location) override;

    ~Helper() override;

private:
    friend Helper* engine::make<Helper>();
    Helper();

    static Helper* instance;
};
