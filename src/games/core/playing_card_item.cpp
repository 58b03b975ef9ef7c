/*
 * Paints one playing card into a Qt Quick item. paint reserves a one-pixel strip for the shadow,
 * draws the shadow, then passes the card rectangle to paintFace or paintBack depending on the
 * faceUp flag. paintFace draws the white body and the corner index, then gives the remaining area
 * to paintPips for ranks below 11 and to paintCourt for 11 and above. Every property shares the
 * lookChanged signal, and the constructor ties that signal to update(), so any change of suit,
 * rank, side or accent schedules a repaint.
 */
#include "games/core/playing_card_item.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>

namespace tavrin::games {

namespace {

// Hearts and diamonds (suits 1 and 2) use this red ink and the other suits the black one, chosen
// in paintFace.
const QColor kRedInk(0xC6, 0x28, 0x28);
const QColor kBlackInk(0x21, 0x21, 0x21);

// The pixel size is truncated to an int and kept at 1 or more, so 14.9 gives 14 and 0.7 gives 1,
// and a tiny card still gets a usable font.
QFont cardFont(double pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    font.setBold(bold);
    return font;
}

// A pip position as fractions of the pip grid; paintPips maps x across the grid's width and y
// between its top and bottom pip centres.
struct Pip {
    double x; // 0 left column … 1 right column
    double y; // 0 top row … 1 bottom row
};

// The classic pip arrangements of 2 to 10 on a three-column grid.
std::vector<Pip> pipLayout(int rank) {
    // The four corner positions; rank 4 returns them alone, and the other layouts repeat them with
    // extra rows or centre pips.
    const std::vector<Pip> sides{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    switch (rank) {
    case 2:
        return {{0.5, 0}, {0.5, 1}};
    case 3:
        return {{0.5, 0}, {0.5, 0.5}, {0.5, 1}};
    case 4:
        return sides;
    case 5:
        return {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}};
    case 6:
        return {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}};
    case 7:
        // The seventh pip sits on the centre column a quarter of the way down, between the top and
        // middle rows.
        return {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}, {0.5, 0.25}};
    case 8:
        return {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}, {0.5, 0.25}, {0.5, 0.75}};
    case 9:
        // Nine and ten use four rows per side at thirds of the height. Nine adds one centre pip.
        // Ten puts two centre pips at one sixth and five sixths, between the outer pairs of rows.
        return {{0, 0},       {1, 0}, {0, 1.0 / 3}, {1, 1.0 / 3}, {0, 2.0 / 3},
                {1, 2.0 / 3}, {0, 1}, {1, 1},       {0.5, 0.5}};
    case 10:
        return {{0, 0},       {1, 0}, {0, 1.0 / 3}, {1, 1.0 / 3},   {0, 2.0 / 3},
                {1, 2.0 / 3}, {0, 1}, {1, 1},       {0.5, 1.0 / 6}, {0.5, 5.0 / 6}};
    // Any other rank yields a single centred pip.
    default:
        return {{0.5, 0.5}};
    }
}

} // namespace

PlayingCardItem::PlayingCardItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The lambda ignores the signal's arguments and only asks for a repaint, which calls paint
    // again.
    connect(this, &PlayingCardItem::lookChanged, this, [this] { update(); });
}

// Only 1, 11, 12 and 13 become letters. Every other value, including ones outside 1 to 13, prints
// as its number, so 10 gives "10".
QString PlayingCardItem::rankLabel(int rank) {
    switch (rank) {
    case 1:
        return QStringLiteral("Т");
    case 11:
        return QStringLiteral("В");
    case 12:
        return QStringLiteral("Д");
    case 13:
        return QStringLiteral("К");
    default:
        return QString::number(rank);
    }
}

// The suit is clamped into 0 to 3 before indexing, so -1 draws a spade and 7 a club, and the array
// is never read out of range.
QString PlayingCardItem::suitSymbol(int suit) {
    static const std::array<QString, 4> symbols{QStringLiteral("♠"), QStringLiteral("♥"), QStringLiteral("♦"),
                                                QStringLiteral("♣")};
    return symbols[static_cast<std::size_t>(std::clamp(suit, 0, 3))];
}

void PlayingCardItem::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // One pixel at the bottom stays free for the shadow.
    const QRectF card(0.5, 0.5, width() - 1, height() - 1.5);
    // A card 2 px wide or high or less (an item of about 3 px or less) paints nothing at all, not
    // even the shadow.
    if (card.width() <= 2 || card.height() <= 2) {
        return;
    }
    // The corner radius is a tenth of the width, capped at 6 px: 40 px wide gives 4, 60 and wider
    // give 6. paintFace and paintBack repeat the formula so every layer has the same outline.
    const double radius = std::min(6.0, card.width() * 0.1);
    painter->setPen(Qt::NoPen);
    // The shadow is the card's own shape in translucent black, moved down one pixel; the card
    // drawn over it leaves only the bottom edge visible.
    painter->setBrush(QColor(0, 0, 0, 66));
    painter->drawRoundedRect(card.translated(0, 1), radius, radius);
    if (m_faceUp) {
        paintFace(*painter, card);
    } else {
        paintBack(*painter, card);
    }
}

