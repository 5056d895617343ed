#pragma once
// Where a level shows how it judged a tap. The level counts every judgement itself (score,
// combo, the Perfect, Good and Miss tallies in GameData, which the HUD's views read every
// frame); the board only shows its picture. The HUD is the board of the level under it and
// hands itself to that level as it enters the scene; a level with no board shows nothing.

#include <string>

class JudgementBoard {
public:
    /// Shows the judgement's picture (a sprite-frame name: "perfect.png", "good.png" or
    /// "miss.png") in place of the last one.
    virtual void showJudgement(const std::string& frameName) = 0;

protected:
    JudgementBoard() = default;
    JudgementBoard(const JudgementBoard&) = default;
    JudgementBoard& operator=(const JudgementBoard&) = default;
    ~JudgementBoard() = default;
};
