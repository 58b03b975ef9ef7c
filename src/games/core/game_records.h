#pragma once

// The games' records in the preference store: the best minesweeper time per level, the best
// snake score and the number of solitaire wins. Each game reads its record when its page opens
// and writes it only when it changes; a failed write keeps the page's value for this run.

#include "games/core/minesweeper.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tavrin {

class Preferences;

namespace games {

class GameRecords : public QObject {
    Q_OBJECT

public:
    explicit GameRecords(Preferences &preferences, QObject *parent = nullptr);

    // `mines_best_` + the level's name.
    static QString minesBestKey(MinesLevel level);

    // Whole seconds; none when the level was never won (or the stored value is not a time).
    std::optional<int> loadMinesBestTime(MinesLevel level) const;
    bool saveMinesBestTime(MinesLevel level, int seconds);
    // 0 when absent.
    int loadSnakeBest() const;
    bool saveSnakeBest(int score);
    int loadSolitaireWins() const;
    bool saveSolitaireWins(int wins);

private:
    std::optional<int> readCount(const QString &key) const;

    Preferences &m_preferences;
};

} // namespace games
} // namespace tavrin
