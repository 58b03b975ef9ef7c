// The rules of Klondike: the deal, where cards may go, moving runs, the stock, undo and the wins.

#include "games/core/game_records.h"
#include "games/core/solitaire.h"
#include "games/core/solitaire_state.h"
#include "platform/preferences.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <random>
#include <set>

using namespace tavrin;
using namespace tavrin::games;

// Registering both types with the Qt metatype system lets them sit in QTest data columns and
// travel through QFETCH as QVariant values.
Q_DECLARE_METATYPE(PlayingCard)
Q_DECLARE_METATYPE(Pile)

namespace {

// A shuffle that leaves the deck in order (every draw picks the index itself).
RandomIndex keepOrder() {
    // The shuffle draws with bound i + 1 for position i. Returning bound - 1 therefore swaps each
    // card with itself. For three cards the draws are 2 and then 1, so the deck keeps its built
    // order.
    return [](int bound) { return bound - 1; };
}

// The brace order is suit, rank and then the face flag, so up() and down() differ only in whether
// the card shows.
PlayingCard up(Suit suit, int rank) {
    return {suit, rank, true};
}
PlayingCard down(Suit suit, int rank) {
    return {suit, rank, false};
}

// Every foundation complete but the king of clubs, which lies on column 0.
SolitaireBoard oneMoveFromWinning() {
    // Foundation indices follow the Suit values: spades is 0, hearts 1, diamonds 2 and clubs 3, as
    // the foundation rule tests below use them.
    SolitaireBoard board;
    for (int s = 0; s < 4; ++s) {
        for (int rank = 1; rank <= 13; ++rank) {
            // Skipping suit 3, rank 13 leaves the clubs foundation at twelve cards, ace to queen,
            // so only the king is still needed.
            if (s == 3 && rank == 13) {
                continue;
            }
            // Each foundation is filled ace first, so the back of the pile is the highest rank, as
            // the foundation rule expects.
            board.foundations[static_cast<std::size_t>(s)].push_back(up(static_cast<Suit>(s), rank));
        }
    }
    board.tableau[0].push_back(up(Suit::Clubs, 13));
    return board;
}

} // namespace

// Each private slot is run as one test. A slot ending in _data fills the rows that its partner
// slot reads with QFETCH.
class TstSolitaire : public QObject {
    Q_OBJECT

private slots:
    void shuffleIsFisherYates();
    void dealFromTheDeckEnd();
    void dealIsAPermutation();
    void placeOnTableau_data();
    void placeOnTableau();
    void moveToFoundationRule_data();
    void moveToFoundationRule();
    void runsMoveAndUndoRestoresFaces();
    void onlyKingsOnEmptyColumns();
    void dragsNeedAFaceUpCard_data();
    void dragsNeedAFaceUpCard();
    void doubleClickMovesOnlyTopCards();
    void stockRecycles();
    void drawingFromEmptyPilesIsAMove();
    void winsCountAndUndoDoesNotTakeThemBack();
    void cardPlacesForTheView();
};

void TstSolitaire::shuffleIsFisherYates() {
    Pile cards{up(Suit::Spades, 1), up(Suit::Spades, 2), up(Suit::Spades, 3)};
    std::vector<int> bounds;
    // This draw always returns 0, so every step swaps position i with the front. The recorded
    // bounds show the order of i, from the last index down to 1.
    shuffleCards(cards, [&bounds](int bound) {
        bounds.push_back(bound);
        return 0;
    });
    // i = 2 swaps with 0: 3 2 1; i = 1 swaps with 0: 2 3 1.
    QCOMPARE(bounds, (std::vector<int>{3, 2}));
    QCOMPARE(cards[0].rank, 2);
    QCOMPARE(cards[1].rank, 3);
    QCOMPARE(cards[2].rank, 1);
}

