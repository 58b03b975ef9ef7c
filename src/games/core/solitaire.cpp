/*
 * Implements Klondike solitaire on a SolitaireBoard. deal shuffles an ordered deck and lays out
 * seven tableau columns, with the rest as the stock. Each move names its source cards by a
 * CardDragRef, either the waste or a tableau column with a card index. A move passes an accepts*
 * check, calls pushUndoSnapshot, removes the source cards, places them, and ends in completeMove,
 * which counts the move and sets the win flags once all four foundations hold 13 cards. undoMove
 * restores the last snapshot in m_history.
 */
#include "games/core/solitaire.h"

#include <utility>

namespace tavrin::games {

bool isRed(Suit suit) noexcept {
    return suit == Suit::Hearts || suit == Suit::Diamonds;
}

// The deck is ordered by suit: spades ace to king, then hearts, diamonds and clubs, all face down.
Pile orderedDeck() {
    Pile deck;
    deck.reserve(52);
    for (const Suit suit : {Suit::Spades, Suit::Hearts, Suit::Diamonds, Suit::Clubs}) {
        for (int rank = 1; rank <= 13; ++rank) {
            deck.push_back({suit, rank, false});
        }
    }
    return deck;
}

// A Fisher–Yates shuffle: each position i from the end down to 1 swaps with a draw from 0 to i, so
// random is called with bounds 52, 51, … 2.
void shuffleCards(Pile &cards, const RandomIndex &random) {
    for (int i = static_cast<int>(cards.size()) - 1; i >= 1; --i) {
        std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(random(i + 1))]);
    }
}

bool canPlaceOnTableau(const PlayingCard &card, const Pile &column) noexcept {
    if (column.empty()) {
        // An empty column takes only a king.
        return card.rank == 13;
    }
    const PlayingCard &top = column.back();
    // The top card must be face up, one rank higher and of the other colour: a red 7 goes on a
    // black 8.
    return top.faceUp && top.rank == card.rank + 1 && isRed(top.suit) != isRed(card.suit);
}

bool canMoveToFoundation(const PlayingCard &card, int foundation, const Pile &pile) noexcept {
    // A foundation's index must equal the card's suit value, so each foundation holds one suit
    // from ace upward.
    if (foundation != static_cast<int>(card.suit)) {
        return false;
    }
    return pile.empty() ? card.rank == 1 : card.rank == pile.back().rank + 1;
}

Solitaire::Solitaire(RandomIndex random)
    : m_random(std::move(random)) {
    deal();
}

void Solitaire::deal() {
    Pile deck = orderedDeck();
    shuffleCards(deck, m_random);
    dealFrom(std::move(deck));
}

void Solitaire::dealFrom(Pile deck) {
    m_board = SolitaireBoard{};
    // Round r puts one card from the back of the deck on each column from r to 6, then turns
    // column r's top card up. Column c ends with c + 1 cards, 28 in all, and 24 remain for the
    // stock.
    for (int round = 0; round < 7; ++round) {
        for (int column = round; column < 7; ++column) {
            m_board.tableau[static_cast<std::size_t>(column)].push_back(deck.back());
            deck.pop_back();
        }
        m_board.tableau[static_cast<std::size_t>(round)].back().faceUp = true;
    }
    // Every stock card is turned face down, whatever side it had in the given deck.
    for (PlayingCard &card : deck) {
        card.faceUp = false;
    }
    m_board.stock = std::move(deck);
    m_history.clear();
    m_won = false;
    m_justWon = false;
}

void Solitaire::setBoard(SolitaireBoard board) {
    m_board = std::move(board);
    m_history.clear();
    m_won = false;
    m_justWon = false;
}

Pile Solitaire::draggedCards(CardDragRef ref) const {
    if (ref.pile == kWastePile) {
        // Only the top card of the waste can be dragged.
        return m_board.waste.empty() ? Pile{} : Pile{m_board.waste.back()};
    }
    if (ref.pile < 0 || ref.pile >= 7) {
        return {};
    }
    const Pile &column = m_board.tableau[static_cast<std::size_t>(ref.pile)];
    // The index must point at a face-up card, and the whole run from it to the column's end is
    // dragged.
    if (ref.index < 0 || ref.index >= static_cast<int>(column.size()) ||
        !column[static_cast<std::size_t>(ref.index)].faceUp) {
        return {};
    }
    return Pile(column.begin() + ref.index, column.end());
}