void PlayingCardItem::paintFace(QPainter &painter, const QRectF &card) const {
    const double radius = std::min(6.0, card.width() * 0.1);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    painter.drawRoundedRect(card, radius, radius);

    const QColor ink = (m_suit == 1 || m_suit == 2) ? kRedInk : kBlackInk;
    const double w = card.width();
    const double h = card.height();
    // The inner frame is inset by 3% of each dimension plus one pixel on every side; the index and
    // the body area both measure from it.
    const QRectF inner = card.adjusted(w * 0.03 + 1, h * 0.03 + 1, -w * 0.03 - 1, -h * 0.03 - 1);

    // The corner index fits the strip a covering card leaves visible in a column (0.3 of the
    // height), so a stacked run stays readable at the smallest width.
    const double strip = h * 0.3 - h * 0.03 - 1;
    // At the smallest width (40 px) "10" and its suit still share the strip at about 15 px.
    const double indexSize = std::min(strip * 0.9, w * 0.38);
    painter.setPen(ink);
    painter.setFont(cardFont(indexSize, true));
    const QString label = rankLabel(m_rank);
    // The rank (left) and the suit (right) share one rectangle the width of the inner frame, each
    // centred vertically in the strip.
    const QRectF indexRect(inner.left(), inner.top(), inner.width(), strip);
    painter.drawText(indexRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    // The suit glyph in the index is drawn at 85% of the rank's size and not bold.
    painter.setFont(cardFont(indexSize * 0.85, false));
    painter.drawText(indexRect, Qt::AlignRight | Qt::AlignVCenter, suitSymbol(m_suit));

    // The body area starts below the strip after a gap of 2% of the card's height and fills the
    // rest of the inner frame.
    const QRectF area(inner.left(), inner.top() + strip + h * 0.02, inner.width(),
                      inner.height() - strip - h * 0.02);
    // Ranks 11 and up (jack, queen, king) get a figure; all lower ranks get pips.
    if (m_rank >= 11) {
        paintCourt(painter, area, ink);
    } else {
        paintPips(painter, area, ink);
    }
}

void PlayingCardItem::paintPips(QPainter &painter, const QRectF &area, const QColor &ink) const {
    painter.setPen(ink);
    // Small cards and aces carry one large pip: many tiny pips would not read at 40 px.
    if (m_rank == 1 || area.width() < 56) {
        painter.setFont(cardFont(std::min(area.width() * 0.8, area.height() * 0.8), false));
        painter.drawText(area, Qt::AlignCenter, suitSymbol(m_suit));
        return;
    }
    // The pip size is limited by a quarter of the width and by the height divided by 4.2, which
    // leaves room for the four rows of a nine or ten.
    const double pipSize = std::min(area.width() * 0.26, area.height() / 4.2);
    painter.setFont(cardFont(pipSize, false));
    // The grid is narrowed by 12% of the width on each side, with a small top margin and a
    // slightly larger bottom one.
    const QRectF grid =
        area.adjusted(area.width() * 0.12, pipSize * 0.1, -area.width() * 0.12, -pipSize * 0.2);
    for (const Pip pip : pipLayout(m_rank)) {
        // With y from 0 to 1, the centre moves from half a pip below the grid's top to half a pip
        // above its bottom, so the top and bottom rows just touch the grid's edges.
        const QPointF centre(grid.left() + pip.x * grid.width(),
                             grid.top() + pipSize / 2 + pip.y * (grid.height() - pipSize));
        // Each glyph is centred in a box two pips wide and one pip tall around its centre, so a
        // wide glyph is not cut off at the sides.
        painter.drawText(QRectF(centre.x() - pipSize, centre.y() - pipSize / 2, pipSize * 2, pipSize),
                         Qt::AlignCenter, suitSymbol(m_suit));
    }
}

void PlayingCardItem::paintCourt(QPainter &painter, const QRectF &area, const QColor &ink) const {
    // A bust in the theme's colour behind the letter: head, shoulders and a headdress by rank.
    const double s = std::min(area.width(), area.height() * 0.75);
    const QPointF centre = area.center();
    QColor figure = m_accent;
    // The bust is drawn at 28% opacity so the letter stays readable over it; the headdress below
    // uses 75%.
    figure.setAlphaF(0.28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(figure);
    const double headR = s * 0.16;
    const QPointF head(centre.x(), centre.y() - s * 0.12);
    painter.drawEllipse(head, headR, headR);
    QPainterPath shoulders;
    // The shoulders are one closed curve from the area's bottom-left, rising to 0.08·s below the
    // centre, and back down to the bottom-right.
    shoulders.moveTo(centre.x() - s * 0.42, area.bottom());
    shoulders.cubicTo(centre.x() - s * 0.42, centre.y() + s * 0.08, centre.x() + s * 0.42,
                      centre.y() + s * 0.08, centre.x() + s * 0.42, area.bottom());
    shoulders.closeSubpath();
    painter.drawPath(shoulders);

    QColor headdress = m_accent;
    headdress.setAlphaF(0.75);
    painter.setBrush(headdress);
    // top is the highest point of the head circle; each headdress is built upward from it.
    const double top = head.y() - headR;
    // The king's crown is a seven-point polygon with three spikes, the middle one tallest at 1.1
    // head radii above the head.
    if (m_rank == 13) {
        QPolygonF crown;
        crown << QPointF(head.x() - headR, top) << QPointF(head.x() - headR, top - headR * 0.9)
              << QPointF(head.x() - headR * 0.5, top - headR * 0.45) << QPointF(head.x(), top - headR * 1.1)
              << QPointF(head.x() + headR * 0.5, top - headR * 0.45)
              << QPointF(head.x() + headR, top - headR * 0.9) << QPointF(head.x() + headR, top);
        painter.drawPolygon(crown);
    } else if (m_rank == 12) {
        // The queen gets three small beads across the head, the middle one raised higher than the
        // outer two.
        for (int i = -1; i <= 1; ++i) {
            painter.drawEllipse(QPointF(head.x() + i * headR * 0.7, top - headR * (i == 0 ? 0.45 : 0.25)),
                                headR * 0.28, headR * 0.28);
        }
    } else {
        // Every other court rank gets a cap. drawChord takes angles in sixteenths of a degree, so
        // 0 to 180·16 is the upper half of the ellipse.
        painter.drawChord(QRectF(head.x() - headR * 1.1, top - headR * 0.5, headR * 2.2, headR * 1.6), 0,
                          180 * 16);
    }

    painter.setPen(ink);
    painter.setFont(cardFont(s * 0.42, true));
    // The letter is centred in a band from just above the area's centre down to its bottom, so it
    // sits over the shoulders.
    painter.drawText(
        QRectF(area.left(), centre.y() - s * 0.05, area.width(), area.bottom() - centre.y() + s * 0.05),
        Qt::AlignHCenter | Qt::AlignVCenter, rankLabel(m_rank));
}

void PlayingCardItem::paintBack(QPainter &painter, const QRectF &card) const {
    const double radius = std::min(6.0, card.width() * 0.1);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    // The gradient runs along the card's diagonal, from the top-left to the bottom-right corner.
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, QColor(0x63, 0x66, 0xF1));
    gradient.setColorAt(1, QColor(0xA8, 0x55, 0xF7));
    painter.fillPath(shape, gradient);

    painter.save();
    // Clipping to the rounded shape keeps the lattice and dots inside the corners. save and
    // restore drop the clip again before the borders are drawn.
    painter.setClipPath(shape);
    // One step, a quarter of the width, sets both the lattice spacing and the dot spacing.
    const double step = card.width() / 4;
    painter.setPen(QPen(QColor(255, 255, 255, 89), 1));
    // Each line runs across a horizontal distance equal to the card's height, so it lies at 45°.
    // Starting offsets from -span to span make sure lines that begin left of or beyond the card
    // still cover all of it, and the two families cross into diamonds.
    const double span = card.width() + card.height();
    for (double d = -span; d <= span; d += step) {
        painter.drawLine(QPointF(card.left() + d, card.top()),
                         QPointF(card.left() + d + card.height(), card.bottom()));
        painter.drawLine(QPointF(card.left() + d, card.bottom()),
                         QPointF(card.left() + d + card.height(), card.top()));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 115));
    // The dots sit at the centres of a square grid with the same step as the lattice.
    for (double y = card.top() + step / 2; y < card.bottom(); y += step) {
        for (double x = card.left() + step / 2; x < card.right(); x += step) {
            painter.drawEllipse(QPointF(x, y), 1.4, 1.4);
        }
    }
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 204), 1.2));
    // A 3 px inset frame is drawn first, then the white outer edge along the card's outline.
    painter.drawRoundedRect(card.adjusted(3, 3, -3, -3), 4, 4);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRoundedRect(card, radius, radius);
}

} // namespace tavrin::games