void TstSolitaire::dealFromTheDeckEnd() {
    // With keepOrder() the built deck is spades, hearts, diamonds and clubs, each ace to king.
    // Dealing takes cards from the end, 28 in all: thirteen clubs, thirteen diamonds, then the
    // king and queen of hearts.
    const Solitaire game(keepOrder());
    const SolitaireBoard &board = game.board();
    // The deck's last card (the king of clubs) goes to column 0, the next six to columns 1-6.
    QCOMPARE(board.tableau[0].front(), up(Suit::Clubs, 13));
    // The first pass lays the king to the 7 of clubs across the seven columns. The second pass
    // starts at column 1 with the 6 of clubs.
    QCOMPARE(board.tableau[1].front(), down(Suit::Clubs, 12));
    QCOMPARE(board.tableau[6].front(), down(Suit::Clubs, 7));
    QCOMPARE(board.tableau[1].back(), up(Suit::Clubs, 6));
    for (int column = 0; column < 7; ++column) {
        const Pile &pile = board.tableau[static_cast<std::size_t>(column)];
        QCOMPARE(static_cast<int>(pile.size()), column + 1);
        for (std::size_t i = 0; i < pile.size(); ++i) {
            // In each column only the last card, the top, is face up.
            QCOMPARE(pile[i].faceUp, i + 1 == pile.size());
        }
    }
    // The 24 cards left, in deck order, face down: the spades, then hearts ace to jack.
    QCOMPARE(board.stock.size(), std::size_t(24));
    QCOMPARE(board.stock.front(), down(Suit::Spades, 1));
    QCOMPARE(board.stock.back(), down(Suit::Hearts, 11));
    QVERIFY(board.waste.empty());
    for (const Pile &foundation : board.foundations) {
        QVERIFY(foundation.empty());
    }
    QCOMPARE(board.moves, 0);
    QVERIFY(!game.canUndo());
}

void TstSolitaire::dealIsAPermutation() {
    // The engine is held through shared_ptr so every copy of the lambda draws from one seeded
    // engine. The seed 7 keeps the deal the same on each run.
    auto engine = std::make_shared<std::mt19937>(7);
    Solitaire game([engine](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(*engine); });
    std::set<std::pair<int, int>> seen;
    const SolitaireBoard &board = game.board();
    for (const PlayingCard &card : board.stock) {
        seen.insert({int(card.suit), card.rank});
    }
    for (const Pile &column : board.tableau) {
        for (const PlayingCard &card : column) {
            seen.insert({int(card.suit), card.rank});
        }
    }
    // The set drops repeated suit and rank pairs. Getting 52 from the 24 stock cards and 28
    // tableau cards means no card is doubled or lost.
    QCOMPARE(seen.size(), std::size_t(52));
}

void TstSolitaire::placeOnTableau_data() {
    QTest::addColumn<PlayingCard>("card");
    QTest::addColumn<Pile>("column");
    QTest::addColumn<bool>("allowed");
    // A card goes on a face-up top of the other colour and exactly one rank higher. Only a king,
    // rank 13, may start an empty column.
    QTest::addRow("red 7 on a face-up black 8") << up(Suit::Hearts, 7) << Pile{up(Suit::Clubs, 8)} << true;
    QTest::addRow("black 7 on red 8") << up(Suit::Spades, 7) << Pile{up(Suit::Diamonds, 8)} << true;
    QTest::addRow("red 7 on red 8") << up(Suit::Hearts, 7) << Pile{up(Suit::Diamonds, 8)} << false;
    QTest::addRow("red 7 on a face-down black 8")
        << up(Suit::Hearts, 7) << Pile{down(Suit::Clubs, 8)} << false;
    QTest::addRow("red 7 on black 9") << up(Suit::Hearts, 7) << Pile{up(Suit::Clubs, 9)} << false;
    QTest::addRow("red 7 on black 6") << up(Suit::Hearts, 7) << Pile{up(Suit::Clubs, 6)} << false;
    QTest::addRow("king on empty") << up(Suit::Hearts, 13) << Pile{} << true;
    QTest::addRow("queen on empty") << up(Suit::Hearts, 12) << Pile{} << false;
    QTest::addRow("ace on a 2") << up(Suit::Hearts, 1) << Pile{up(Suit::Spades, 2)} << true;
}

void TstSolitaire::placeOnTableau() {
    QFETCH(PlayingCard, card);
    QFETCH(Pile, column);
    QFETCH(bool, allowed);
    QCOMPARE(canPlaceOnTableau(card, column), allowed);
}

void TstSolitaire::moveToFoundationRule_data() {
    QTest::addColumn<PlayingCard>("card");
    QTest::addColumn<int>("foundation");
    QTest::addColumn<Pile>("pile");
    QTest::addColumn<bool>("allowed");
    // The foundation index must equal the card's suit value. An empty foundation takes only an
    // ace, and afterwards each card must be one rank above the pile's top.
    QTest::addRow("ace on its empty foundation") << up(Suit::Hearts, 1) << 1 << Pile{} << true;
    QTest::addRow("ace on another suit's foundation") << up(Suit::Hearts, 1) << 0 << Pile{} << false;
    QTest::addRow("2 on its ace") << up(Suit::Clubs, 2) << 3 << Pile{up(Suit::Clubs, 1)} << true;
    QTest::addRow("3 on an ace") << up(Suit::Clubs, 3) << 3 << Pile{up(Suit::Clubs, 1)} << false;
    QTest::addRow("2 on an empty foundation") << up(Suit::Clubs, 2) << 3 << Pile{} << false;
    QTest::addRow("king on the queen")
        << up(Suit::Diamonds, 13) << 2 << Pile{up(Suit::Diamonds, 11), up(Suit::Diamonds, 12)} << true;
}