// Callers reach this only after an accepts* check has confirmed that ref names cards that can be
// dragged.
void Solitaire::removeDraggedCards(CardDragRef ref) {
    if (ref.pile == kWastePile) {
        m_board.waste.pop_back();
        return;
    }
    Pile &column = m_board.tableau[static_cast<std::size_t>(ref.pile)];
    column.erase(column.begin() + ref.index, column.end());
    // Removing a run can expose a face-down card; it is turned face up here, and the undo snapshot
    // taken earlier keeps it face down.
    if (!column.empty() && !column.back().faceUp) {
        column.back().faceUp = true;
    }
}

bool Solitaire::acceptsOnTableau(CardDragRef ref, int column) const {
    // A run dropped back on its own column is no move.
    if (column < 0 || column >= 7 || column == ref.pile) {
        return false;
    }
    const Pile cards = draggedCards(ref);
    return !cards.empty() &&
           canPlaceOnTableau(cards.front(), m_board.tableau[static_cast<std::size_t>(column)]);
}

bool Solitaire::acceptsOnFoundation(CardDragRef ref, int foundation) const {
    if (foundation < 0 || foundation >= 4) {
        return false;
    }
    const Pile cards = draggedCards(ref);
    // Only a single card can go to a foundation, never a run.
    return cards.size() == 1 &&
           canMoveToFoundation(cards.front(), foundation,
                               m_board.foundations[static_cast<std::size_t>(foundation)]);
}

bool Solitaire::moveToTableau(CardDragRef ref, int column) {
    if (!acceptsOnTableau(ref, column)) {
        return false;
    }
    // The cards are copied before removal, since removeDraggedCards erases them from their source.
    const Pile cards = draggedCards(ref);
    pushUndoSnapshot();
    removeDraggedCards(ref);
    Pile &target = m_board.tableau[static_cast<std::size_t>(column)];
    target.insert(target.end(), cards.begin(), cards.end());
    completeMove();
    return true;
}

bool Solitaire::moveToFoundation(CardDragRef ref, int foundation) {
    if (!acceptsOnFoundation(ref, foundation)) {
        return false;
    }
    const PlayingCard card = draggedCards(ref).front();
    pushUndoSnapshot();
    removeDraggedCards(ref);
    m_board.foundations[static_cast<std::size_t>(foundation)].push_back(card);
    completeMove();
    return true;
}

bool Solitaire::autoMoveToFoundation(CardDragRef ref) {
    const Pile cards = draggedCards(ref);
    // The foundation is picked from the card's suit, so a double-click style move needs no target.
    return cards.size() == 1 && moveToFoundation(ref, static_cast<int>(cards.front().suit));
}

// Every draw takes an undo snapshot and counts as a move, even a recycle, and even when stock and
// waste are both empty.
void Solitaire::drawFromStock() {
    pushUndoSnapshot();
    if (!m_board.stock.empty()) {
        PlayingCard card = m_board.stock.back();
        m_board.stock.pop_back();
        card.faceUp = true;
        m_board.waste.push_back(card);
    } else {
        // The waste goes back in reverse order, so the card drawn first is again on top of the
        // stock.
        for (auto it = m_board.waste.rbegin(); it != m_board.waste.rend(); ++it) {
            PlayingCard card = *it;
            card.faceUp = false;
            m_board.stock.push_back(card);
        }
        m_board.waste.clear();
    }
    completeMove();
}

void Solitaire::completeMove() {
    ++m_board.moves;
    // Once the game is won, later moves only add to the count, and the win is not reported again.
    if (m_won) {
        return;
    }
    for (const Pile &foundation : m_board.foundations) {
        if (foundation.size() != 13) {
            return;
        }
    }
    m_won = true;
    m_justWon = true;
}

bool Solitaire::undoMove() {
    if (m_history.empty()) {
        return false;
    }
    m_board = std::move(m_history.back());
    m_history.pop_back();
    // Undo always clears both win flags, so undoing the winning move leaves an unwon game that
    // completeMove can win again.
    m_won = false;
    m_justWon = false;
    return true;
}

bool Solitaire::takeWin() noexcept {
    // Returns true only on the first call after a win, then clears the flag.
    return std::exchange(m_justWon, false);
}

} // namespace tavrin::games
