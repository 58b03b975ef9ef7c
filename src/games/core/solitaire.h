#pragma once

// The rules of Klondike patience (one card drawn at a time, unlimited passes), without any view:
// the deal, the moves between stock, waste, foundations and tableau, the undo history and the win.

#include "games/core/random_index.h"

#include <array>
#include <vector>

namespace tavrin::games {

// In the order of the foundations.
enum class Suit { Spades, Hearts, Diamonds, Clubs };

bool isRed(Suit suit) noexcept;

struct PlayingCard {
    Suit suit = Suit::Spades;
    // 1 = ace … 11 = jack, 12 = queen, 13 = king.
    int rank = 1;
    bool faceUp = false;
    friend bool operator==(const PlayingCard &, const PlayingCard &) = default;
};

using Pile = std::vector<PlayingCard>;

// Every pile's top is its last card.
struct SolitaireBoard {
    Pile stock;
    Pile waste;
    std::array<Pile, 4> foundations;
    std::array<Pile, 7> tableau;
    int moves = 0;
    friend bool operator==(const SolitaireBoard &, const SolitaireBoard &) = default;
};

// What a drag carries: the waste (pile -1, its top card) or a tableau column (0-6) from a card to
// the column's end.
struct CardDragRef {
    int pile = -1;
    int index = 0;
};

inline constexpr int kWastePile = -1;

// The 52 cards suit by suit, ace to king, face down.
Pile orderedDeck();
// Fisher-Yates: from the last index down to 1, swap with a uniform index in 0..i.
void shuffleCards(Pile &cards, const RandomIndex &random);

bool canPlaceOnTableau(const PlayingCard &card, const Pile &column) noexcept;
bool canMoveToFoundation(const PlayingCard &card, int foundation, const Pile &pile) noexcept;

class Solitaire {
public:
    explicit Solitaire(RandomIndex random);

    // A new shuffled deal; clears the history and the win.
    void deal();
    // The same from a given deck (its last card is dealt first).
    void dealFrom(Pile deck);

    const SolitaireBoard &board() const noexcept { return m_board; }
    // Tests set a position directly (the history is cleared).
    void setBoard(SolitaireBoard board);
    bool won() const noexcept { return m_won; }
    bool canUndo() const noexcept { return !m_history.empty(); }

    // The cards a drag from `ref` carries; empty when `ref` names no face-up card that may be
    // dragged (a face-down card, a place off the pile, a card under the waste's top).
    Pile draggedCards(CardDragRef ref) const;

    // Whether a drop of the drag from `ref` on a column or a foundation would be a move.
    bool acceptsOnTableau(CardDragRef ref, int column) const;
    bool acceptsOnFoundation(CardDragRef ref, int foundation) const;

    // Each move returns whether it was made. A move that completes the foundations for the first
    // time since the deal (or since the last undo) sets `won` and reports it through `justWon`.
    bool moveToTableau(CardDragRef ref, int column);
    bool moveToFoundation(CardDragRef ref, int foundation);
    // The waste's top card or a column's top card to its suit's foundation.
    bool autoMoveToFoundation(CardDragRef ref);
    // Always a move (also with both piles empty): the stock's top to the waste, or the waste back
    // to the stock, reversed and face down.
    void drawFromStock();
    bool undoMove();

    // True once after the move that won; the caller counts the win.
    bool takeWin() noexcept;

private:
    void pushUndoSnapshot() { m_history.push_back(m_board); }
    void removeDraggedCards(CardDragRef ref);
    void completeMove();

    RandomIndex m_random;
    SolitaireBoard m_board;
    std::vector<SolitaireBoard> m_history;
    bool m_won = false;
    bool m_justWon = false;
};

} // namespace tavrin::games