void TstSolitaire::moveToFoundationRule() {
    QFETCH(PlayingCard, card);
    QFETCH(int, foundation);
    QFETCH(Pile, pile);
    QFETCH(bool, allowed);
    QCOMPARE(canMoveToFoundation(card, foundation, pile), allowed);
}

void TstSolitaire::runsMoveAndUndoRestoresFaces() {
    Solitaire game(keepOrder());
    SolitaireBoard board;
    board.tableau[0] = {down(Suit::Spades, 2), up(Suit::Clubs, 8), up(Suit::Hearts, 7), up(Suit::Spades, 6)};
    board.tableau[1] = {down(Suit::Clubs, 1), up(Suit::Diamonds, 9)};
    board.moves = 5;
    game.setBoard(board);

    // The position {0, 1} means column 0 from index 1. It lifts the 8, 7 and 6 as one run onto the
    // 9 of diamonds, which leaves column 1 with five cards.
    QVERIFY(game.moveToTableau({0, 1}, 1));
    QCOMPARE(game.board().tableau[1].size(), std::size_t(5));
    QCOMPARE(game.board().tableau[1].back(), up(Suit::Spades, 6));
    // The last face-up card left column 0: its new top turned face up.
    QCOMPARE(game.board().tableau[0], (Pile{up(Suit::Spades, 2)}));
    QCOMPARE(game.board().moves, 6);

    QVERIFY(game.undoMove());
    // The undo puts back the whole board, including the 2 of spades face down again and the move
    // count. It compares equal to the board given to setBoard().
    QCOMPARE(game.board(), board);
    QVERIFY(!game.board().tableau[0].front().faceUp);
    QCOMPARE(game.board().moves, 5);
    QVERIFY(!game.canUndo());
    QVERIFY(!game.undoMove());
}

void TstSolitaire::onlyKingsOnEmptyColumns() {
    Solitaire game(keepOrder());
    SolitaireBoard board;
    board.tableau[0] = {down(Suit::Spades, 3), up(Suit::Hearts, 13), up(Suit::Spades, 12)};
    board.tableau[1] = {up(Suit::Diamonds, 12)};
    game.setBoard(board);
    // {1, 0} is the lone queen of diamonds, and column 2 is empty, so the move is refused.
    QVERIFY(!game.acceptsOnTableau({1, 0}, 2));
    QVERIFY(!game.moveToTableau({1, 0}, 2));
    QVERIFY(!game.moveToTableau({0, 2}, 2));
    // A king heading a run.
    QVERIFY(game.moveToTableau({0, 1}, 2));
    QCOMPARE(game.board().tableau[2], (Pile{up(Suit::Hearts, 13), up(Suit::Spades, 12)}));
    QCOMPARE(game.board().tableau[0], (Pile{up(Suit::Spades, 3)}));
    // A run is not dropped back on its own column.
    QVERIFY(!game.moveToTableau({2, 0}, 2));
}

void TstSolitaire::dragsNeedAFaceUpCard_data() {
    QTest::addColumn<int>("pile");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("cards");
    // A pile of -1 stands for the waste. It yields one card even at index 0 of this two-card
    // waste, where index 0 is the 4 of clubs.
    QTest::addRow("the waste's top") << -1 << 0 << 1;
    QTest::addRow("a run from the first face-up card") << 0 << 1 << 2;
    QTest::addRow("a column's top") << 0 << 2 << 1;
    QTest::addRow("a face-down card") << 0 << 0 << 0;
    QTest::addRow("past the end") << 0 << 3 << 0;
    QTest::addRow("a negative index") << 0 << -1 << 0;
    // Columns run from 0 to 6, so 7 names none.
    QTest::addRow("no such column") << 7 << 0 << 0;
    QTest::addRow("an empty column") << 3 << 0 << 0;
}

