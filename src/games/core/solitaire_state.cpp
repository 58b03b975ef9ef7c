/*
 * Connects the Klondike game to the QML page. SolitaireState owns a Solitaire and passes each move
 * and drop check to it; after any change it calls changed(), which counts a new win, saves it to
 * the records, refreshes the card model and emits boardChanged. SolitaireCardModel keeps one fixed
 * row per card and, on each update, lays out all 52 cards from the board, reporting only the rows
 * whose place differs. Wins are loaded from GameRecords at construction; with no records they
 * start at zero and are not saved.
 */
#include "games/core/solitaire_state.h"

#include "games/core/game_records.h"
#include "platform/state/provider_scope.h"

#include <algorithm>

namespace tavrin::games {

namespace {

// A card's row: suit by suit, ace to king.
std::size_t cardRow(const PlayingCard &card) {
    // Spades ace is row 0; the Hearts queen is 1*13 + 12 - 1 = 24. data() reverses this: 24/13 = 1
    // is the suit and 24%13 + 1 = 12 is the rank. A rank outside 1..13 would give a row outside
    // 0..51.
    return static_cast<std::size_t>(static_cast<int>(card.suit) * 13 + card.rank - 1);
}

// A face-down card covers the next one but for 0.14 of its height, a face-up one for 0.3.
constexpr double kFaceDownStep = 0.14;
constexpr double kFaceUpStep = 0.3;

} // namespace

int SolitaireCardModel::rowCount(const QModelIndex &parent) const {
    // A flat list: the root has 52 rows and any valid parent has none.
    return parent.isValid() ? 0 : 52;
}

QVariant SolitaireCardModel::data(const QModelIndex &index, int role) const {
    // checkIndex rejects rows out of range and indexes with a parent, so m_places is only read
    // within 0..51.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const CardPlace &place = m_places[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SuitRole:
        // Suit and rank come from the row, not from the stored place, because each card's row
        // never changes.
        return index.row() / 13;
    case RankRole:
        return index.row() % 13 + 1;
    case FaceUpRole:
        return place.faceUp;
    case AreaRole:
        return place.area;
    case PileRole:
        return place.pile;
    case IndexRole:
        return place.index;
    case OffsetRole:
        return place.offset;
    case ShownRole:
        return place.shown;
    case DraggableRole:
        return place.draggable;
    default:
        return {};
    }
}

// These are the property names the delegates read; IndexRole is exposed as "pileIndex".
QHash<int, QByteArray> SolitaireCardModel::roleNames() const {
    return {{SuitRole, "suit"},     {RankRole, "rank"},   {FaceUpRole, "faceUp"},
            {AreaRole, "area"},     {PileRole, "pile"},   {IndexRole, "pileIndex"},
            {OffsetRole, "offset"}, {ShownRole, "shown"}, {DraggableRole, "draggable"}};
}

void SolitaireCardModel::update(const SolitaireBoard &board) {
    // Every place starts as the default: area 0 (Stock), not shown, not draggable. A card absent
    // from the board keeps that place.
    std::array<CardPlace, 52> places{};
    // Under a pile's top only the next card shows (it appears while the top is dragged away).
    const auto placePile = [&](const Pile &pile, Area area, int pileIndex, bool topDraggable) {
        // For a pile of 5, shown is true only at i = 3 and 4. draggable is true only for the
        // face-up top, and only when the pile allows drags. The offset stays 0 outside columns.
        const int count = static_cast<int>(pile.size());
        for (int i = 0; i < count; ++i) {
            const PlayingCard &card = pile[static_cast<std::size_t>(i)];
            places[cardRow(card)] = CardPlace{
                area,       pileIndex, i, 0, i >= count - 2, topDraggable && i == count - 1 && card.faceUp,
                card.faceUp};
        }
    };
    // The stock is never draggable; it changes only through drawFromStock.
    placePile(board.stock, Stock, 0, false);
    placePile(board.waste, Waste, 0, true);
    for (int f = 0; f < 4; ++f) {
        // Foundation cards are never marked draggable, so no drag starts from a foundation.
        placePile(board.foundations[static_cast<std::size_t>(f)], Foundation, f, false);
    }
    for (int c = 0; c < 7; ++c) {
        // The offset sums the steps of the cards above. Face-down, face-down, face-up gives
        // offsets 0, 0.14 and 0.28.
        double offset = 0;
        const Pile &column = board.tableau[static_cast<std::size_t>(c)];
        for (int i = 0; i < static_cast<int>(column.size()); ++i) {
            const PlayingCard &card = column[static_cast<std::size_t>(i)];
            // In a column every card is shown and every face-up card is draggable, because a drag
            // may carry a run starting at any face-up card.
            places[cardRow(card)] = CardPlace{Tableau, c, i, offset, true, card.faceUp, card.faceUp};
            offset += card.faceUp ? kFaceUpStep : kFaceDownStep;
        }
    }
    // Each row is compared whole through CardPlace's defaulted ==. Only rows that differ are
    // stored and emit dataChanged.
    for (std::size_t row = 0; row < places.size(); ++row) {
        if (places[row] != m_places[row]) {
            m_places[row] = places[row];
            const QModelIndex changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed);
        }
    }
}

