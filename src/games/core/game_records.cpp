/*
 * Reads and writes game records as ints in the preference store under one key per record. Mines
 * best times use a key built from the level's spec name. Every read goes through readCount, and
 * every save passes the value straight to setInt and returns its success flag.
 */
#include "games/core/game_records.h"

#include "platform/preferences.h"

namespace tavrin::games {

namespace {
const QString kSnakeBestKey = QStringLiteral("snake_best");
const QString kSolitaireWinsKey = QStringLiteral("solitaire_wins");
} // namespace

GameRecords::GameRecords(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {}

QString GameRecords::minesBestKey(MinesLevel level) {
    const std::string_view name = minesLevelSpec(level).name;
    // For example, Hard's spec name "hard" gives the key "mines_best_hard".
    return QStringLiteral("mines_best_") + QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

// A hand-edited negative count or time would make the record unbeatable: it reads as absent.
std::optional<int> GameRecords::readCount(const QString &key) const {
    const std::optional<int> value = m_preferences.getInt(key);
    // A value of 0 is kept; only values below zero are treated as absent.
    return value && *value >= 0 ? value : std::nullopt;
}

std::optional<int> GameRecords::loadMinesBestTime(MinesLevel level) const {
    return readCount(minesBestKey(level));
}

bool GameRecords::saveMinesBestTime(MinesLevel level, int seconds) {
    // The time is stored without comparison. Deciding whether it beats the old record is left to
    // the caller.
    return m_preferences.setInt(minesBestKey(level), seconds);
}

int GameRecords::loadSnakeBest() const {
    // A missing or negative score reads as 0, so any first score of 1 or more is larger.
    return readCount(kSnakeBestKey).value_or(0);
}

bool GameRecords::saveSnakeBest(int score) {
    return m_preferences.setInt(kSnakeBestKey, score);
}

int GameRecords::loadSolitaireWins() const {
    return readCount(kSolitaireWinsKey).value_or(0);
}

bool GameRecords::saveSolitaireWins(int wins) {
    return m_preferences.setInt(kSolitaireWinsKey, wins);
}

} // namespace tavrin::games