void TstSolitaire::dragsNeedAFaceUpCard() {
    QFETCH(int, pile);
    QFETCH(int, index);
    QFETCH(int, cards);
    Solitaire game(keepOrder());
    SolitaireBoard board;
    board.tableau[0] = {down(Suit::Spades, 3), up(Suit::Hearts, 9), up(Suit::Spades, 8)};
    board.waste = {up(Suit::Clubs, 4), up(Suit::Clubs, 5)};
    game.setBoard(board);
    QCOMPARE(static_cast<int>(game.draggedCards({pile, index}).size()), cards);
    if (cards == 0) {
        // When nothing can be dragged, both kinds of move fail and the board stays exactly as it
        // was set.
        QVERIFY(!game.moveToTableau({pile, index}, 5));
        QVERIFY(!game.moveToFoundation({pile, index}, 0));
        QCOMPARE(game.board(), board);
    }
}

void TstSolitaire::doubleClickMovesOnlyTopCards() {
    Solitaire game(keepOrder());
    SolitaireBoard board;
    board.tableau[0] = {up(Suit::Hearts, 2), up(Suit::Spades, 1)};
    board.tableau[1] = {up(Suit::Hearts, 1), up(Suit::Clubs, 13)};
    board.waste = {up(Suit::Diamonds, 1)};
    game.setBoard(board);
    // The ace of hearts lies under a king: nothing happens.
    QVERIFY(!game.autoMoveToFoundation({1, 0}));
    QVERIFY(game.autoMoveToFoundation({0, 1}));
    QCOMPARE(game.board().foundations[0], (Pile{up(Suit::Spades, 1)}));
    QVERIFY(game.autoMoveToFoundation({-1, 0}));
    QCOMPARE(game.board().foundations[2], (Pile{up(Suit::Diamonds, 1)}));
    QVERIFY(game.board().waste.empty());
    // Foundations take one card only.
    QVERIFY(!game.moveToFoundation({1, 0}, 1));
    QCOMPARE(game.board().moves, 2);
}

void TstSolitaire::stockRecycles() {
    Solitaire game(keepOrder());
    SolitaireBoard board;
    board.stock = {down(Suit::Spades, 1), down(Suit::Spades, 2), down(Suit::Spades, 3)};
    game.setBoard(board);
    for (int i = 0; i < 3; ++i) {
        // Each draw takes the stock's last card and lays it face up on the waste. The 3 of spades
        // comes first and ends at the waste's bottom.
        game.drawFromStock();
    }
    QCOMPARE(game.board().waste, (Pile{up(Suit::Spades, 3), up(Suit::Spades, 2), up(Suit::Spades, 1)}));
    QVERIFY(game.board().stock.empty());
    // Drawing from the empty stock turns the waste over into the stock.
    game.drawFromStock();
    // Back face down, so that the next pass draws in the same order.
    QCOMPARE(game.board().stock, board.stock);
    QVERIFY(game.board().waste.empty());
    game.drawFromStock();
    QCOMPARE(game.board().waste, (Pile{up(Suit::Spades, 3)}));
    // Three draws, one turn-over and one more draw make 5 moves. Two undos take back the last draw
    // and the turn-over, which leaves three cards on the waste and 3 moves.
    QCOMPARE(game.board().moves, 5);
    QVERIFY(game.undoMove());
    QVERIFY(game.undoMove());
    QCOMPARE(game.board().waste.size(), std::size_t(3));
    QCOMPARE(game.board().moves, 3);
}

void TstSolitaire::drawingFromEmptyPilesIsAMove() {
    Solitaire game(keepOrder());
    game.setBoard(SolitaireBoard{});
    // Both piles are empty, yet the draw still adds a move and an undo step.
    game.drawFromStock();
    QCOMPARE(game.board().moves, 1);
    QVERIFY(game.canUndo());
    QVERIFY(game.undoMove());
    QCOMPARE(game.board().moves, 0);
}

