/*
 * Draws a modal panel over a scene, showing either the boards or the achievements from a Content
 * the caller fills in. The page and the two layout flags must be settled before anything is
 * placed, because cardHeight reads them and the title, rows and footer lines are all positioned
 * from the card's height. The panel is built once and does not refresh itself: to show newer
 * values, open it again, which replaces the old one. Closing it simply removes the node from its
 * parent, from a tap, from Escape or from a caller.
 */
#include "platform/ServicesPanel.h"

#include <cctype>
#include <ctime>
#include <string>

#include <engine/Files.h>
#include <engine/Input.h>
#include <engine/Label.h>
#include <engine/Runtime.h>

#include "platform/StandInPictures.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";

constexpr engine::Color4B kCream{251, 243, 220, 255};
constexpr engine::Color4B kBrown{107, 62, 30, 255};
constexpr engine::Color4B kRowFill{255, 250, 238, 255};
constexpr engine::Color4B kRowLocked{232, 226, 214, 255};
constexpr engine::Color4B kRowBorder{205, 172, 128, 255};
constexpr engine::Color4B kInk{84, 52, 30, 255};
constexpr engine::Color4B kRed{172, 38, 38, 255};
constexpr engine::Color4B kGreen{44, 128, 62, 255};
constexpr engine::Color4B kGrey{130, 122, 112, 255};

// The panel's card, in design units, centred on the screen: as tall as its page needs.
constexpr float kCardWidth = 660;

struct Named {
    const char* name;
    const char* line;
};

// The order matters: entry i is drawn with content.unlockedAt[i], so moving an entry here without
// moving its unlock time would show the wrong achievement as won.
constexpr Named kAchievementText[ServicesPanel::kAchievements] = {
    {"Grandma's House", "Win all five levels."},
    {"Brave Hood", "Win all five levels in medium mode."},
    {"Legend of the Woods", "Win all five levels in hard mode."},
    {"Second Wind", "Watch a sponsor video to the end for two hearts."},
    {"Fever Pitch", "Fill the fever gauge and set off the ultimate."},
    {"Sharp Eye", "Win all five levels without a single miss."},
};

// Indexed like Content's boards and ranks, and like shortNames in addGlobalBoards. lowerIsBetter
// also relies on the misses board staying at index 3.
constexpr const char* kBoardNames[ServicesPanel::kBoards] = {
    "Best score",
    "Most perfect taps",
    "Most good taps",
    "Fewest misses",
};

// The anchor is the point of the label that setPosition places: {0, 0.5f} makes text grow
// rightwards from x, {1, 0.5f} leftwards, which lines up the right-hand columns whatever the
// length of the text.
engine::Label* text(const std::string& s, float size, engine::Color4B colour, engine::Vec2 anchor) {
    engine::Label* label = engine::Label::createWithTTF(s, kFont, size);
    label->setTextColor(colour);
    label->setAnchorPoint(anchor);
    return label;
}

// Formats the day in UTC, so a stored time gives the same date in every time zone: 0 becomes
// "1970-01-01". A time that gmtime_r cannot represent gives an empty string.
std::string dateOf(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!gmtime_r(&t, &utc)) return "";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &utc);
    return buffer;
}

}  // namespace

// An index outside the table gives "" and not null, so the result can go straight into a string.
// The achievement getters below keep the same rule.
const char* ServicesPanel::boardName(int board) {
    return board >= 0 && board < kBoards ? kBoardNames[board] : "";
}

bool ServicesPanel::lowerIsBetter(int board) {
    return board == 3;
}

const char* ServicesPanel::achievementName(int achievement) {
    return achievement >= 0 && achievement < kAchievements ? kAchievementText[achievement].name : "";
}

const char* ServicesPanel::achievementLine(int achievement) {
    return achievement >= 0 && achievement < kAchievements ? kAchievementText[achievement].line : "";
}

