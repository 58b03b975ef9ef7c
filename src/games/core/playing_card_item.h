#pragma once

// Draws one playing card at any size, face up or down: the faces are our own (corner index of
// rank and suit, suit pips for the numbers, a letter and a simple figure for the court cards),
// the back a gradient with a diagonal lattice. Each card paints once per size.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrin::games {

class PlayingCardItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // 0 spades, 1 hearts, 2 diamonds, 3 clubs.
    Q_PROPERTY(int suit MEMBER m_suit NOTIFY lookChanged)
    Q_PROPERTY(int rank MEMBER m_rank NOTIFY lookChanged)
    Q_PROPERTY(bool faceUp MEMBER m_faceUp NOTIFY lookChanged)
    // The court figures' colour (the theme's primary colour).
    Q_PROPERTY(QColor accentColor MEMBER m_accent NOTIFY lookChanged)

public:
    explicit PlayingCardItem(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    // The corner label of a rank: Т (ace), 2-10, В, Д, К.
    static QString rankLabel(int rank);
    static QString suitSymbol(int suit);

signals:
    void lookChanged();

private:
    void paintFace(QPainter &painter, const QRectF &card) const;
    void paintBack(QPainter &painter, const QRectF &card) const;
    void paintPips(QPainter &painter, const QRectF &area, const QColor &ink) const;
    void paintCourt(QPainter &painter, const QRectF &area, const QColor &ink) const;

    int m_suit = 0;
    int m_rank = 1;
    bool m_faceUp = false;
    QColor m_accent{0x63, 0x66, 0xF1};
};

} // namespace tavrin::games