void TstSolitaire::winsCountAndUndoDoesNotTakeThemBack() {
    QTemporaryDir dir;
    // The preferences file sits in a temporary directory. The stored count of 4 is what the
    // records read at start.
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    preferences.setInt(QStringLiteral("solitaire_wins"), 4);
    GameRecords records(preferences);
    SolitaireState state(&records, keepOrder());
    QCOMPARE(state.wins(), 4);
    state.game().setBoard(oneMoveFromWinning());
    state.changed();
    QVERIFY(!state.won());

    // Column 0, index 0 is the king of clubs. Moving it completes the clubs foundation, which
    // raises the wins to 5 and writes them to the preferences.
    QVERIFY(state.autoMoveToFoundation(0, 0));
    QVERIFY(state.won());
    QCOMPARE(state.wins(), 5);
    QCOMPARE(preferences.getInt(QStringLiteral("solitaire_wins")), 5);
    QCOMPARE(state.scoreText(), QStringLiteral("Ходы: 1   Победы: 5"));
    QCOMPARE(state.winText(), QStringLiteral("🎉 Победа за 1 ходов!"));
    // A move after the win (a draw from the empty stock) does not count another.
    state.drawFromStock();
    QCOMPARE(state.wins(), 5);

    // The first undo takes back the draw and the second takes back the king's move. The win count
    // stays at 5.
    state.undo();
    state.undo();
    QVERIFY(!state.won());
    QCOMPARE(state.wins(), 5);
    // Foundation 3 is clubs. Winning again after the undo counts a further win, 6.
    QVERIFY(state.moveToFoundation(0, 0, 3));
    QVERIFY(state.won());
    QCOMPARE(state.wins(), 6);
    QCOMPARE(preferences.getInt(QStringLiteral("solitaire_wins")), 6);

    // A new deal clears the moves and the undo history but keeps the wins.
    state.newDeal();
    QVERIFY(!state.won());
    QVERIFY(!state.canUndo());
    QCOMPARE(state.moves(), 0);
    QCOMPARE(state.wins(), 6);
}

void TstSolitaire::cardPlacesForTheView() {
    SolitaireState state(nullptr, keepOrder());
    QAbstractItemModel *cards = state.cards();
    // The model has one row per card, at suit value × 13 + rank − 1. For example the king of clubs
    // is 3 × 13 + 12 = 51, and the jack of hearts is 13 + 10 = 23.
    QCOMPARE(cards->rowCount(), 52);
    const QHash<int, QByteArray> roles = cards->roleNames();
    // QHash::key looks up the role number whose name matches. This lets the test address roles by
    // name alone.
    const auto role = [&](const char *name) { return roles.key(name); };
    // The king of clubs (row 51) alone on column 0, face up; the 7 of clubs at the bottom of
    // column 6; the jack of hearts on top of the stock.
    const QModelIndex king = cards->index(51, 0);
    QCOMPARE(cards->data(king, role("area")).toInt(), int(SolitaireCardModel::Tableau));
    QCOMPARE(cards->data(king, role("pile")).toInt(), 0);
    QVERIFY(cards->data(king, role("faceUp")).toBool());
    QVERIFY(cards->data(king, role("draggable")).toBool());
    const QModelIndex seven = cards->index(3 * 13 + 6, 0);
    QCOMPARE(cards->data(seven, role("pile")).toInt(), 6);
    QCOMPARE(cards->data(seven, role("pileIndex")).toInt(), 0);
    QVERIFY(!cards->data(seven, role("draggable")).toBool());
    const QModelIndex jack = cards->index(13 + 10, 0);
    QCOMPARE(cards->data(jack, role("area")).toInt(), int(SolitaireCardModel::Stock));
    QVERIFY(cards->data(jack, role("shown")).toBool());
    // Row 0, the ace of spades, lies at the bottom of the stock under the jack, so it is not
    // shown.
    QVERIFY(!cards->data(cards->index(0, 0), role("shown")).toBool());
    // Column 6's top (the queen of hearts) lies under six face-down cards.
    const QModelIndex top6 = cards->index(13 + 11, 0);
    QCOMPARE(cards->data(top6, role("pileIndex")).toInt(), 6);
    // Six cards below the top at 0.14 each give an offset of 0.84. The tableau extent adds one
    // full card to that, 1.84, from column 6, the tallest column.
    QCOMPARE(cards->data(top6, role("offset")).toDouble(), 6 * 0.14);
    QCOMPARE(state.tableauExtent(), 6 * 0.14 + 1);

    // A draw changes two rows only: the card that moved and the one now on top of the stock.
    int changedRows = 0;
    // Each dataChanged signal reports a range of rows, so the count adds the length of every
    // range.
    connect(
        cards, &QAbstractItemModel::dataChanged, this,
        [&](const QModelIndex &from, const QModelIndex &to) { changedRows += to.row() - from.row() + 1; });
    state.drawFromStock();
    QCOMPARE(cards->data(jack, role("area")).toInt(), int(SolitaireCardModel::Waste));
    // The drawn jack is row 23, and the new stock top, the 10 of hearts, is row 22. The bound of 3
    // lets the two changes arrive as one range or with one extra row.
    QVERIFY(changedRows >= 2 && changedRows <= 3);
}

// QTEST_GUILESS_MAIN builds main() on a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSolitaire)
#include "tst_solitaire.moc"