ServicesPanel* ServicesPanel::open(engine::Scene* scene, Page page, const Content& content) {
    if (!scene) return nullptr;
    // The old panel goes before the new one is made, so two never stack up and the lookup by name
    // stays unambiguous. If init then fails, the scene is left with no panel.
    if (engine::Node* old = scene->getChildByName(kName)) old->removeFromParentAndCleanup(true);
    auto* self = engine::make<ServicesPanel>();
    if (!self->init()) return nullptr;
    self->setName(kName);
    // Must come before build, which picks the page's content and the card's height from it.
    self->page = page;
    self->build(content);
    self->addEvent();
    // Above everything the game puts in a scene (its overlays use z-order 20).
    scene->addChild(self, 1000);
    return self;
}

void ServicesPanel::close() {
    removeFromParentAndCleanup(true);
}

// Heights fit the fixed row spacing of each page. The local boards take 50 more when the waiting
// line is shown: their last row ends 633 below the card's top, and the line sits 84 above its
// bottom, so at 686 on a 770 card but at 636, touching the row, on a 720 one. The global page has
// room for the line either way.
float ServicesPanel::cardHeight() const {
    if (global) return 1040.0f;
    if (page == Page::Leaderboards) return withWaiting ? 770.0f : 720.0f;
    return 820.0f;
}

void ServicesPanel::build(const Content& content) {
    // Both flags stay false on the achievements page, even if the content carries server data, and
    // both must be set before the first call to cardHeight.
    global = page == Page::Leaderboards && content.global;
    withWaiting = page == Page::Leaderboards && content.waiting.has_value();
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // One flat colour survives stretching, so a 4 x 4 picture scaled to the screen is enough and
    // no screen-sized texture has to be painted.
    engine::Sprite* dim = StandInPictures::roundedBox(4, 4, 0, {0, 0, 0, 175}, {0, 0, 0, 175}, 0);
    dim->setScale(screen.width / 4, screen.height / 4);
    dim->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(dim, 0);

    const float height = cardHeight();
    engine::Sprite* card = StandInPictures::roundedBox(static_cast<int>(kCardWidth), static_cast<int>(height),
                                                       36, kCream, kBrown, 6);
    card->setPosition(0.5f * screen.width, 0.5f * screen.height);
    addChild(card, 1);

    if (global) {
        addTitle("LEADERBOARDS", "leaderboard_btn.png", "Everyone's best scores, all modes");
        addGlobalBoards(content);
        addWaiting(content);
    } else if (page == Page::Leaderboards) {
        addTitle("LEADERBOARDS", "leaderboard_btn.png",
                 content.note.empty() ? "Your best on this computer" : content.note.c_str());
        addBoards(content);
        addWaiting(content);
    } else {
        addTitle("ACHIEVEMENTS", "achievements_btn.png", "Unlocked on this computer");
        addAchievements(content);
    }
    engine::Label* hint = text("Tap anywhere or press Esc to close", 24, kGrey, {0.5f, 0.5f});
    hint->setPosition(0.5f * screen.width, 0.5f * screen.height - height / 2 + 42);
    addChild(hint, 2);
}

void ServicesPanel::addTitle(const char* title, const char* icon, const char* subtitle) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    // y grows upwards: top is the card's upper edge, and offsets are subtracted from it to move
    // down.
    const float top = 0.5f * screen.height + cardHeight() / 2;
    // The heading is a picture in the outlined style of the game's other headings
    // ("panel_leaderboards.png", "panel_achievements.png"); plain text stands in without it.
    std::string picture = "panel_";
    for (const char* c = title; *c; ++c)
        picture += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    picture += ".png";
    engine::Node* heading = nullptr;
    if (engine::Files::instance().exists(picture)) heading = engine::Sprite::create(picture);
    // Also covers a picture that exists but could not be made into a sprite.
    if (!heading) heading = text(title, 52, kRed, {0.5f, 0.5f});
    heading->setPosition(0.5f * screen.width + 30, top - 62);
    addChild(heading, 2);
    engine::Sprite* badge = engine::Sprite::create(icon);
    badge->setScale(1.1f);
    // Measured from the heading's real left edge, so the icon fits a picture or text of any width.
    // The heading must already be in its final position here.
    badge->setPosition(heading->getBoundingBox().minX() - 45, heading->getPositionY());
    addChild(badge, 2);
    engine::Label* under = text(subtitle, 24, kGrey, {0.5f, 0.5f});
    under->setPosition(0.5f * screen.width, top - 112);
    addChild(under, 2);
}