// Takes GameRecords from the current ProviderScope when there is one, otherwise none, and a random
// source from makeRandomIndex.
SolitaireState::SolitaireState(QObject *parent)
    : SolitaireState(ProviderScope::current() ? ProviderScope::current()->get<GameRecords>() : nullptr,
                     makeRandomIndex(), parent) {}

SolitaireState::SolitaireState(GameRecords *records, RandomIndex random, QObject *parent)
    : QObject(parent)
    , m_records(records)
    , m_game(std::move(random)) {
    m_wins = m_records ? m_records->loadSolitaireWins() : 0;
    // Filling the model from the game's starting board means the rows hold places before any call
    // from QML.
    m_cards.update(m_game.board());
}

QString SolitaireState::scoreText() const {
    // The moves and wins line, with the game's move count and the stored win count.
    return QStringLiteral("Ходы: %1   Победы: %2").arg(moves()).arg(m_wins);
}

QString SolitaireState::winText() const {
    return QStringLiteral("🎉 Победа за %1 ходов!").arg(moves());
}

double SolitaireState::tableauExtent() const {
    // Starts at 1, one card height, which is the result when every column is empty.
    double extent = 1;
    for (const Pile &column : m_game.board().tableau) {
        double offset = 0;
        // Adds the steps of every card but the last, then one full card for the last. Three
        // face-down cards and one face-up card give 0.42 + 1 = 1.42.
        for (std::size_t i = 0; i + 1 < column.size(); ++i) {
            offset += column[i].faceUp ? kFaceUpStep : kFaceDownStep;
        }
        extent = std::max(extent, offset + 1);
    }
    return extent;
}

void SolitaireState::changed() {
    // takeWin is true only once after the winning move, so repeated calls to changed count and
    // save a win only once.
    if (m_game.takeWin()) {
        ++m_wins;
        if (m_records) {
            m_records->saveSolitaireWins(m_wins);
        }
    }
    // The model is updated before boardChanged, so property readers and the card rows see the same
    // board.
    m_cards.update(m_game.board());
    emit boardChanged();
}

void SolitaireState::drawFromStock() {
    // Always followed by a refresh, since drawing counts as a move even when both piles are empty.
    m_game.drawFromStock();
    changed();
}

void SolitaireState::undo() {
    // Refreshes only when a snapshot was actually undone.
    if (m_game.undoMove()) {
        changed();
    }
}

void SolitaireState::newDeal() {
    m_game.deal();
    changed();
}

bool SolitaireState::moveToTableau(int pile, int index, int column) {
    // Refreshes only when the move was made; the result goes back to the caller.
    const bool moved = m_game.moveToTableau({pile, index}, column);
    if (moved) {
        changed();
    }
    return moved;
}

bool SolitaireState::moveToFoundation(int pile, int index, int foundation) {
    const bool moved = m_game.moveToFoundation({pile, index}, foundation);
    if (moved) {
        changed();
    }
    return moved;
}

bool SolitaireState::autoMoveToFoundation(int pile, int index) {
    const bool moved = m_game.autoMoveToFoundation({pile, index});
    if (moved) {
        changed();
    }
    return moved;
}

bool SolitaireState::canDropOnTableau(int pile, int index, int column) const {
    return m_game.acceptsOnTableau({pile, index}, column);
}

bool SolitaireState::canDropOnFoundation(int pile, int index, int foundation) const {
    return m_game.acceptsOnFoundation({pile, index}, foundation);
}

QVariantList SolitaireState::dragRun(int pile, int index) const {
    QVariantList run;
    // Each card becomes {suit, rank}, with suit as its enum's integer. A ref that draggedCards
    // rejects gives an empty list.
    for (const PlayingCard &card : m_game.draggedCards({pile, index})) {
        run.append(QVariantMap{{QStringLiteral("suit"), static_cast<int>(card.suit)},
                               {QStringLiteral("rank"), card.rank}});
    }
    return run;
}

bool SolitaireState::columnEmpty(int column) const {
    // Columns out of range report empty instead of indexing past the array.
    return column < 0 || column >= 7 || m_game.board().tableau[static_cast<std::size_t>(column)].empty();
}

bool SolitaireState::foundationEmpty(int foundation) const {
    return foundation < 0 || foundation >= 4 ||
           m_game.board().foundations[static_cast<std::size_t>(foundation)].empty();
}

} // namespace tavrin::games