void ServicesPanel::addBoards(const Content& content) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const float left = 0.5f * screen.width - 200, right = 0.5f * screen.width + 275;
    // Centre of the first row. Rows are 104 high and 122 apart, which leaves gaps of 18; the
    // fourth is centred 215 + 3 * 122 = 581 below the card's top.
    float y = 0.5f * screen.height + cardHeight() / 2 - 215;
    for (int i = 0; i < kBoards; ++i, y -= 122) {
        engine::Sprite* row = StandInPictures::roundedBox(600, 104, 22, kRowFill, kRowBorder, 3);
        row->setPosition(0.5f * screen.width, y);
        addChild(row, 1);
        engine::Sprite* badge = engine::Sprite::create("leaderboard_btn.png");
        badge->setPosition(0.5f * screen.width - 245, y);
        addChild(badge, 2);
        engine::Label* name = text(kBoardNames[i], 36, kInk, {0, 0.5f});
        name->setPosition(left, y);
        addChild(name, 2);
        const auto& best = content.boards[static_cast<std::size_t>(i)];
        // The test is on whether a value is present, not on the value: a best of 0, quite possible
        // for misses, is shown as a red "0", and only a missing one as a grey "-".
        engine::Label* value = text(best ? std::to_string(*best) : "-", 48, best ? kRed : kGrey, {1, 0.5f});
        value->setPosition(right, y);
        addChild(value, 2);
    }
}

// Lists the server's top rows in the order given, then the player's rank on each board. The caller
// must keep the list short: ten rows end 704 below the top of the 1040 card, above the "Your rank"
// heading at 746, while an eleventh would run into it.
void ServicesPanel::addGlobalBoards(const Content& content) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const float left = 0.5f * screen.width - 270, right = 0.5f * screen.width + 270;
    float y = 0.5f * screen.height + cardHeight() / 2 - 175;
    if (content.top.empty()) {
        engine::Label* none = text("No runs on the board yet", 30, kGrey, {0.5f, 0.5f});
        none->setPosition(0.5f * screen.width, y - 40);
        addChild(none, 2);
    }
    for (const Content::Row& r : content.top) {
        engine::Sprite* row =
            StandInPictures::roundedBox(600, 50, 14, r.mine ? kCream : kRowFill, kRowBorder, 2);
        row->setPosition(0.5f * screen.width, y);
        addChild(row, 1);
        // Right-aligned, so the dots of "9." and "10." line up, with the names starting 16 units
        // further on.
        engine::Label* rank = text(std::to_string(r.rank) + ".", 28, kInk, {1, 0.5f});
        rank->setPosition(left + 50, y);
        addChild(rank, 2);
        engine::Label* name = text(r.name, 28, r.mine ? kRed : kInk, {0, 0.5f});
        name->setPosition(left + 66, y);
        addChild(name, 2);
        engine::Label* value = text(std::to_string(r.value), 30, kRed, {1, 0.5f});
        value->setPosition(right, y);
        addChild(value, 2);
        y -= 56;
    }
    // The player's own place on each board.
    y = 0.5f * screen.height - cardHeight() / 2 + 250;
    // This block is measured from the card's bottom, so it stays put however many rows are listed
    // above.
    engine::Label* heading = text("Your rank", 30, kInk, {0.5f, 0.5f});
    heading->setPosition(0.5f * screen.width, y + 44);
    addChild(heading, 2);
    static const char* shortNames[kBoards] = {"score", "perfect", "good", "fewest misses"};
    for (int i = 0; i < kBoards; ++i) {
        // Spreads the four columns evenly about the centre, at -225, -75, 75 and 225.
        const float x = 0.5f * screen.width + (i - 1.5f) * 150;
        const auto& rank = content.ranks[static_cast<std::size_t>(i)];
        engine::Label* place =
            text(rank ? "#" + std::to_string(*rank) : "-", 30, rank ? kRed : kGrey, {0.5f, 0.5f});
        place->setPosition(x, y);
        addChild(place, 2);
        engine::Label* board = text(shortNames[i], 19, kGrey, {0.5f, 0.5f});
        board->setPosition(x, y - 30);
        addChild(board, 2);
    }
}

// No count and a count of zero differ: without one the line is left out, while zero tells the
// player that every run has been sent.
void ServicesPanel::addWaiting(const Content& content) {
    if (!content.waiting) return;
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const std::size_t n = *content.waiting;
    const std::string line = n == 0   ? "Every run has been sent"
                             : n == 1 ? "1 run waiting to be sent"
                                      : std::to_string(n) + " runs waiting to be sent";
    engine::Label* label = text(line, 22, kGrey, {0.5f, 0.5f});
    // Sits 42 above the closing hint, which is itself 42 above the card's bottom edge.
    label->setPosition(0.5f * screen.width, 0.5f * screen.height - cardHeight() / 2 + 84);
    addChild(label, 2);
}

void ServicesPanel::addAchievements(const Content& content) {
    const engine::Size screen = engine::Runtime::instance().getDesignSize();
    const float left = 0.5f * screen.width - 212, right = 0.5f * screen.width + 280;
    float y = 0.5f * screen.height + cardHeight() / 2 - 192;
    for (int i = 0; i < kAchievements; ++i, y -= 98) {
        // Having a time at all is what marks an achievement as unlocked; it picks the colours, the
        // medal, the state text and whether a date is drawn.
        const auto& when = content.unlockedAt[static_cast<std::size_t>(i)];
        engine::Sprite* row =
            StandInPictures::roundedBox(600, 88, 20, when ? kRowFill : kRowLocked, kRowBorder, 3);
        row->setPosition(0.5f * screen.width, y);
        addChild(row, 1);
        // A locked medal is shown faded and grey.
        engine::Sprite* medal = engine::Sprite::create("achievements_btn.png");
        medal->setPosition(0.5f * screen.width - 255, y);
        if (!when) {
            medal->setColor({150, 150, 150});
            medal->setOpacity(120);
        }
        addChild(medal, 2);
        engine::Label* name = text(kAchievementText[i].name, 30, when ? kInk : kGrey, {0, 0.5f});
        name->setPosition(left, y + 16);
        addChild(name, 2);
        engine::Label* line = text(kAchievementText[i].line, 19, when ? kInk : kGrey, {0, 0.5f});
        line->setPosition(left, y - 20);
        addChild(line, 2);
        engine::Label* state = text(when ? "UNLOCKED" : "LOCKED", 22, when ? kGreen : kGrey, {1, 0.5f});
        // An unlocked row lifts the state to leave room for the date below it; a locked row has no
        // date, so the word is centred.
        state->setPosition(right, when ? y + 16 : y);
        addChild(state, 2);
        if (when) {
            engine::Label* date = text(dateOf(*when), 18, kGrey, {1, 0.5f});
            date->setPosition(right, y - 12);
            addChild(date, 2);
        }
    }
}

void ServicesPanel::addEvent() {
    auto& events = engine::Runtime::instance().events();
    auto* touches = engine::TouchOneByOneListener::create();
    touches->setSwallowTouches(true);
    // There is no hit test, so a tap on the card closes it just like one beside it. close()
    // removes the panel, so nothing after it in these handlers may use a member.
    touches->onTouchBegan = [this](engine::Touch*) {
        close();
        return true;
    };
    events.addListenerWithSceneGraphPriority(touches, this);

    // While the panel is open the game below hears no keys.
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyPressed = [this](engine::Key key) {
        if (key == engine::Key::Escape) close();
        return true;
    };
    // Releases are claimed as well as presses, or the game would still hear the key coming up.
    keys->onKeyReleased = [](engine::Key) { return true; };
    events.addListenerWithSceneGraphPriority(keys, this);
}
